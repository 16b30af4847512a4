/*
 * Finds the largest settlement and the largest angular distortions of a map. For the span,
 * spanOffsets turns a length into index steps, largestDistortionOverSpan scans the grid with them,
 * and spanPairPlaces sets pairs of the exact length around the result. The caller supplies the
 * settlements at those places, in the same order, to largestSpanPair. A distortion of 0 stands for
 * no pair found throughout.
 */
#include "map/GridFindings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace settle::map {

GridPeak largestSettlement(const SettlementGrid& grid) {
    GridPeak peak;
    // The flag lets the first point count even when no settlement is above the zero that peak
    // starts with.
    bool any = false;
    for (int j = 0; j < grid.size; ++j)
        for (int i = 0; i < grid.size; ++i)
            if (!any || grid.at(i, j) > peak.value) {
                peak = {i, j, grid.at(i, j)};
                any = true;
            }
    return peak;
}

std::vector<SpanOffset> spanOffsets(const PlanBox& extent, int size, double span) {
    std::vector<SpanOffset> offsets;
    const int n = size;
    // One point a side would divide by zero below. The negated test also turns away a span that is
    // NaN.
    if (n < 2 || !(span > 0.0)) return offsets;
    const double hx = extent.width() / (n - 1);
    const double hy = extent.height() / (n - 1);
    for (int k = 0; k < kSpanDirections; ++k) {
        // Steps of 2.5 degrees. Half a turn is enough, since the opposite direction gives the same
        // pair with its ends swapped.
        const double angle = std::numbers::pi * k / kSpanDirections;
        // With a spacing of 10 and a span of 25 along x, 2.5 rounds to 3 steps, a distance of 30.
        // That is 5 off, just within the half spacing allowed. An extent with no width or height
        // takes no step that way.
        const int di = hx > 0.0 ? static_cast<int>(std::lround(span * std::cos(angle) / hx)) : 0;
        const int dj = hy > 0.0 ? static_cast<int>(std::lround(span * std::sin(angle) / hy)) : 0;
        if (di == 0 && dj == 0) continue;
        // Only pairs about a span apart: within half a grid spacing of it.
        const double distance = std::hypot(di * hx, dj * hy);
        if (std::abs(distance - span) > std::max(hx, hy) / 2.0) continue;
        // On a coarse grid neighbouring directions often round to the same step, which would only
        // repeat the scan.
        if (std::none_of(offsets.begin(), offsets.end(),
                         [&](const SpanOffset& p) { return p.di == di && p.dj == dj; }))
            offsets.push_back({di, dj, distance});
    }
    return offsets;
}

GridDistortion largestDistortionOverSpan(const SettlementGrid& grid, double span,
                                         double settlementFactor) {
    GridDistortion worst;
    forEachSpanPair(grid.size, spanOffsets(grid.extent, grid.size, span), settlementFactor,
                    [&](int i, int j, const SpanOffset& o, double scale) {
                        // The floats are widened before subtracting, so the difference is not
                        // rounded to single precision.
                        const double beta =
                            std::abs(double(grid.at(i + o.di, j + o.dj)) - double(grid.at(i, j))) *
                            scale;
                        if (beta > worst.value)
                            worst = {i, j, i + o.di, j + o.dj, o.distance, beta};
                    });
    return worst;
}

