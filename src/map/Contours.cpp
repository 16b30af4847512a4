#include "map/Contours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace settle::map {

namespace {

// A point of a traced boundary: a grid point, or the crossing of one level
// with one side of a cell. Its id names it the same way from every cell that
// shares the side, so pieces from neighbouring cells join exactly.
struct DirectedSegment {
    std::int64_t from;
    std::int64_t to;
    PlanPosition a;
    PlanPosition b;
};

class PointIds {
  public:
    explicit PointIds(int size) : n_(size) {}
    std::int64_t corner(int i, int j) const { return std::int64_t(j) * n_ + i; }
    // The crossing of level m with the side from (i, j) to (i + 1, j).
    std::int64_t alongX(int i, int j, int m) const {
        return base(m) + std::int64_t(j) * (n_ - 1) + i;
    }
    // The crossing of level m with the side from (i, j) to (i, j + 1).
    std::int64_t alongY(int i, int j, int m) const {
        return base(m) + std::int64_t(n_) * (n_ - 1) + std::int64_t(j) * n_ + i;
    }

  private:
    std::int64_t base(int m) const {
        return std::int64_t(n_) * n_ + std::int64_t(m) * 2 * n_ * (n_ - 1);
    }
    std::int64_t n_;
};

// Where the level crosses a side, from its two end values taken in index
// order, so that both cells of the side compute the same point.
double crossingFraction(double low, double high, double level) {
    return (level - low) / (high - low);
}

PlanPosition crossingAlongX(const SettlementGrid& g, int i, int j, double level) {
    return {i + crossingFraction(g.at(i, j), g.at(i + 1, j), level), double(j)};
}

PlanPosition crossingAlongY(const SettlementGrid& g, int i, int j, double level) {
    return {double(i), j + crossingFraction(g.at(i, j), g.at(i, j + 1), level)};
}

// The pieces of contour at one level in every cell, each with the side at
// or above the level on its left.
std::vector<DirectedSegment> levelSegments(const SettlementGrid& g, const PointIds& ids,
                                           double level, int m) {
    std::vector<DirectedSegment> out;
    const int n = g.size;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // Corners counterclockwise: (i, j), (i+1, j), (i+1, j+1), (i, j+1).
            const float v[4] = {g.at(i, j), g.at(i + 1, j), g.at(i + 1, j + 1), g.at(i, j + 1)};
            const bool above[4] = {v[0] >= level, v[1] >= level, v[2] >= level, v[3] >= level};
            if (above[0] == above[1] && above[1] == above[2] && above[2] == above[3]) continue;
            struct Crossing {
                std::int64_t id;
                PlanPosition at;
                bool leaving;  // from above to below, going counterclockwise
            };
            Crossing c[4];
            int count = 0;
            for (int e = 0; e < 4; ++e) {
                const int f = (e + 1) % 4;
                if (above[e] == above[f]) continue;
                Crossing& x = c[count++];
                switch (e) {
                    case 0:
                        x = {ids.alongX(i, j, m), crossingAlongX(g, i, j, level), above[e]};
                        break;
                    case 1:
                        x = {ids.alongY(i + 1, j, m), crossingAlongY(g, i + 1, j, level), above[e]};
                        break;
                    case 2:
                        x = {ids.alongX(i, j + 1, m), crossingAlongX(g, i, j + 1, level), above[e]};
                        break;
                    default:
                        x = {ids.alongY(i, j, m), crossingAlongY(g, i, j, level), above[e]};
                        break;
                }
            }
            // The boundary of the part at or above the level runs from each
            // point where it leaves the cell's side to a point where it
            // enters again. In a saddle cell the mean of the corners decides:
            // at or above the level, the upper corners join through the
            // middle and the lower corners are cut off, else the reverse.
            int step = 1;
            if (count == 4) {
                const double mean =
                    (double(v[0]) + double(v[1]) + double(v[2]) + double(v[3])) / 4.0;
                step = mean >= level ? 1 : 3;
            }
            for (int k = 0; k < count; ++k) {
                if (!c[k].leaving) continue;
                const Crossing& to = c[(k + (count == 4 ? step : 1)) % count];
                out.push_back({c[k].id, to.id, c[k].at, to.at});
            }
        }
    return out;
}

