#include "map/GridFindings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace settle::map {

GridPeak largestSettlement(const SettlementGrid& grid) {
    GridPeak peak;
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
    if (n < 2 || !(span > 0.0)) return offsets;
    const double hx = extent.width() / (n - 1);
    const double hy = extent.height() / (n - 1);
    for (int k = 0; k < kSpanDirections; ++k) {
        const double angle = std::numbers::pi * k / kSpanDirections;
        const int di = hx > 0.0 ? static_cast<int>(std::lround(span * std::cos(angle) / hx)) : 0;
        const int dj = hy > 0.0 ? static_cast<int>(std::lround(span * std::sin(angle) / hy)) : 0;
        if (di == 0 && dj == 0) continue;
        // Only pairs about a span apart: within half a grid spacing of it.
        const double distance = std::hypot(di * hx, dj * hy);
        if (std::abs(distance - span) > std::max(hx, hy) / 2.0) continue;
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
                        const double beta =
                            std::abs(double(grid.at(i + o.di, j + o.dj)) - double(grid.at(i, j))) *
                            scale;
                        if (beta > worst.value)
                            worst = {i, j, i + o.di, j + o.dj, o.distance, beta};
                    });
    return worst;
}

double defaultSpan(const PlanBox& loaded) {
    const double tenth = std::max(loaded.width(), loaded.height()) / 10.0;
    if (!(tenth > 0.0)) return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(tenth)));
    double span = magnitude;
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (f * magnitude <= tenth * (1.0 + 1e-12)) span = f * magnitude;
    return span;
}

std::vector<PointPairDistortion> largestPointPairDistortions(const Problem& problem,
                                                             const SettlementResults& results,
                                                             double settlementFactor, int count) {
    std::vector<PointPairDistortion> pairs;
    const int points = problem.control.pointCount;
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
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.value > b.value; });
    if (static_cast<int>(pairs.size()) > count) pairs.resize(static_cast<std::size_t>(count));
    return pairs;
}

std::string distortionRatio(double value) {
    if (!(value > 0.0)) return "none";
    const double n = 1.0 / value;
    if (n >= 1e9) return "less than 1/1000000000";
    return "1/" + std::to_string(std::llround(n));
}

}  // namespace settle::map
