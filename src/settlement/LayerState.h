// The state of every soil layer under its own weight (thickness, centre
// depth, overburden pressure, initial strain) and the depth samples at which
// stresses are computed: top, centre and bottom of each layer.
#pragma once

#include "model/Problem.h"
#include "model/Results.h"

namespace settle {

// Fills the profile from the problem's layers, in three passes over all
// layers: geometry, overburden pressure, initial strain.
void computeInitialLayerState(const Problem& problem, LayerProfile& profile);

}  // namespace settle
