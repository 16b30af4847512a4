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

// The pressures and strains at a layer's centre below a point, before and
// after loading, as the layer's compression is computed from them: the
// overburden pressure P0, P0 plus the average stress increase, the initial
// strain F0 and the final strain F1, fractions. A curve gives F1 read at the
// final pressure; a single slope F0 plus the strain its slope adds.
struct LayerStrains {
    double initialPressure = 0.0;
    double finalPressure = 0.0;
    double initialStrain = 0.0;
    double finalStrain = 0.0;
};

// Throws Failure, naming the point and layer (0-based), where the final
// pressure cannot be read from the layer's curve or a slope's logarithm is
// undefined.
LayerStrains layerStrains(const Problem& problem, const LayerState& state, int point, int layer,
                          float averageIncrease);

// The compression of one layer below one point under an average stress
// increase, unrounded, in inches or millimetres: the strain its relation
// gives between the overburden pressure and that pressure plus the increase,
// over the layer's thickness times its thickness factor. A negative increase
// reads the same relation back (heave). Throws Failure as layerStrains does,
// or where a curve's initial strain is not below 100 %.
double layerCompression(const Problem& problem, const LayerState& state, int point, int layer,
                        float averageIncrease);

// The average stress increase over a layer from its top, centre and bottom
// samples, unrounded.
double averageOverLayer(float top, float centre, float bottom);

void computeAverageStressIncrease(const Problem& problem, const StressIncreases& stressIncrease,
                                  SettlementResults& results);
void computeSettlements(const Problem& problem, const LayerProfile& profile,
                        SettlementResults& results);

}  // namespace settle
