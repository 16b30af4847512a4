// Average stress increase over each layer, layer compressions and the total
// settlement of every settlement point.
#pragma once

#include <array>

#include "model/Problem.h"
#include "settlement/LayerState.h"
#include "stress/StressIncrease.h"

namespace settle {

struct SettlementResults {
    // [point][layer], both 0-based; zeros above a point's first layer.
    std::array<std::array<float, kMaxLayers>, kMaxPoints> averageStressIncrease{};
    std::array<std::array<float, kMaxLayers>, kMaxPoints> layerSettlement{};  // in. / mm
    std::array<float, kMaxPoints> totalSettlement{};
};

// The first layer (0-based) of a point's settlement sum. The deck reader
// refuses a first layer below 1; should one arrive, the sum starts at the top.
int firstLayerIndex(const SettlementPoint& point);

void computeAverageStressIncrease(const Problem& problem, const StressIncreases& stressIncrease,
                                  SettlementResults& results);
void computeSettlements(const Problem& problem, const LayerProfile& profile,
                        SettlementResults& results);

}  // namespace settle
