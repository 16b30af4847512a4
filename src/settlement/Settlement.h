// Average stress increase over each layer, layer compressions and the total
// settlement of every settlement point.
#pragma once

#include "model/Problem.h"
#include "model/Results.h"
#include "settlement/LayerState.h"
#include "stress/StressIncrease.h"

namespace settle {

// The first layer (0-based) of a point's settlement sum. The deck reader
// refuses a first layer below 1; should one arrive, the sum starts at the top.
int firstLayerIndex(const SettlementPoint& point);

void computeAverageStressIncrease(const Problem& problem, const StressIncreases& stressIncrease,
                                  SettlementResults& results);
void computeSettlements(const Problem& problem, const LayerProfile& profile,
                        SettlementResults& results);

}  // namespace settle