bool samePoint(const PlanPosition& a, const PlanPosition& b) {
    return a.x == b.x && a.y == b.y;
}

// Drops repeated points and points on the straight line between their
// neighbours (the sides of the grid, crossed by nothing).
void tidy(std::vector<PlanPosition>& pts, bool closed) {
    std::vector<PlanPosition> out;
    out.reserve(pts.size());
    for (const PlanPosition& p : pts)
        if (out.empty() || !samePoint(out.back(), p)) out.push_back(p);
    if (closed && out.size() > 1 && samePoint(out.front(), out.back())) out.pop_back();
    auto straight = [](const PlanPosition& a, const PlanPosition& b, const PlanPosition& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0.0;
    };
    if (out.size() > 2) {
        std::vector<PlanPosition> kept;
        kept.reserve(out.size());
        const std::size_t n = out.size();
        for (std::size_t k = 0; k < n; ++k) {
            const bool end = !closed && (k == 0 || k + 1 == n);
            if (!end && straight(closed ? out[(k + n - 1) % n] : out[k - 1], out[k],
                                 closed ? out[(k + 1) % n] : out[k + 1]))
                continue;
            kept.push_back(out[k]);
        }
        out.swap(kept);
    }
    pts.swap(out);
}

// Joins directed segments into chains: open chains from the points nothing
// leads into, then the closed ones.
std::vector<std::vector<PlanPosition>> chain(const std::vector<DirectedSegment>& segments,
                                             std::vector<bool>* closedOut) {
    std::unordered_map<std::int64_t, std::size_t> leaving;
    std::unordered_map<std::int64_t, int> arriving;
    leaving.reserve(segments.size() * 2);
    arriving.reserve(segments.size() * 2);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        leaving.emplace(segments[s].from, s);
        ++arriving[segments[s].to];
    }
    std::vector<bool> used(segments.size(), false);
    std::vector<std::vector<PlanPosition>> out;
    auto trace = [&](std::size_t first) {
        std::vector<PlanPosition> pts{segments[first].a};
        bool closed = false;
        for (std::size_t s = first;;) {
            used[s] = true;
            pts.push_back(segments[s].b);
            const auto next = leaving.find(segments[s].to);
            if (next == leaving.end()) break;
            if (next->second == first) {
                closed = true;
                break;
            }
            if (used[next->second]) break;
            s = next->second;
        }
        out.push_back(std::move(pts));
        if (closedOut) closedOut->push_back(closed);
    };
    for (std::size_t s = 0; s < segments.size(); ++s)
        if (!used[s] && arriving.find(segments[s].from) == arriving.end()) trace(s);
    for (std::size_t s = 0; s < segments.size(); ++s)
        if (!used[s]) trace(s);
    return out;
}

struct BorderStep {
    int pi, pj, qi, qj;
};

}  // namespace

SettlementGrid drawnGrid(const SettlementGrid& grid) {
    SettlementGrid drawn = grid;
    for (float& v : drawn.total) v = static_cast<float>(drawnSettlement(v));
    return drawn;
}

int levelsAtOrBelow(const std::vector<double>& levels, double v) {
    return static_cast<int>(std::upper_bound(levels.begin(), levels.end(), v) - levels.begin());
}

