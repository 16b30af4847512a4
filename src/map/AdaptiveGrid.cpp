#include "map/AdaptiveGrid.h"

#include <utility>

#include "model/Units.h"

namespace settle::map {

// The phases run in this order, each until it has nothing more to do:
//
// 1. Every open cell is split or settled (decideOpenCells), and the cells
//    split from it in turn, until none is open.
// 2. Each computation moves the levels to the smallest and largest
//    settlement found, and a settled cell is judged against those: a cell
//    settled under earlier levels, or under a smaller largest settlement, is
//    opened again (reopenDoubtfulCells) and the first phase runs again.
// 3. Only when no settled cell is doubtful are the points not computed
//    blended (blendSettledCells): each lies in a settled cell then, and its
//    blend stands until a point of its cell is computed.
// 4. The contour cells are traced on the blended grid (wantContourCells);
//    what they want is computed, which may move the levels again: back to 1.
// 5. Only when the contours want nothing more, and nothing has been
//    computed since the blend, is the distortion over the span weighed
//    (reopenForDistortion): against the largest between computed points,
//    with the blends and the owners of the blended points as they stand. Its
//    cells are split (back to 1) or its points computed (back to 1, the
//    levels perhaps moved).
// 6. The grid is done when the distortion asks for nothing: every point is
//    computed or blended in a settled cell under the final levels.
SettlementGrid refineGrid(const PlanBox& extent, int size, const RefinementSetting& setting) {
    RefinementState s = startRefinement(extent, size, setting.levelChoice);
    openCoarseCells(s, setting);
    for (;;) {
        decideOpenCells(s, setting);
        if (reopenDoubtfulCells(s)) continue;
        blendSettledCells(s);
        if (wantContourCells(s)) {
            computeWanted(s, setting);
            continue;
        }
        if (reopenForDistortion(s, setting)) {
            computeWanted(s, setting);
            continue;
        }
        break;
    }
    if (setting.progress)
        setting.progress(static_cast<int>(s.points.size()), static_cast<int>(s.points.size()));
    s.grid.computedPoints = s.computedCount;
    s.grid.blended.assign(s.points.size(), 0);
    for (std::size_t k = 0; k < s.points.size(); ++k)
        s.grid.blended[k] = s.points[k] != PointState::Computed ? 1 : 0;
    return std::move(s.grid);
}

SettlementGrid computeAdaptiveSettlementGrid(const Problem& problem, const PlanBox& extent,
                                             int size, double span, int threads,
                                             const ProgressReport& progress,
                                             const ConsolidationData* atTime,
                                             const LevelChoice& levelChoice) {
    RefinementSetting setting;
    setting.levelChoice = levelChoice;
    setting.span = span;
    setting.settlementFactor = unitsOfCode(problem.control.unitSystem).settlementPerLength;
    setting.areas = areaBoxesOf(problem);
    setting.settlements = [&](std::span<const PlanPosition> locations,
                              const ProgressReport& batchProgress) {
        return computeSettlementsAt(problem, locations, threads, batchProgress, {}, atTime);
    };
    setting.progress = progress;
    return refineGrid(extent, size, setting);
}

}  // namespace settle::map
