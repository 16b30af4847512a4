#include "map/AdaptiveGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "map/Contours.h"
#include "map/GridFindings.h"
#include "model/Units.h"

namespace settle::map {

namespace {

// How far the settlement inside a cell is taken to depart from the blend of
// its corners: this many times what the curvature measured over the cell's
// parent foretells.
constexpr double kSafety = 2.0;

// The largest settlement and the steepest pairs over the span lie at the
// edges of loaded areas, where the settlement from layer 1 bends sharply or
// jumps: looking for them, a cell reckons with this many times its departure.
constexpr double kFindingsMargin = 4.0;

// The pairs over the span whose blended settlements come within this
// fraction of the largest distortion between computed points are computed.
constexpr double kNearLargest = 0.01;

// A cell at most this many spacings wide each way, its corners in different
// bands but no level near the highest or lowest corner, is not split: the
// contour through it is followed cell by cell (see wantContourCells), from
// where the blend puts it to where the computed points say it is.
constexpr int kFollowedWidth = 8;

// The first cells: at least this many along each side and at most twice as
// many, each computed at its corners and midpoints.
constexpr int kCoarseCells = 8;

// A rectangle of grid points, [i0, i1] x [j0, j1], its corners computed.
struct Cell {
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    // The largest departure of the settlement inside from the blend of the
    // corners that is reckoned with.
    double error = 0.0;
    bool split = false;  // to be split whatever its corners say
};

// The plan box of a loaded area and its smaller side (a circle's diameter).
struct AreaBox {
    double xMin, xMax, yMin, yMax;
    double smallest;
};

enum PointState : std::uint8_t { Open = 0, Wanted = 1, Computed = 2 };

class Refinement {
  public:
    Refinement(const Problem& problem, const PlanBox& extent, int size, double span, int threads,
               const ProgressReport& progress)
        : problem_(problem),
          n_(size),
          span_(span),
          threads_(threads),
          progress_(progress),
          state_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), Open) {
        grid_.extent = extent;
        grid_.size = size;
        grid_.total.assign(state_.size(), 0.0f);
        for (int a = 0; a < problem.totalAreaCount(); ++a)
            areas_.push_back(boxOf(problem.areas[a]));
    }

    SettlementGrid run() {
        // The coarse cells, split once whatever they hold: their corners and
        // midpoints are the first points computed.
        int stride = 1;
        while (stride * 2 * kCoarseCells <= n_ - 1) stride *= 2;
        std::vector<int> lines;
        for (int k = 0; k < n_ - 1; k += stride) lines.push_back(k);
        lines.push_back(n_ - 1);
        for (int j : lines)
            for (int i : lines) want(i, j);
        computeWanted();
        for (std::size_t b = 0; b + 1 < lines.size(); ++b)
            for (std::size_t a = 0; a + 1 < lines.size(); ++a)
                open_.push_back({lines[a], lines[a + 1], lines[b], lines[b + 1], 0.0, true});

        for (;;) {
            decideOpenCells();
            // The levels follow the smallest and largest settlement found;
            // a cell settled under earlier ones is looked at again.
            if (reopenDoubtfulCells()) continue;
            blend();
            if (wantContourCells()) {
                computeWanted();
                continue;
            }
            if (reopenForDistortion()) {
                computeWanted();
                continue;
            }
            break;
        }
        if (progress_) progress_(static_cast<int>(state_.size()), static_cast<int>(state_.size()));
        grid_.computedPoints = computedCount_;
        return std::move(grid_);
    }

