// What an engineer looks for first on a settlement map: the largest
// settlement, and the angular distortion (difference of settlement over the
// distance between two points) over a stated span on the grid and between
// the deck's own settlement points.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "map/SettlementGrid.h"
#include "model/Problem.h"
#include "settlement/Settlement.h"

namespace settle::map {

struct GridPeak {
    int i = 0;
    int j = 0;
    float value = 0.0f;
};

// The largest total settlement of the grid; the first in row order on a tie.
GridPeak largestSettlement(const SettlementGrid& grid);

// Two grid points and the angular distortion between them: the difference of
// their settlements over their distance, both in the deck's length unit.
struct GridDistortion {
    int i1 = 0, j1 = 0;
    int i2 = 0, j2 = 0;
    double distance = 0.0;
    double value = 0.0;  // dimensionless
};

// The number of directions over a half turn in which grid points a span
// apart are paired.
inline constexpr int kSpanDirections = 72;

// A step between grid points about one span apart, in grid indices, with
// its length in the deck's length unit.
struct SpanOffset {
    int di = 0;
    int dj = 0;
    double distance = 0.0;
};

// The steps over which the grid's distortion is taken, in the order they are
// tried: one per direction (of kSpanDirections over a half turn) whose
// nearest grid step lies within half a grid spacing of the span, each once.
std::vector<SpanOffset> spanOffsets(const PlanBox& extent, int size, double span);

// Every pair of grid points one of the offsets apart, offset by offset in
// their order and row by row: visit(i, j, offset, scale) for the pair (i, j)
// and (i + offset.di, j + offset.dj), both on the grid, where the pair's
// angular distortion is the difference of their settlements times `scale`
// (1 / (settlementFactor times the offset's distance)).
template <typename Visit>
void forEachSpanPair(int size, const std::vector<SpanOffset>& offsets, double settlementFactor,
                     Visit&& visit) {
    for (const SpanOffset& o : offsets) {
        const double scale = 1.0 / (settlementFactor * o.distance);
        for (int j = std::max(0, -o.dj); j < std::min(size, size - o.dj); ++j)
            for (int i = std::max(0, -o.di); i < std::min(size, size - o.di); ++i)
                visit(i, j, o, scale);
    }
}

// The largest angular distortion between grid points about `span` apart: for
// each of kSpanDirections directions, every grid point is paired with the
// grid point nearest to one span away in that direction (when that is within
// half a grid spacing of the span), and the difference is divided by the
// pair's own distance. Unlike the steepest step between
// neighbours, this does not grow as the grid is refined. `settlementFactor`
// converts a length into the settlement unit (12 in. per FT, 1000 mm per M).
GridDistortion largestDistortionOverSpan(const SettlementGrid& grid, double span,
                                         double settlementFactor);

// The distortion over the span as the sheet states it: between two plan
// places one span apart (off the grid where the grid has no step of that
// length), their settlements computed as the grid's points are.
struct SpanPair {
    PlanPosition first;
    PlanPosition second;
    double distance = 0.0;  // between the places as computed
    double value = 0.0;     // dimensionless
};

// The places of the pairs weighed for the distortion over the span, first
// and second end in turn: pairs exactly one span long in each of
// kSpanDirections directions, centred on the middle of the grid's largest
// pair (`onGrid`), or on the grid's largest settlement when the grid holds
// no pair, and on the places half a grid spacing beside that middle; both
// ends within the grid's extent.
std::vector<PlanPosition> spanPairPlaces(const SettlementGrid& grid, const GridDistortion& onGrid,
                                         double span);

// The largest distortion of those pairs from the settlements at their
// places; `settlementFactor` as for largestDistortionOverSpan.
SpanPair largestSpanPair(std::span<const PlanPosition> places, std::span<const float> totals,
                         double settlementFactor);

// A span for the grid's distortion when none is given: a tenth of the larger
// side of the plan of the loaded areas and points, rounded down to 1, 2, 2.5
// or 5 times a power of ten.
double defaultSpan(const PlanBox& loaded);

struct PointPairDistortion {
    int first = 0;  // 0-based indices of the deck's settlement points
    int second = 0;
    double distance = 0.0;
    double value = 0.0;
};

// The angular distortion between every two of the deck's settlement points
// at distinct places, largest first (on a tie, in the order of the points),
// at most `count` of them.
std::vector<PointPairDistortion> largestPointPairDistortions(const Problem& problem,
                                                             const SettlementResults& results,
                                                             double settlementFactor, int count);

// A distortion as engineers quote it: "1/N", N rounded to a whole number.
std::string distortionRatio(double value);

}  // namespace settle::map
