// What a run computes from a problem, as plain values: the state of every
// soil layer under its own weight and the depth samples, the stress increase
// below every point at every sample, the average stress increases, layer
// compressions and total settlements; and the run that holds them with the
// problem.
#pragma once

// Beside this header, so that it is found from where it is installed.
#include <array>

#include "Problem.h"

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

// stressIncrease[point][sample], both 0-based.
using StressIncreases = std::array<std::array<float, kMaxSamples>, kMaxPoints>;

struct SettlementResults {
    // [point][layer], both 0-based; zeros above a point's first layer.
    std::array<std::array<float, kMaxLayers>, kMaxPoints> averageStressIncrease{};
    std::array<std::array<float, kMaxLayers>, kMaxPoints> layerSettlement{};  // in. / mm
    std::array<float, kMaxPoints> totalSettlement{};
};

// Everything one run owns: the problem and what is computed from it, all of
// them plain values.
struct Run {
    Problem problem;
    LayerProfile profile;
    StressIncreases stressIncrease{};
    SettlementResults settlement;
};

}  // namespace settle
