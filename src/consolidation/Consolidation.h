// Settlement with time: the excess pore pressure below every settlement point,
// from the stress increases the run computed, dissipated through time by a
// finite-difference solution of one-dimensional consolidation in each stack
// of consolidating layers, with the radial drainage of vertical drains and
// staged loads; the primary settlement read at each time from each layer's
// compressibility relation, and secondary compression after it.
#pragma once

#include "model/Consolidation.h"
#include "model/ConsolidationResults.h"
#include "model/Results.h"

namespace settle {

// The fineness of the scheme. The defaults hold the degree of consolidation
// within 0.1 % of the converged value (against a scheme four times finer in
// cells and in the logarithm of the step ratio, on layered clay with drains,
// a ramp and later loads, from a day to 10,000 days); a finer scheme is for
// the checks.
inline constexpr int kDefaultCellsPerStack = 300;
inline constexpr double kDefaultStepGrowth = 1.05;

struct ConsolidationScheme {
    int cellsPerStack = 0;    // 0: the default
    double stepGrowth = 0.0;  // ratio of successive time steps; 0: the default
};

// Consolidation of a computed run (its profile, stress increases and
// settlements) as `data` describes it. Data that breaks a rule of the
// consolidation file is refused as checkConsolidation refuses it; a value
// that would not be finite, or a compressibility relation that cannot be read
// at some time (an F-log P slope whose effective pressure has fallen to
// nothing), throws Failure (Computation) naming the point, the layer and the
// time.
ConsolidationResults computeConsolidation(const Run& run, const ConsolidationData& data,
                                          const ConsolidationScheme& scheme = {});

}  // namespace settle
