// The settlement grid computed only where the drawing needs it: a coarse
// grid first, then finer points only in the cells where a contour level may
// pass, where the largest settlement may lie or a smaller one than found
// would move the contour levels, over small loaded areas, and at the pairs
// of points that may hold the largest distortion over the span. Everywhere
// else the grid's values are blended from the corners of their cell.
//
// What the drawing shows is meant to be the same as from the fully computed
// grid, as far as the margins of the estimate hold (the tests compare both):
// every grid point lies in the band it would have, every cell a contour
// crosses has all four corners computed, the largest settlement and the
// largest distortion over the span are found at computed points, and the
// contour levels are those of the full grid's range.
#pragma once

#include "map/GridRefinement.h"
#include "map/SettlementGrid.h"
#include "model/Problem.h"

namespace settle::map {

// An N x N grid over the extent as computeSettlementGrid gives it, computed
// adaptively; `span` is the span of the grid's angular distortion (see
// largestDistortionOverSpan); at the time of `atTime` when given (see
// computeSettlementsAt). The result does not depend on the number of
// threads. Its computedPoints tells how many grid points were computed, its
// blended which. The contours it refines for are those of `levelChoice`.
SettlementGrid computeAdaptiveSettlementGrid(const Problem& problem, const PlanBox& extent,
                                             int size, double span, int threads,
                                             const ProgressReport& progress = {},
                                             const ConsolidationData* atTime = nullptr,
                                             const LevelChoice& levelChoice = {});

// The same refinement of whatever field `setting.settlements` computes.
SettlementGrid refineGrid(const PlanBox& extent, int size, const RefinementSetting& setting);

}  // namespace settle::map
