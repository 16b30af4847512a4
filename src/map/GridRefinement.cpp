#include "map/GridRefinement.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "map/Contours.h"
#include "map/GridFindings.h"

namespace settle::map {

namespace {

// Tells the progress: the points computed, those computing and those
// inside settled cells, never going back nor reaching the end before it.
void report(RefinementState& s, const RefinementSetting& setting, int doneNow) {
    if (!setting.progress) return;
    const long long total = static_cast<long long>(s.points.size());
    long long done = static_cast<long long>(s.computedCount) + doneNow + s.settledInside;
    done = std::clamp(done, static_cast<long long>(s.reported), total - 1);
    s.reported = static_cast<int>(done);
    setting.progress(s.reported, static_cast<int>(total));
}

long long inside(const Cell& c) {
    return static_cast<long long>(c.i1 - c.i0 - 1) * (c.j1 - c.j0 - 1);
}

void settle(RefinementState& s, const Cell& c) {
    s.settled.push_back(c);
    s.settledInside += inside(c);
}

void reopen(RefinementState& s, const Cell& c) {
    s.open.push_back(c);
    s.settledInside -= inside(c);
}

// The blended points beside the crossed cell at (i, j), across one of its
// sides, that lie nearer a level crossing it than half the spread of its
// corners.
void wantBesideCrossedCell(RefinementState& s, int i, int j) {
    const int n = s.size();
    const double corners[4] = {drawnSettlement(s.value(i, j)), drawnSettlement(s.value(i + 1, j)),
                               drawnSettlement(s.value(i, j + 1)),
                               drawnSettlement(s.value(i + 1, j + 1))};
    const double lo = std::min({corners[0], corners[1], corners[2], corners[3]});
    const double hi = std::max({corners[0], corners[1], corners[2], corners[3]});
    const double reach = (hi - lo) / 2.0;
    const auto first = std::upper_bound(s.levels.begin(), s.levels.end(), lo);
    const auto last = std::upper_bound(s.levels.begin(), s.levels.end(), hi);
    const int ring[8][2] = {{i - 1, j}, {i - 1, j + 1}, {i + 2, j}, {i + 2, j + 1},
                            {i, j - 1}, {i + 1, j - 1}, {i, j + 2}, {i + 1, j + 2}};
    for (const auto& [a, b] : ring) {
        if (a < 0 || b < 0 || a >= n || b >= n) continue;
        if (s.points[s.index(a, b)] != PointState::Open) continue;
        const double v = drawnSettlement(s.value(a, b));
        for (auto level = first; level != last; ++level)
            if (std::abs(v - *level) < reach) {
                want(s, a, b);
                break;
            }
    }
}

// The largest distortion over the span between two computed points.
double largestBetweenComputed(const RefinementState& s, const std::vector<SpanOffset>& offsets,
                              double settlementFactor) {
    const int n = s.size();
    double best = 0.0;
    for (std::size_t p = 0; p < s.points.size(); ++p) {
        if (s.points[p] != PointState::Computed) continue;
        const int i = s.column(p), j = s.row(p);
        for (const SpanOffset& o : offsets) {
            const int a = i + o.di, b = j + o.dj;
            if (a < 0 || b < 0 || a >= n || b >= n || !s.computed(a, b)) continue;
            const double scale = 1.0 / (settlementFactor * o.distance);
            best = std::max(best, std::abs(s.value(a, b) - s.value(i, j)) * scale);
        }
    }
    return best;
}

}  // namespace

std::vector<AreaBox> areaBoxesOf(const Problem& problem) {
    std::vector<AreaBox> boxes;
    for (int a = 0; a < problem.totalAreaCount(); ++a)
        boxes.push_back({planBox(problem.areas[a]), smallerPlanSide(problem.areas[a])});
    return boxes;
}

RefinementState startRefinement(const PlanBox& extent, int size, const LevelChoice& levelChoice) {
    RefinementState s;
    s.levelChoice = levelChoice;
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    s.grid.extent = extent;
    s.grid.size = size;
    s.grid.total.assign(count, 0.0f);
    s.points.assign(count, PointState::Open);
    return s;
}

void want(RefinementState& s, int i, int j) {
    PointState& p = s.points[s.index(i, j)];
    if (p != PointState::Open) return;
    p = PointState::Wanted;
    s.wanted.push_back(s.index(i, j));
}

void computeWanted(RefinementState& s, const RefinementSetting& setting) {
    if (s.wanted.empty()) return;
    std::sort(s.wanted.begin(), s.wanted.end());
    std::vector<PlanPosition> locations;
    locations.reserve(s.wanted.size());
    for (std::size_t k : s.wanted) locations.push_back({s.grid.x(s.column(k)), s.grid.y(s.row(k))});
    ProgressReport batchProgress;
    if (setting.progress) batchProgress = [&](int done, int) { report(s, setting, done); };
    const std::vector<float> totals = setting.settlements(locations, batchProgress);
    for (std::size_t k = 0; k < s.wanted.size(); ++k) {
        const float v = totals[k];
        s.grid.total[s.wanted[k]] = v;
        s.points[s.wanted[k]] = PointState::Computed;
        if (s.computedCount == 0 || v < s.lowest) s.lowest = v;
        if (s.computedCount == 0 || v > s.highest) s.highest = v;
        ++s.computedCount;
    }
    s.wanted.clear();
    s.levels = drawnLevels(s.levelChoice, s.lowest, s.highest).levels;
}

void openCoarseCells(RefinementState& s, const RefinementSetting& setting) {
    const int n = s.size();
    int stride = 1;
    while (stride * 2 * kCoarseCells <= n - 1) stride *= 2;
    std::vector<int> lines;
    for (int k = 0; k < n - 1; k += stride) lines.push_back(k);
    lines.push_back(n - 1);
    for (int j : lines)
        for (int i : lines) want(s, i, j);
    computeWanted(s, setting);
    for (std::size_t b = 0; b + 1 < lines.size(); ++b)
        for (std::size_t a = 0; a + 1 < lines.size(); ++a)
            s.open.push_back({lines[a], lines[a + 1], lines[b], lines[b + 1], 0.0, true});
}

bool overSmallArea(const RefinementState& s, const RefinementSetting& setting, const Cell& c) {
    const double x0 = s.grid.x(c.i0), x1 = s.grid.x(c.i1);
    const double y0 = s.grid.y(c.j0), y1 = s.grid.y(c.j1);
    const double side = std::max(x1 - x0, y1 - y0);
    for (const AreaBox& a : setting.areas)
        if (side > a.smallest / 2.0 && x0 <= a.box.xMax && a.box.xMin <= x1 && y0 <= a.box.yMax &&
            a.box.yMin <= y1)
            return true;
    return false;
}

bool isDoubtful(const RefinementState& s, const Cell& c) {
    const double corners[4] = {
        drawnSettlement(s.value(c.i0, c.j0)), drawnSettlement(s.value(c.i1, c.j0)),
        drawnSettlement(s.value(c.i1, c.j1)), drawnSettlement(s.value(c.i0, c.j1))};
    const double lo = std::min({corners[0], corners[1], corners[2], corners[3]});
    const double hi = std::max({corners[0], corners[1], corners[2], corners[3]});
    const double findings = kFindingsMargin * c.error;
    if (!(hi + findings < s.highest)) return true;
    // The smallest settlement only places the levels: a cell that may hold a
    // smaller one is looked into only if that would move them.
    if (!(lo - findings > s.lowest)) {
        const std::optional<ContourLevels> lower =
            chosenLevels(s.levelChoice, lo - findings, s.highest);
        if (!lower || lower->levels != s.levels) return true;
    }
    const int low = levelsAtOrBelow(s.levels, lo - c.error),
              high = levelsAtOrBelow(s.levels, hi + c.error);
    if (levelsAtOrBelow(s.levels, lo) != levelsAtOrBelow(s.levels, hi)) {
        const bool followed = c.i1 - c.i0 <= kFollowedWidth && c.j1 - c.j0 <= kFollowedWidth;
        return !(followed && low == levelsAtOrBelow(s.levels, lo) &&
                 high == levelsAtOrBelow(s.levels, hi));
    }
    return low != high;
}

// The middle points' departure from the straight line between the ends
// measures the curvature; a part of width w departs from its own blend by
// about d w^2 / (4 a b), d being the departure over halves a and b.
void splitCell(RefinementState& s, const Cell& c) {
    auto cuts = [](int low, int high, int(&at)[3]) {
        int count = 0;
        at[count++] = low;
        if (high - low >= 2) at[count++] = low + (high - low) / 2;
        at[count++] = high;
        return count;
    };
    int xs[3], ys[3];
    const int nx = cuts(c.i0, c.i1, xs);
    const int ny = cuts(c.j0, c.j1, ys);
    double dx = 0.0, dy = 0.0;
    if (nx == 3)
        for (int b = 0; b < ny; ++b) {
            const double t = double(xs[1] - xs[0]) / (xs[2] - xs[0]);
            const double line = s.value(xs[0], ys[b]) * (1.0 - t) + s.value(xs[2], ys[b]) * t;
            dx = std::max(dx, std::abs(s.value(xs[1], ys[b]) - line));
        }
    if (ny == 3)
        for (int a = 0; a < nx; ++a) {
            const double t = double(ys[1] - ys[0]) / (ys[2] - ys[0]);
            const double line = s.value(xs[a], ys[0]) * (1.0 - t) + s.value(xs[a], ys[2]) * t;
            dy = std::max(dy, std::abs(s.value(xs[a], ys[1]) - line));
        }
    auto part = [](double d, const int(&at)[3], int low, int high) {
        const int w = high - low;
        if (w < 2) return 0.0;  // points only on its corners' lines: exact that way
        return d * w * w / (4.0 * (at[1] - at[0]) * (at[2] - at[1]));
    };
    for (int b = 0; b + 1 < ny; ++b)
        for (int a = 0; a + 1 < nx; ++a) {
            Cell k{xs[a], xs[a + 1], ys[b], ys[b + 1]};
            const double ex = nx == 3 ? part(dx, xs, k.i0, k.i1) : 0.0;
            const double ey = ny == 3 ? part(dy, ys, k.j0, k.j1) : 0.0;
            // A part never reckons with less than a quarter of its parent's
            // departure, in case the middle points missed it.
            k.error = std::max(kSafety * (ex + ey), c.error / 4.0);
            s.open.push_back(k);
        }
}

void decideOpenCells(RefinementState& s, const RefinementSetting& setting) {
    while (!s.open.empty()) {
        std::vector<Cell> splitting;
        for (const Cell& c : s.open) {
            // A cell one spacing wide each way is nothing but its corners.
            if (c.i1 - c.i0 <= 1 && c.j1 - c.j0 <= 1) continue;
            if (c.split || overSmallArea(s, setting, c) || isDoubtful(s, c)) {
                splitting.push_back(c);
                for (int j : {c.j0, (c.j0 + c.j1) / 2, c.j1})
                    for (int i : {c.i0, (c.i0 + c.i1) / 2, c.i1}) want(s, i, j);
            } else {
                settle(s, c);
            }
        }
        s.open.clear();
        computeWanted(s, setting);
        for (const Cell& c : splitting) splitCell(s, c);
    }
}

bool reopenDoubtfulCells(RefinementState& s) {
    std::vector<Cell> kept;
    kept.reserve(s.settled.size());
    for (const Cell& c : s.settled)
        if (isDoubtful(s, c))
            reopen(s, c);
        else
            kept.push_back(c);
    s.settled.swap(kept);
    return !s.open.empty();
}

void blendSettledCells(RefinementState& s) {
    s.owner.assign(s.points.size(), -1);
    for (std::size_t k = 0; k < s.settled.size(); ++k) {
        const Cell& c = s.settled[k];
        const double f00 = s.value(c.i0, c.j0), f10 = s.value(c.i1, c.j0);
        const double f01 = s.value(c.i0, c.j1), f11 = s.value(c.i1, c.j1);
        const double lo = std::min({f00, f10, f01, f11});
        const double hi = std::max({f00, f10, f01, f11});
        for (int j = c.j0; j <= c.j1; ++j) {
            const double ty = double(j - c.j0) / (c.j1 - c.j0);
            for (int i = c.i0; i <= c.i1; ++i) {
                if (s.computed(i, j)) continue;
                const double tx = double(i - c.i0) / (c.i1 - c.i0);
                const double v =
                    (f00 * (1.0 - tx) + f10 * tx) * (1.0 - ty) + (f01 * (1.0 - tx) + f11 * tx) * ty;
                s.grid.total[s.index(i, j)] = static_cast<float>(std::clamp(v, lo, hi));
                s.owner[s.index(i, j)] = static_cast<int>(k);
            }
        }
    }
}

// Run until nothing more is wanted, this follows a contour from where the
// blend of a cell puts it to where the computed points have it. The points
// beside a crossed cell are wanted because the settlement steps at the edges
// of the spread rectangles of spread areas, a step no curvature foretells,
// and a point just past such a step can lie across the level from the blend
// of its cell.
bool wantContourCells(RefinementState& s) {
    const int n = s.size();
    std::vector<int> place(s.points.size());
    for (std::size_t k = 0; k < s.points.size(); ++k)
        place[k] = levelsAtOrBelow(s.levels, drawnSettlement(s.grid.total[k]));
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int b = place[s.index(i, j)];
            if (place[s.index(i + 1, j)] == b && place[s.index(i, j + 1)] == b &&
                place[s.index(i + 1, j + 1)] == b)
                continue;
            want(s, i, j);
            want(s, i + 1, j);
            want(s, i, j + 1);
            want(s, i + 1, j + 1);
            if (s.computed(i, j) && s.computed(i + 1, j) && s.computed(i, j + 1) &&
                s.computed(i + 1, j + 1))
                wantBesideCrossedCell(s, i, j);
        }
    return !s.wanted.empty();
}

