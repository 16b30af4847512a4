#include "map/Contours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace settle::map {

namespace {

struct Vertex {
    double x;
    double y;
    double v;
};

using Triangle = std::array<Vertex, 3>;

// The two triangles of cell (i, j), split along the same diagonal everywhere.
std::array<Triangle, 2> cellTriangles(const SettlementGrid& g, int i, int j) {
    const Vertex a{double(i), double(j), g.at(i, j)};
    const Vertex b{double(i + 1), double(j), g.at(i + 1, j)};
    const Vertex c{double(i + 1), double(j + 1), g.at(i + 1, j + 1)};
    const Vertex d{double(i), double(j + 1), g.at(i, j + 1)};
    return {Triangle{a, b, c}, Triangle{a, c, d}};
}

Vertex between(const Vertex& p, const Vertex& q, double level) {
    const double t = (level - p.v) / (q.v - p.v);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), level};
}

// Keeps the part of a convex polygon where sign * (v - level) >= 0.
std::vector<Vertex> clip(const std::vector<Vertex>& in, double level, double sign) {
    std::vector<Vertex> out;
    const std::size_t n = in.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vertex& p = in[k];
        const Vertex& q = in[(k + 1) % n];
        const bool pIn = sign * (p.v - level) >= 0.0;
        const bool qIn = sign * (q.v - level) >= 0.0;
        if (pIn) out.push_back(p);
        if (pIn != qIn) out.push_back(between(p, q, level));
    }
    return out;
}

Polygon toPolygon(const std::vector<Vertex>& vs) {
    Polygon poly;
    poly.reserve(vs.size());
    for (const Vertex& v : vs) poly.push_back({v.x, v.y});
    return poly;
}

// The band holding value v: the last k with levels[k] <= v, within the bands.
int bandOf(const std::vector<double>& levels, double v) {
    const int bands = static_cast<int>(levels.size()) - 1;
    const auto it = std::upper_bound(levels.begin(), levels.end(), v);
    const int k = static_cast<int>(it - levels.begin()) - 1;
    return std::clamp(k, 0, bands - 1);
}

}  // namespace

ContourLevels chooseContourLevels(double low, double high, int bands) {
    ContourLevels c;
    if (!(high - low > 1e-9 * std::max({1.0, std::abs(low), std::abs(high)}))) {
        // A flat map: one band of unit width around the value.
        const double base = std::floor(low);
        c.levels = {base, base + 1.0};
        c.step = 1.0;
        c.decimals = 0;
        return c;
    }
    const double raw = (high - low) / std::max(1, bands);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * magnitude;
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (f * magnitude >= raw * (1.0 - 1e-12)) {
            step = f * magnitude;
            break;
        }
    c.step = step;
    const long first = static_cast<long>(std::floor(low / step + 1e-9));
    long last = static_cast<long>(std::ceil(high / step - 1e-9));
    if (last <= first) last = first + 1;
    for (long k = first; k <= last; ++k) c.levels.push_back(static_cast<double>(k) * step);
    c.decimals = 0;
    while (c.decimals < 8) {
        const double scaled = step * std::pow(10.0, c.decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) break;
        ++c.decimals;
    }
    return c;
}

std::string formatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no "-0"
    return s;
}

std::vector<std::vector<Polygon>> bandPolygons(const SettlementGrid& grid,
                                               const std::vector<double>& levels) {
    const int bands = static_cast<int>(levels.size()) - 1;
    std::vector<std::vector<Polygon>> out(static_cast<std::size_t>(std::max(bands, 0)));
    if (bands <= 0 || grid.size < 2) return out;
    for (int j = 0; j + 1 < grid.size; ++j)
        for (int i = 0; i + 1 < grid.size; ++i) {
            const std::array<double, 4> corners{grid.at(i, j), grid.at(i + 1, j),
                                                grid.at(i + 1, j + 1), grid.at(i, j + 1)};
            const auto [lo, hi] = std::minmax_element(corners.begin(), corners.end());
            const int firstBand = bandOf(levels, *lo);
            const int lastBand = bandOf(levels, *hi);
            if (firstBand == lastBand) {
                // The whole cell lies in one band: one square.
                out[firstBand].push_back(Polygon{{double(i), double(j)},
                                                 {double(i + 1), double(j)},
                                                 {double(i + 1), double(j + 1)},
                                                 {double(i), double(j + 1)}});
                continue;
            }
            for (const Triangle& t : cellTriangles(grid, i, j))
                for (int k = firstBand; k <= lastBand; ++k) {
                    std::vector<Vertex> part(t.begin(), t.end());
                    if (k > 0) part = clip(part, levels[k], 1.0);
                    if (k + 1 < bands) part = clip(part, levels[k + 1], -1.0);
                    if (part.size() >= 3) out[k].push_back(toPolygon(part));
                }
        }
    return out;
}

std::vector<std::vector<Segment>> contourSegments(const SettlementGrid& grid,
                                                  const std::vector<double>& levels) {
    std::vector<std::vector<Segment>> out(levels.size());
    if (grid.size < 2) return out;
    for (int j = 0; j + 1 < grid.size; ++j)
        for (int i = 0; i + 1 < grid.size; ++i)
            for (const Triangle& t : cellTriangles(grid, i, j))
                for (std::size_t k = 0; k < levels.size(); ++k) {
                    const double level = levels[k];
                    std::array<PlanPoint, 3> cut{};
                    int n = 0;
                    for (int e = 0; e < 3; ++e) {
                        const Vertex& p = t[e];
                        const Vertex& q = t[(e + 1) % 3];
                        if ((p.v >= level) != (q.v >= level)) {
                            const Vertex x = between(p, q, level);
                            cut[n++] = {x.x, x.y};
                        }
                    }
                    if (n == 2) out[k].push_back({cut[0], cut[1]});
                }
    return out;
}

}  // namespace settle::map