std::vector<std::vector<Ring>> bandRings(const SettlementGrid& grid,
                                         const std::vector<double>& levels) {
    const int bands = static_cast<int>(levels.size()) - 1;
    std::vector<std::vector<Ring>> out(static_cast<std::size_t>(std::max(bands, 0)));
    const int n = grid.size;
    if (bands <= 0 || n < 2) return out;
    const PointIds ids(n);

    // The grid's sides counterclockwise, as steps between neighbouring points.
    std::vector<BorderStep> border;
    border.reserve(static_cast<std::size_t>(4 * (n - 1)));
    for (int i = 0; i + 1 < n; ++i) border.push_back({i, 0, i + 1, 0});
    for (int j = 0; j + 1 < n; ++j) border.push_back({n - 1, j, n - 1, j + 1});
    for (int i = n - 1; i > 0; --i) border.push_back({i, n - 1, i - 1, n - 1});
    for (int j = n - 1; j > 0; --j) border.push_back({0, j, 0, j - 1});

    // Level m bounds band m from below and band m - 1 from above; the first
    // and last levels bound nothing (the outer bands take everything beyond).
    std::vector<std::vector<DirectedSegment>> pieces(levels.size());
    for (int m = 1; m < bands; ++m) pieces[m] = levelSegments(grid, ids, levels[m], m);

    for (int k = 0; k < bands; ++k) {
        const bool hasLow = k > 0;
        const bool hasHigh = k + 1 < bands;
        const double low = levels[k];
        const double high = levels[k + 1];
        std::vector<DirectedSegment> edges;
        if (hasLow) edges = pieces[k];
        if (hasHigh)
            for (const DirectedSegment& s : pieces[k + 1])
                edges.push_back({s.to, s.from, s.b, s.a});
        // 0 below the band, 1 in it, 2 above it.
        auto status = [&](double v) {
            return hasLow && v < low ? 0 : hasHigh && v >= high ? 2 : 1;
        };
        for (const BorderStep& s : border) {
            const double vp = grid.at(s.pi, s.pj);
            const double vq = grid.at(s.qi, s.qj);
            struct Stop {
                std::int64_t id;
                PlanPosition at;
                bool low = false;  // the crossing of the band's lower level
            };
            Stop stops[4];
            int count = 0;
            stops[count++] = {ids.corner(s.pi, s.pj), {double(s.pi), double(s.pj)}, false};
            // A side's crossing, named and placed from its index-order ends.
            auto crossing = [&](int m) {
                const bool alongX = s.pj == s.qj;
                const int i = std::min(s.pi, s.qi);
                const int j = std::min(s.pj, s.qj);
                return alongX ? Stop{ids.alongX(i, j, m), crossingAlongX(grid, i, j, levels[m]),
                                     m == k}
                              : Stop{ids.alongY(i, j, m), crossingAlongY(grid, i, j, levels[m]),
                                     m == k};
            };
            const bool crossesLow = hasLow && ((vp >= low) != (vq >= low));
            const bool crossesHigh = hasHigh && ((vp >= high) != (vq >= high));
            // Along a side the value is linear: rising, the lower level comes first.
            if (vp < vq) {
                if (crossesLow) stops[count++] = crossing(k);
                if (crossesHigh) stops[count++] = crossing(k + 1);
            } else {
                if (crossesHigh) stops[count++] = crossing(k + 1);
                if (crossesLow) stops[count++] = crossing(k);
            }
            stops[count++] = {ids.corner(s.qi, s.qj), {double(s.qi), double(s.qj)}, false};
            int state = status(vp);
            for (int p = 0; p + 1 < count; ++p) {
                if (state == 1)
                    edges.push_back({stops[p].id, stops[p + 1].id, stops[p].at, stops[p + 1].at});
                if (p + 2 < count) {
                    // Passing a crossing changes the side of that level.
                    state = stops[p + 1].low ? (state == 0 ? 1 : 0) : (state == 2 ? 1 : 2);
                }
            }
        }
        for (auto& ring : chain(edges, nullptr)) {
            tidy(ring, true);
            if (ring.size() >= 3) out[k].push_back(std::move(ring));
        }
    }
    return out;
}

std::vector<std::vector<Polyline>> contourLines(const SettlementGrid& grid,
                                                const std::vector<double>& levels) {
    std::vector<std::vector<Polyline>> out(levels.size());
    if (grid.size < 2) return out;
    const PointIds ids(grid.size);
    for (std::size_t m = 0; m < levels.size(); ++m) {
        std::vector<bool> closed;
        auto lines = chain(levelSegments(grid, ids, levels[m], static_cast<int>(m)), &closed);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            tidy(lines[k], closed[k]);
            if (closed[k] && lines[k].size() >= 2) lines[k].push_back(lines[k].front());
            if (lines[k].size() >= 2) out[m].push_back(std::move(lines[k]));
        }
    }
    return out;
}

}  // namespace settle::map
