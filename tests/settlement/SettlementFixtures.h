// Hand-built problems for the settlement engine tests: layers, compressibility
// relations and settlement points, without reading a deck.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "model/Problem.h"
#include "model/Units.h"
#include "settlement/LayerState.h"

namespace settle::testing {

// A curve of (strain as a fraction, pressure) points, in input order.
inline Compressibility curve(std::initializer_list<std::pair<float, float>> points) {
    Compressibility c;
    c.number = 1;
    for (const auto& [strain, pressure] : points) {
        c.strain[c.pointCount] = strain;
        c.pressure[c.pointCount] = pressure;
        ++c.pointCount;
    }
    return c;
}

// A single-slope relation (stored fraction; negative selects strain against
// pressure). `pointCount` 0 or 1 both mean the single-slope form.
inline Compressibility singleSlope(float slope, int pointCount = 0) {
    Compressibility c;
    c.number = 1;
    c.pointCount = pointCount;
    c.slope = slope;
    if (pointCount == 1) {
        c.strain[0] = 0.5f;  // a lone point is never read
        c.pressure[0] = 1.0f;
    }
    return c;
}

struct LayerSpec {
    float bottomDepth;
    float unitWeight;
    int compressibilityNumber = 1;  // 1-based
    float thicknessFactor = 1.0f;
};

inline Problem makeProblem(int unitSystem, const std::vector<LayerSpec>& layers,
                           const std::vector<Compressibility>& compressibilities,
                           const std::vector<int>& firstLayers = {}) {
    Problem p;
    p.control.unitSystem = unitSystem;
    p.control.layerCount = static_cast<int>(layers.size());
    p.control.compressibilityCount = static_cast<int>(compressibilities.size());
    p.control.pointCount = static_cast<int>(firstLayers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SoilLayer& l = p.layers[i];
        l.number = static_cast<int>(i) + 1;
        l.bottomDepth = layers[i].bottomDepth;
        l.unitWeight = layers[i].unitWeight;
        l.compressibilityNumber = layers[i].compressibilityNumber;
        l.thicknessFactor = layers[i].thicknessFactor;
        p.boundaryDepths[i + 1] = layers[i].bottomDepth;
    }
    for (std::size_t i = 0; i < compressibilities.size(); ++i) {
        p.compressibilities[i] = compressibilities[i];
        p.compressibilities[i].number = static_cast<int>(i) + 1;
    }
    for (std::size_t i = 0; i < firstLayers.size(); ++i) {
        p.points[i].number = static_cast<int>(i) + 1;
        p.points[i].firstLayer = firstLayers[i];
    }
    return p;
}

// The S.I. mass density of a unit weight given in kilonewtons per cubic
// metre, as the deck reader stores it.
inline float siDensity(float kilonewtonsPerCubicMetre) {
    return static_cast<float>(static_cast<double>(kilonewtonsPerCubicMetre) * 101.972f);
}

}  // namespace settle::testing
