// The state of every soil layer under its own weight (thickness, centre
// depth, overburden pressure, initial strain) and the depth samples at which
// stresses are computed: top, centre and bottom of each layer.
#pragma once

#include <array>

#include "model/Problem.h"

namespace settle {

struct LayerState {
    float thickness = 0.0f;
    float centreDepth = 0.0f;
    float overburdenPressure = 0.0f;  // P0 at the layer centre
    float initialStrain = 0.0f;       // F0, a fraction
};

struct LayerProfile {
    std::array<LayerState, kMaxLayers> layers{};
    // Depth samples from the top: 2L is the top of layer L (0-based), 2L + 1
    // its centre, 2L + 2 its bottom and the top of layer L + 1.
    std::array<float, kMaxSamples> sampleDepth{};
    int sampleCount = 0;
};

constexpr int topSample(int layer) {
    return 2 * layer;
}
constexpr int centreSample(int layer) {
    return 2 * layer + 1;
}
constexpr int bottomSample(int layer) {
    return 2 * layer + 2;
}

// Fills the profile from the problem's layers, in three passes over all
// layers: geometry, overburden pressure, initial strain.
void computeInitialLayerState(const Problem& problem, LayerProfile& profile);

}  // namespace settle