  private:
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(n_) +
               static_cast<std::size_t>(i);
    }
    int column(std::size_t k) const { return static_cast<int>(k % static_cast<std::size_t>(n_)); }
    int row(std::size_t k) const { return static_cast<int>(k / static_cast<std::size_t>(n_)); }
    double value(int i, int j) const { return grid_.total[index(i, j)]; }
    bool computed(int i, int j) const { return state_[index(i, j)] == Computed; }

    static AreaBox boxOf(const LoadedArea& a) {
        const PlanBox box = planBox(a);
        return {box.xMin, box.xMax, box.yMin, box.yMax, smallerPlanSide(a)};
    }

    void want(int i, int j) {
        std::uint8_t& s = state_[index(i, j)];
        if (s != Open) return;
        s = Wanted;
        wanted_.push_back(index(i, j));
    }

    int bandClass(double v) const {
        return static_cast<int>(std::upper_bound(levels_.begin(), levels_.end(), v) -
                                levels_.begin());
    }

    void report(int doneNow) {
        if (!progress_) return;
        const long long total = static_cast<long long>(state_.size());
        long long done = static_cast<long long>(computedCount_) + doneNow + settledInside_;
        done = std::clamp(done, static_cast<long long>(reported_), total - 1);
        reported_ = static_cast<int>(done);
        progress_(reported_, static_cast<int>(total));
    }

    // Computes the wanted points in one go, in the order of the grid, and
    // moves the levels to the smallest and largest settlement so far.
    void computeWanted() {
        if (wanted_.empty()) return;
        std::sort(wanted_.begin(), wanted_.end());
        std::vector<PlanPosition> locations;
        locations.reserve(wanted_.size());
        for (std::size_t k : wanted_) {
            const int i = column(k), j = row(k);
            locations.push_back({grid_.x(i), grid_.y(j)});
        }
        ProgressReport batchProgress;
        if (progress_) batchProgress = [this](int done, int) { report(done); };
        const std::vector<float> totals =
            computeSettlementsAt(problem_, locations, threads_, batchProgress);
        for (std::size_t k = 0; k < wanted_.size(); ++k) {
            const float v = totals[k];
            grid_.total[wanted_[k]] = v;
            state_[wanted_[k]] = Computed;
            if (computedCount_ == 0 || v < lowest_) lowest_ = v;
            if (computedCount_ == 0 || v > highest_) highest_ = v;
            ++computedCount_;
        }
        wanted_.clear();
        levels_ = chooseContourLevels(lowest_, highest_, kContourBands).levels;
    }

    bool overSmallArea(const Cell& c) const {
        const double x0 = grid_.x(c.i0), x1 = grid_.x(c.i1);
        const double y0 = grid_.y(c.j0), y1 = grid_.y(c.j1);
        const double side = std::max(x1 - x0, y1 - y0);
        for (const AreaBox& a : areas_)
            if (side > a.smallest / 2.0 && x0 <= a.xMax && a.xMin <= x1 && y0 <= a.yMax &&
                a.yMin <= y1)
                return true;
        return false;
    }

    // Whether a blend over the cell could put a point in another band than
    // its settlement's without the contour being followed, hide the largest
    // settlement, or hide a smallest one that moves the levels.
    bool doubtful(const Cell& c) const {
        const double corners[4] = {value(c.i0, c.j0), value(c.i1, c.j0), value(c.i1, c.j1),
                                   value(c.i0, c.j1)};
        const double lo = std::min({corners[0], corners[1], corners[2], corners[3]});
        const double hi = std::max({corners[0], corners[1], corners[2], corners[3]});
        const double findings = kFindingsMargin * c.error;
        if (!(hi + findings < highest_)) return true;
        // The smallest settlement only places the levels: a cell that may
        // hold a smaller one is looked into only if that would move them.
        if (!(lo - findings > lowest_) &&
            chooseContourLevels(lo - findings, highest_, kContourBands).levels != levels_)
            return true;
        const int low = bandClass(lo - c.error), high = bandClass(hi + c.error);
        if (bandClass(lo) != bandClass(hi)) {
            const bool followed = c.i1 - c.i0 <= kFollowedWidth && c.j1 - c.j0 <= kFollowedWidth;
            return !(followed && low == bandClass(lo) && high == bandClass(hi));
        }
        return low != high;
    }

    static int inside(const Cell& c) { return (c.i1 - c.i0 - 1) * (c.j1 - c.j0 - 1); }

    // Splits or settles every open cell, then the cells split from them, until
    // none is open.
    void decideOpenCells() {
        while (!open_.empty()) {
            std::vector<Cell> splitting;
            for (const Cell& c : open_) {
                // A cell one spacing wide each way is nothing but its corners.
                if (c.i1 - c.i0 <= 1 && c.j1 - c.j0 <= 1) continue;
                if (c.split || overSmallArea(c) || doubtful(c)) {
                    splitting.push_back(c);
                    for (int j : {c.j0, (c.j0 + c.j1) / 2, c.j1})
                        for (int i : {c.i0, (c.i0 + c.i1) / 2, c.i1}) want(i, j);
                } else {
                    settled_.push_back(c);
                    settledInside_ += inside(c);
                }
            }
            open_.clear();
            computeWanted();
            for (const Cell& c : splitting) splitInto(c);
        }
    }

    // The four (or two) parts of a split cell. The middle points' departure
    // from the straight line between the ends measures the curvature; a part
    // of width w departs from its own blend by about d w^2 / (4 a b), d being
    // the departure over halves a and b.
    void splitInto(const Cell& c) {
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
                const double line = value(xs[0], ys[b]) * (1.0 - t) + value(xs[2], ys[b]) * t;
                dx = std::max(dx, std::abs(value(xs[1], ys[b]) - line));
            }
        if (ny == 3)
            for (int a = 0; a < nx; ++a) {
                const double t = double(ys[1] - ys[0]) / (ys[2] - ys[0]);
                const double line = value(xs[a], ys[0]) * (1.0 - t) + value(xs[a], ys[2]) * t;
                dy = std::max(dy, std::abs(value(xs[a], ys[1]) - line));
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
                // A part never reckons with less than a quarter of its
                // parent's departure, in case the middle points missed it.
                k.error = std::max(kSafety * (ex + ey), c.error / 4.0);
                open_.push_back(k);
            }
    }

    bool reopenDoubtfulCells() {
        std::vector<Cell> kept;
        kept.reserve(settled_.size());
        for (const Cell& c : settled_)
            if (doubtful(c)) {
                open_.push_back(c);
                settledInside_ -= inside(c);
            } else {
                kept.push_back(c);
            }
        settled_.swap(kept);
        return !open_.empty();
    }

    // The points not computed, blended from the corners of a settled cell
    // they belong to.
    void blend() {
        owner_.assign(state_.size(), -1);
        for (std::size_t k = 0; k < settled_.size(); ++k) {
            const Cell& c = settled_[k];
            const double f00 = value(c.i0, c.j0), f10 = value(c.i1, c.j0);
            const double f01 = value(c.i0, c.j1), f11 = value(c.i1, c.j1);
            const double lo = std::min({f00, f10, f01, f11});
            const double hi = std::max({f00, f10, f01, f11});
            for (int j = c.j0; j <= c.j1; ++j) {
                const double ty = double(j - c.j0) / (c.j1 - c.j0);
                for (int i = c.i0; i <= c.i1; ++i) {
                    if (computed(i, j)) continue;
                    const double tx = double(i - c.i0) / (c.i1 - c.i0);
                    const double v = (f00 * (1.0 - tx) + f10 * tx) * (1.0 - ty) +
                                     (f01 * (1.0 - tx) + f11 * tx) * ty;
                    grid_.total[index(i, j)] = static_cast<float>(std::clamp(v, lo, hi));
                    owner_[index(i, j)] = static_cast<int>(k);
                }
            }
        }
    }

    // Every cell of one spacing that a contour level crosses is traced from
    // its corners' settlements: those are computed. Run until nothing more
    // is wanted, this follows a contour from where the blend of a cell puts
    // it to where the computed points have it.
    //
    // Beside a crossed cell whose corners are computed, a blended point
    // nearer a crossing level than half the change across the cell is
    // computed too:
    // the settlement steps at the edges of the spread rectangles of spread
    // areas, a step no curvature foretells, and a point just past such a
    // step can lie across the level from the blend of its cell.
    bool wantContourCells() {
        std::vector<int> band(state_.size());
        for (std::size_t k = 0; k < state_.size(); ++k) band[k] = bandClass(grid_.total[k]);
        for (int j = 0; j + 1 < n_; ++j)
            for (int i = 0; i + 1 < n_; ++i) {
                const int b = band[index(i, j)];
                if (band[index(i + 1, j)] == b && band[index(i, j + 1)] == b &&
                    band[index(i + 1, j + 1)] == b)
                    continue;
                want(i, j);
                want(i + 1, j);
                want(i, j + 1);
                want(i + 1, j + 1);
                if (computed(i, j) && computed(i + 1, j) && computed(i, j + 1) &&
                    computed(i + 1, j + 1))
                    wantBesideCrossedCell(i, j);
            }
        return !wanted_.empty();
    }

    // The blended points beside the crossed cell at (i, j), across one of its
    // sides, that lie nearer a level crossing it than half the spread of its
    // corners.
    void wantBesideCrossedCell(int i, int j) {
        const double corners[4] = {value(i, j), value(i + 1, j), value(i, j + 1),
                                   value(i + 1, j + 1)};
        const double lo = std::min({corners[0], corners[1], corners[2], corners[3]});
        const double hi = std::max({corners[0], corners[1], corners[2], corners[3]});
        const double reach = (hi - lo) / 2.0;
        const auto first = std::upper_bound(levels_.begin(), levels_.end(), lo);
        const auto last = std::upper_bound(levels_.begin(), levels_.end(), hi);
        const int ring[8][2] = {{i - 1, j}, {i - 1, j + 1}, {i + 2, j}, {i + 2, j + 1},
                                {i, j - 1}, {i + 1, j - 1}, {i, j + 2}, {i + 1, j + 2}};
        for (const auto& [a, b] : ring) {
            if (a < 0 || b < 0 || a >= n_ || b >= n_) continue;
            if (state_[index(a, b)] != Open) continue;
            const double v = value(a, b);
            for (auto level = first; level != last; ++level)
                if (std::abs(v - *level) < reach) {
                    want(a, b);
                    break;
                }
        }
    }

    // The largest distortion over the span must come from two computed
    // points: every pair with a blended point that could reach the largest
    // found between computed ones splits the cells of its blended points, and
    // one that comes near it has its blended points computed.
    bool reopenForDistortion() {
        const std::vector<SpanOffset> offsets = spanOffsets(grid_.extent, n_, span_);
        if (offsets.empty()) return false;
        const double factor = unitsOfCode(problem_.control.unitSystem).settlementPerLength;
        // The departure a point's settlement is reckoned with: none where
        // computed, its cell's where blended.
        std::vector<double> doubt(state_.size(), 0.0);
        for (std::size_t k = 0; k < state_.size(); ++k)
            if (owner_[k] >= 0)
                doubt[k] = kFindingsMargin * settled_[static_cast<std::size_t>(owner_[k])].error;
        // The largest between computed points, from the computed points.
        double best = 0.0;
        for (std::size_t p = 0; p < state_.size(); ++p) {
            if (state_[p] != Computed) continue;
            const int i = column(p), j = row(p);
            for (const SpanOffset& o : offsets) {
                const int a = i + o.di, b = j + o.dj;
                if (a < 0 || b < 0 || a >= n_ || b >= n_ || !computed(a, b)) continue;
                const double scale = 1.0 / (factor * o.distance);
                best = std::max(best, std::abs(value(a, b) - value(i, j)) * scale);
            }
        }
        std::vector<std::uint8_t> reopen(settled_.size(), 0);
        bool any = false;
        for (const SpanOffset& o : offsets) {
            const double scale = 1.0 / (factor * o.distance);
            for (int j = std::max(0, -o.dj); j < std::min(n_, n_ - o.dj); ++j)
                for (int i = std::max(0, -o.di); i < std::min(n_, n_ - o.di); ++i) {
                    const std::size_t p = index(i, j), q = index(i + o.di, j + o.dj);
                    const double blended =
                        std::abs(double(grid_.total[q]) - double(grid_.total[p]));
                    // A blended pair near the largest is computed point by
                    // point: the steps of spread areas and the sharp bends at
                    // the edges of loaded areas can put its settlements further
                    // from the blend than the cells foretell. One that can
                    // reach it with its doubts has its cells split.
                    const bool near = blended * scale >= best * (1.0 - kNearLargest);
                    if (!near && (blended + doubt[p] + doubt[q]) * scale < best) continue;
                    if (owner_[p] < 0 && owner_[q] < 0) continue;
                    for (std::size_t k : {p, q}) {
                        if (owner_[k] < 0) continue;
                        if (near)
                            want(column(k), row(k));
                        else
                            reopen[static_cast<std::size_t>(owner_[k])] = 1;
                    }
                    any = true;
                }
        }
        if (!any) return false;
        std::vector<Cell> kept;
        for (std::size_t k = 0; k < settled_.size(); ++k)
            if (reopen[k]) {
                Cell c = settled_[k];
                c.split = true;
                open_.push_back(c);
                settledInside_ -= inside(c);
            } else {
                kept.push_back(settled_[k]);
            }
        settled_.swap(kept);
        return true;
    }

    const Problem& problem_;
    int n_;
    double span_;
    int threads_;
    ProgressReport progress_;
    SettlementGrid grid_;
    std::vector<std::uint8_t> state_;
    std::vector<std::size_t> wanted_;
    std::vector<int> owner_;  // the settled cell a blended point was blended in
    std::vector<Cell> open_;
    std::vector<Cell> settled_;
    std::vector<AreaBox> areas_;
    std::vector<double> levels_;
    float lowest_ = 0.0f;
    float highest_ = 0.0f;
    int computedCount_ = 0;
    long long settledInside_ = 0;
    int reported_ = 0;
};

}  // namespace

SettlementGrid computeAdaptiveSettlementGrid(const Problem& problem, const PlanBox& extent,
                                             int size, double span, int threads,
                                             const ProgressReport& progress) {
    return Refinement(problem, extent, size, span, threads, progress).run();
}

}  // namespace settle::map
