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
// within 0.1 % of the converged value; a finer scheme is for the checks.
struct ConsolidationScheme {
    int cellsPerStack = 0;      // 0: the default
    double stepGrowth = 0.0;    // ratio of successive time steps; 0: the default
};

// Consolidation of a computed run (its profile, stress increases and
// settlements) as `data` describes it, which the reader or checkConsolidation
// has checked against the run's problem. Throws Failure (Computation),
// naming the point and layer, where a value would not be finite.
ConsolidationResults computeConsolidation(const Run& run, const ConsolidationData& data,
                                          const ConsolidationScheme& scheme = {});

}  // namespace settle