std::vector<PlanPosition> spanPairPlaces(const SettlementGrid& grid, const GridDistortion& onGrid,
                                         double span) {
    std::vector<PlanPosition> places;
    if (grid.size < 2 || !(span > 0.0)) return places;
    const PlanBox& e = grid.extent;
    const double hx = e.width() / (grid.size - 1), hy = e.height() / (grid.size - 1);
    // A grid too coarse for any step of about one span: about its largest
    // settlement, where the bowl is steepest nearby.
    const GridPeak peak = largestSettlement(grid);
    // Without a pair above zero, onGrid still holds its default indices, which must not be used as
    // a place.
    const bool paired = onGrid.value > 0.0;
    const double mx = paired ? (grid.x(onGrid.i1) + grid.x(onGrid.i2)) / 2.0 : grid.x(peak.i);
    const double my = paired ? (grid.y(onGrid.j1) + grid.y(onGrid.j2)) / 2.0 : grid.y(peak.j);
    const double middles[5][2] = {{mx, my},
                                  {mx - hx / 2.0, my},
                                  {mx + hx / 2.0, my},
                                  {mx, my - hy / 2.0},
                                  {mx, my + hy / 2.0}};
    // The places as the settlement is computed at them, in single precision.
    auto place = [](double x, double y) {
        // The rounding can carry an end just past the extent, so the test below is made on the
        // rounded places, and largestSpanPair measures their distance afresh.
        return PlanPosition{double(static_cast<float>(x)), double(static_cast<float>(y))};
    };
    auto inside = [&e](const PlanPosition& p) {
        return p.x >= e.xMin && p.x <= e.xMax && p.y >= e.yMin && p.y <= e.yMax;
    };
    for (const auto& [cx, cy] : middles)
        for (int k = 0; k < kSpanDirections; ++k) {
            const double angle = std::numbers::pi * k / kSpanDirections;
            const double dx = span / 2.0 * std::cos(angle), dy = span / 2.0 * std::sin(angle);
            const PlanPosition a = place(cx - dx, cy - dy), b = place(cx + dx, cy + dy);
            // Both ends go in or neither, which keeps first ends at even indices as
            // largestSpanPair expects. At most 5 times 72 pairs result, and none when the span
            // does not fit the extent.
            if (!inside(a) || !inside(b)) continue;
            places.push_back(a);
            places.push_back(b);
        }
    return places;
}

SpanPair largestSpanPair(std::span<const PlanPosition> places, std::span<const float> totals,
                         double settlementFactor) {
    SpanPair worst;
    // Bounded by both lists, so an odd last place or a place without a total is left out.
    for (std::size_t k = 0; k + 1 < places.size() && k + 1 < totals.size(); k += 2) {
        const PlanPosition& a = places[k];
        const PlanPosition& b = places[k + 1];
        const double distance = std::hypot(b.x - a.x, b.y - a.y);
        // Two ends can round to the same single-precision place when the span is tiny beside the
        // coordinates.
        if (!(distance > 0.0)) continue;
        // The factor brings the distance into the settlement unit: 1.2 in. over 20 FT is 1.2 / (12
        // * 20) = 0.005, or 1/200.
        const double value =
            std::abs(double(totals[k + 1]) - double(totals[k])) / (settlementFactor * distance);
        if (value > worst.value) worst = {a, b, distance, value};
    }
    return worst;
}

double defaultSpan(const PlanBox& loaded) {
    const double tenth = std::max(loaded.width(), loaded.height()) / 10.0;
    // A plan with no size, such as a single point, has no logarithm to take and gets a span of 1.
    if (!(tenth > 0.0)) return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(tenth)));
    double span = magnitude;
    // For a larger side of 370 the tenth is 37 and the magnitude 10. Of 10, 20, 25 and 50 the last
    // that fits is 25. The factors must rise, as each fit replaces the one before, and the small
    // allowance keeps an exact fit from being lost to rounding.
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (f * magnitude <= tenth * (1.0 + 1e-12)) span = f * magnitude;
    return span;
}

std::vector<PointPairDistortion> largestPointPairDistortions(const Problem& problem,
                                                             const SettlementResults& results,
                                                             double settlementFactor, int count) {
    std::vector<PointPairDistortion> pairs;
    const int points = problem.control.pointCount;
    // Starting q after p takes each pair once, n(n - 1)/2 in all.
    for (int p = 0; p < points; ++p)
        for (int q = p + 1; q < points; ++q) {
            const double distance =
                std::hypot(double(problem.points[q].x) - double(problem.points[p].x),
                           double(problem.points[q].y) - double(problem.points[p].y));
            if (!(distance > 0.0)) continue;
            const double difference =
                std::abs(double(results.totalSettlement[q]) - double(results.totalSettlement[p]));
            pairs.push_back({p, q, distance, difference / settlementFactor / distance});
        }
    // Stable, so that equal distortions stay in the order of the points.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.value > b.value; });
    if (static_cast<int>(pairs.size()) > count) pairs.resize(static_cast<std::size_t>(count));
    return pairs;
}

std::string distortionRatio(double value) {
    if (!(value > 0.0)) return "none";
    const double n = 1.0 / value;
    // Also keeps the number within what llround can return when the distortion is vanishingly
    // small.
    if (n >= 1e9) return "less than 1/1000000000";
    return "1/" + std::to_string(std::llround(n));
}

}  // namespace settle::map