bool reopenForDistortion(RefinementState& s, const RefinementSetting& setting) {
    const std::vector<SpanOffset> offsets = spanOffsets(s.grid.extent, s.size(), setting.span);
    if (offsets.empty()) return false;
    // The departure a point's settlement is reckoned with: none where
    // computed, its cell's where blended.
    std::vector<double> doubt(s.points.size(), 0.0);
    for (std::size_t k = 0; k < s.points.size(); ++k)
        if (s.owner[k] >= 0)
            doubt[k] = kFindingsMargin * s.settled[static_cast<std::size_t>(s.owner[k])].error;
    const double best = largestBetweenComputed(s, offsets, setting.settlementFactor);
    std::vector<std::uint8_t> reopening(s.settled.size(), 0);
    bool any = false;
    // Nothing below changes the settlements, the owners or the doubts.
    const float* total = s.grid.total.data();
    const int* owner = s.owner.data();
    const double* doubts = doubt.data();
    const std::size_t n = static_cast<std::size_t>(s.size());
    const double nearLargest = best * (1.0 - kNearLargest);
    forEachSpanPair(s.size(), offsets, setting.settlementFactor,
                    [&](int i, int j, const SpanOffset& o, double scale) {
                        const std::size_t p = static_cast<std::size_t>(j) * n + i;
                        const std::size_t q = static_cast<std::size_t>(j + o.dj) * n + (i + o.di);
                        const double blended = std::abs(double(total[q]) - double(total[p]));
                        // A blended pair near the largest is computed point
                        // by point: the steps of spread areas and the sharp
                        // bends at the edges of loaded areas can put its
                        // settlements further from the blend than the cells
                        // foretell. One that can reach it with its doubts
                        // has its cells split.
                        const bool near = blended * scale >= nearLargest;
                        if (!near && (blended + doubts[p] + doubts[q]) * scale < best) return;
                        if (owner[p] < 0 && owner[q] < 0) return;
                        for (std::size_t k : {p, q}) {
                            if (owner[k] < 0) continue;
                            if (near)
                                want(s, s.column(k), s.row(k));
                            else
                                reopening[static_cast<std::size_t>(owner[k])] = 1;
                        }
                        any = true;
                    });
    if (!any) return false;
    std::vector<Cell> kept;
    for (std::size_t k = 0; k < s.settled.size(); ++k)
        if (reopening[k]) {
            Cell c = s.settled[k];
            c.split = true;
            reopen(s, c);
        } else {
            kept.push_back(s.settled[k]);
        }
    s.settled.swap(kept);
    return true;
}

}  // namespace settle::map
