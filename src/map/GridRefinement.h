// The adaptive grid's refinement, phase by phase, as free functions over one
// explicit state. Cells of the grid, their corners computed, are split in
// four where the drawing needs finer points and settled where it does not;
// a settled cell's inside is blended from its corners. The order in which
// the phases run, and why, is refineGrid's (AdaptiveGrid.h); the tests drive
// the phases one by one on made-up fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "map/LevelChoice.h"
#include "map/SettlementGrid.h"
#include "model/PlanGeometry.h"

namespace settle::map {

// How far the settlement inside a cell is taken to depart from the blend of
// its corners: this many times what the curvature measured over the cell's
// parent foretells.
inline constexpr double kSafety = 2.0;

// The largest settlement and the steepest pairs over the span lie at the
// edges of loaded areas, where the settlement from layer 1 bends sharply or
// jumps: looking for them, a cell reckons with this many times its departure.
inline constexpr double kFindingsMargin = 4.0;

// The pairs over the span whose blended settlements come within this
// fraction of the largest distortion between computed points are computed.
inline constexpr double kNearLargest = 0.01;

// A cell at most this many spacings wide each way, its corners in different
// bands but no level near the highest or lowest corner, is not split: the
// contour through it is followed cell by cell (see wantContourCells), from
// where the blend puts it to where the computed points say it is.
inline constexpr int kFollowedWidth = 8;

// The first cells: at least this many along each side and at most twice as
// many, each computed at its corners and midpoints.
inline constexpr int kCoarseCells = 8;

// A rectangle of grid points, [i0, i1] x [j0, j1], its corners computed.
struct Cell {
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    // The largest departure of the settlement inside from the blend of the
    // corners that is reckoned with.
    double error = 0.0;
    bool split = false;  // to be split whatever its corners say
};

// A loaded area's plan box and the smaller side of its plan (a circle's
// diameter): a cell over the box that is wider than half that side is split.
struct AreaBox {
    PlanBox box;
    double smallest = 0.0;
};

std::vector<AreaBox> areaBoxesOf(const Problem& problem);

enum class PointState : std::uint8_t { Open, Wanted, Computed };

// The settlements at the locations, in their order; `progress` (which may
// be empty) is told how many are done as they are computed.
using SettlementSource = std::function<std::vector<float>(std::span<const PlanPosition> locations,
                                                          const ProgressReport& progress)>;

// What stays fixed while a grid is refined.
struct RefinementSetting {
    double span = 0.0;              // of the grid's distortion (largestDistortionOverSpan)
    double settlementFactor = 1.0;  // settlement units per length unit
    std::vector<AreaBox> areas;
    LevelChoice levelChoice;  // the contour levels chosen; none: round ones
    SettlementSource settlements;
    ProgressReport progress;  // may be empty
};

// Everything the refinement knows at any moment. A point is Open (blended,
// or not yet reached), Wanted (to be computed next) or Computed; an open cell
// waits to be split or settled; every point not computed lies in a settled
// cell once the open cells are decided.
struct RefinementState {
    SettlementGrid grid;              // computed values, and blends
    std::vector<PointState> points;   // per grid point, as grid.total
    std::vector<std::size_t> wanted;  // points to compute, in the order asked for
    std::vector<Cell> open;           // cells to decide
    std::vector<Cell> settled;        // cells blended from their corners
    std::vector<int> owner;           // per point, the settled cell it was blended in, or -1
    std::vector<double> levels;       // the contour levels of the computed range
    LevelChoice levelChoice;          // what chooses them (chosenLevels)
    float lowest = 0.0f;              // of the computed points
    float highest = 0.0f;
    int computedCount = 0;
    long long settledInside = 0;  // points inside the settled cells
    int reported = 0;             // the progress last reported

    int size() const { return grid.size; }
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.size) +
               static_cast<std::size_t>(i);
    }
    int column(std::size_t k) const {
        return static_cast<int>(k % static_cast<std::size_t>(grid.size));
    }
    int row(std::size_t k) const {
        return static_cast<int>(k / static_cast<std::size_t>(grid.size));
    }
    double value(int i, int j) const { return grid.total[index(i, j)]; }
    bool computed(int i, int j) const { return points[index(i, j)] == PointState::Computed; }
};

// An N x N grid over the extent with nothing computed, its contour levels
// chosen by `levelChoice`.
RefinementState startRefinement(const PlanBox& extent, int size,
                                const LevelChoice& levelChoice = {});

// The point is computed at the next computeWanted, unless it is already
// wanted or computed.
void want(RefinementState& s, int i, int j);

// Computes the wanted points in one go, in the order of the grid, and moves
// the levels to the smallest and largest settlement computed so far; an
// interval too fine for those throws TooManyLevels, as it is for the map.
void computeWanted(RefinementState& s, const RefinementSetting& setting);

// The coarse cells (kCoarseCells to twice as many a side, on grid lines a
// power of two apart), their corners computed, opened to be split whatever
// they hold: their midpoints are the next points computed.
void openCoarseCells(RefinementState& s, const RefinementSetting& setting);

// Whether the cell lies over a loaded area smaller than twice its width,
// which its corners may miss.
bool overSmallArea(const RefinementState& s, const RefinementSetting& setting, const Cell& c);

// Whether a blend over the cell could put a point in another band than its
// settlement's without the contour being followed, hide the largest
// settlement, or hide a smallest one that moves the levels. A contour level
// counts apart from the band beside it (see levelsAtOrBelow).
bool isDoubtful(const RefinementState& s, const Cell& c);

// Opens the four (or two) parts of a split cell, whose corners and midpoints
// must be computed, each reckoning with the departure its parent's
// curvature foretells over it.
void splitCell(RefinementState& s, const Cell& c);

// Splits or settles every open cell, then the cells split from them, until
// none is open; a split's points are computed before its parts are judged.
void decideOpenCells(RefinementState& s, const RefinementSetting& setting);

// Opens again the settled cells that are doubtful under the present levels
// and settlements found; whether any was.
bool reopenDoubtfulCells(RefinementState& s);

// Blends every point not computed from the corners of a settled cell it
// lies in, and notes that cell as its owner.
void blendSettledCells(RefinementState& s);

// Wants the corners of every cell of one spacing that a contour level
// crosses, and the blended points beside such a cell, its corners computed,
// that lie nearer a crossing level than half the change across it; whether
// any point is wanted.
bool wantContourCells(RefinementState& s);

// Makes the largest distortion over the span come from two computed points:
// a pair with a blended point whose settlements, with the doubts of their
// cells, could reach the largest between computed points splits those cells;
// one that comes within kNearLargest of it has its blended points wanted.
// Whether any cell or point was.
bool reopenForDistortion(RefinementState& s, const RefinementSetting& setting);

}  // namespace settle::map
