#include "map/PlanLabels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "map/LoadSchedule.h"
#include "map/PlanOutlines.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// An area's ID inside its outline: at its centre, else moved up or down by
// one or two lines, else left or right; it keeps this far inside.
constexpr std::array<std::pair<double, double>, 7> kInsideMoves = {
    {{0.0, 0.0}, {0.0, -3.5}, {0.0, 3.5}, {0.0, -7.0}, {0.0, 7.0}, {-8.0, 0.0}, {8.0, 0.0}}};
constexpr double kInsideMargin = 0.5;
// Else just outside the outline's bounds: above or below by this gap, right
// or left by that one.
constexpr double kOutsideAboveBelow = 0.8;
constexpr double kOutsideBeside = 1.0;

// An area ID's leader starts at the area's centre or at one of a grid of
// places across the area's bounds, in these parts of its half width and
// half height from the centre.
constexpr std::array<double, 7> kLeaderStartParts = {0.0, -0.3, 0.3, -0.6, 0.6, -0.85, 0.85};

// Contour labels: tried every 2 mm along a line, on lines at least three
// labels long, one per 100 mm of line and 60 mm apart at the least; clear of
// other labels by 0.4 mm and of other lines by 0.3 mm.
constexpr double kContourLabelStep = 2.0;
constexpr double kLinePerLabel = 100.0;
constexpr double kContourLabelsApart = 60.0;
constexpr double kContourLabelGap = 0.4;
constexpr double kOtherLineGap = 0.3;
// A level no line of which holds its value gets it on a leader from its
// longest line, if that is at least this long: places this far out, in
// these steps and directions.
constexpr double kLeaderContourLeastLine = 2.0;
constexpr double kLeaderContourNearest = 3.0;
constexpr double kLeaderContourFarthest = 30.0;
constexpr double kLeaderContourStep = 1.5;
constexpr int kLeaderContourDirections = 32;

void leader(std::ostream& out, const Segment& s) {
    line(out, s.x1, s.y1, s.x2, s.y2, kInk, 0.15, "class=\"leader\"");
}

// The unit vector from (fromX, fromY) to (x, y); none when they coincide.
std::pair<double, double> away(double x, double y, double fromX, double fromY) {
    const double d = std::hypot(x - fromX, y - fromY);
    if (d < 1e-9) return {0.0, 0.0};
    return {(x - fromX) / d, (y - fromY) / d};
}

// The moves are for lettering of kLabel, and grow with it.
std::optional<Placement> placeInside(const AreaOnSheet& s, const LabelBoard& board,
                                     const std::string& label, double size) {
    const double perLabel = size / kLabel;
    for (const auto& [mx, my] : kInsideMoves) {
        const double dx = mx * perLabel, dy = my * perLabel;
        const double baseline = centredBaseline(s.cy + dy, size);
        const Box b = textBox(s.cx + dx, baseline, label, size, true, Anchor::Middle);
        if (s.containsBox(b.grown(kInsideMargin)) && board.isFree(b))
            return Placement{s.cx + dx, baseline, Anchor::Middle, b, false, {}};
    }
    return std::nullopt;
}

// Just outside the outline: above, below, right, left.
std::optional<Placement> placeOutside(const AreaOnSheet& s, const LabelBoard& board,
                                      const std::string& label, double size) {
    const Box& o = s.bounds;
    const std::array<std::tuple<double, double, Anchor>, 4> beside = {{
        {s.cx, o.top - kOutsideAboveBelow - kDescent * size, Anchor::Middle},
        {s.cx, o.bottom + kOutsideAboveBelow + kAscent * size, Anchor::Middle},
        {o.right + kOutsideBeside, centredBaseline(s.cy, size), Anchor::Start},
        {o.left - kOutsideBeside, centredBaseline(s.cy, size), Anchor::End},
    }};
    for (const auto& [x, baseline, anchor] : beside) {
        const Box b = textBox(x, baseline, label, size, true, anchor);
        if (board.isFree(b)) return Placement{x, baseline, anchor, b, false, {}};
    }
    return std::nullopt;
}

// Point labels are placed up to this many times, each try placing first
// the labels every try before it left out.
constexpr int kPointLabelTries = 6;

// The labels of the points in turn: those marked `first` at the first free
// place close beside or the best farther out, then the others close beside,
// then farther out; in each round the label with the fewest free places
// first.
std::vector<std::optional<Placement>> placeInTurn(LabelBoard& board,
                                                  const std::vector<LabelTarget>& targets,
                                                  const std::vector<std::string>& texts,
                                                  double size, const std::vector<bool>& first) {
    const std::size_t n = targets.size();
    std::vector<std::optional<Placement>> placed(n);
    enum class Round { First, Close, Farther };
    for (const Round round : {Round::First, Round::Close, Round::Farther})
        for (;;) {
            std::size_t hardest = n;
            int fewest = 0;
            std::optional<Placement> place;
            for (std::size_t p = 0; p < n; ++p) {
                if (placed[p] || (round == Round::First && !first[p])) continue;
                const LabelChoices c =
                    labelChoices(board, targets[p], texts[p], size, false, round != Round::Close);
                const int count = round == Round::First   ? c.closeCount + c.farCount
                                  : round == Round::Close ? c.closeCount
                                                          : c.farCount;
                if (count == 0 || (hardest < n && count >= fewest)) continue;
                hardest = p;
                fewest = count;
                place = round == Round::Farther ? c.far : c.close ? c.close : c.far;
            }
            if (hardest == n) break;
            takePlacement(board, *place);
            placed[hardest] = place;
        }
    return placed;
}

// Point labels keep, where they can, this far from the areas' centres.
constexpr double kSpareCentre = 0.5;

// Area IDs are placed up to this many times, each try placing first the
// IDs the try before it left out.
constexpr int kAreaLabelTries = 4;

// An area's ID inside its outline, else just outside it, else farther out
// with the shortest leader from the area's centre (which may start from a
// point's marker there) or from a place inside the outline nearer its sides
// where no mark, label or leader lies.
std::optional<Placement> placeAreaLabel(const AreaOnSheet& s, const LabelBoard& board,
                                        const std::string& label, double size, double midX,
                                        double midY) {
    std::optional<Placement> place = placeInside(s, board, label, size);
    if (!place) place = placeOutside(s, board, label, size);
    if (place) return place;
    const double halfWidth = (s.bounds.right - s.bounds.left) / 2.0;
    const double halfHeight = (s.bounds.bottom - s.bounds.top) / 2.0;
    std::vector<std::pair<double, double>> starts;
    for (double mx : kLeaderStartParts)
        for (double my : kLeaderStartParts) starts.emplace_back(mx, my);
    std::stable_sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) {
        return std::hypot(a.first, a.second) < std::hypot(b.first, b.second);
    });
    // Of the leaders from every such place, the shortest; a label close
    // beside one of them (nearest the centre first) at once.
    double shortest = 0.0;
    for (const auto& [mx, my] : starts) {
        const double x = s.cx + mx * halfWidth, y = s.cy + my * halfHeight;
        const bool centre = mx == 0.0 && my == 0.0;
        if (!centre && (!s.contains(x, y) || !board.isFree({x, y, x, y}))) continue;
        const auto [ax, ay] = away(x, y, midX, midY);
        const std::optional<Placement> p =
            placeBeside(board, {x, y, std::max(halfWidth, halfHeight), 0.0, ax, ay, nullptr}, label,
                        size, true);
        if (!p) continue;
        if (!p->withLeader) return p;
        const double length = std::hypot(p->leader.x2 - p->leader.x1, p->leader.y2 - p->leader.y1);
        if (!place || length < shortest) {
            place = p;
            shortest = length;
        }
    }
    return place;
}

}  // namespace

PointLabels placePointLabels(const PlanFrame& f, const Problem& problem,
                             const SettlementResults& results, const Units& u, LabelBoard& board) {
    const int n = std::max(problem.control.pointCount, 0);
    std::vector<std::string> texts;
    std::vector<LabelTarget> targets;
    double midX = 0.0, midY = 0.0;
    for (int p = 0; p < n; ++p) {
        midX += f.px(problem.points[p].x) / n;
        midY += f.py(problem.points[p].y) / n;
    }
    // The areas' centres, where their IDs and leaders start, better left to
    // them.
    std::vector<Box> spare;
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const AreaOnSheet s = areaOnSheet(f, problem.areas[a]);
        spare.push_back(Box{s.cx, s.cy, s.cx, s.cy}.grown(kSpareCentre));
    }
    for (int p = 0; p < n; ++p) {
        const SettlementPoint& point = problem.points[p];
        texts.push_back(std::to_string(point.number) + ": " +
                        planSettlement(results.totalSettlement[p], u));
        const double x = f.px(point.x), y = f.py(point.y);
        const auto [ax, ay] = away(x, y, midX, midY);
        targets.push_back({x, y, kMarkerRadius, kMarkerRadius + kMarkerClearance, ax, ay, &spare});
    }
    // Each try from the board as it stands; the try that leaves out the
    // fewest, the first of them on a tie.
    const LabelBoard before = board;
    std::vector<bool> first(static_cast<std::size_t>(n), false);
    std::vector<std::optional<Placement>> placed;
    int fewestLeftOut = n + 1;
    for (int attempt = 0; attempt < kPointLabelTries; ++attempt) {
        LabelBoard tried = before;
        const std::vector<std::optional<Placement>> got =
            placeInTurn(tried, targets, texts, f.letters.text, first);
        const int leftOut = static_cast<int>(std::count(got.begin(), got.end(), std::nullopt));
        if (leftOut < fewestLeftOut) {
            fewestLeftOut = leftOut;
            placed = got;
            board = tried;
        }
        if (leftOut == 0) break;
        // The next try places the labels left out first.
        for (int p = 0; p < n; ++p)
            if (!got[p]) first[p] = true;
    }
    PointLabels labels;
    for (int p = 0; p < n; ++p) {
        if (placed[p])
            labels.placed.push_back({texts[p], *placed[p]});
        else
            ++labels.leftOut;
    }
    return labels;
}

void writePointLabels(std::ostream& out, const PlanFrame& f, const PointLabels& labels) {
    out << "<g class=\"point-labels\" fill=\"#000000\" " << kHalo << ">\n";
    for (const PointLabel& label : labels.placed) {
        const Placement& place = label.place;
        if (place.withLeader) leader(out, place.leader);
        text(out, place.x, place.baseline, label.text,
             {f.letters.text, false, place.anchor, "class=\"point-label\""});
    }
    out << "</g>\n";
}

AreaLabelsLeftOut writeAreaLabels(std::ostream& out, const PlanFrame& f, const Problem& problem,
                                  LabelBoard& board) {
    out << "<g class=\"area-labels\" fill=\"" << kAreaInk << "\" " << kHalo << ">\n";
    const int areas = problem.totalAreaCount();
    std::vector<AreaOnSheet> shapes;
    std::vector<std::string> labels;
    double midX = 0.0, midY = 0.0;
    for (int a = 0; a < areas; ++a) {
        shapes.push_back(areaOnSheet(f, problem.areas[a]));
        labels.push_back(areaLabel(problem, a));
        midX += shapes.back().cx / areas;
        midY += shapes.back().cy / areas;
    }
    // The areas in the deck's order, then again with those left out first,
    // up to kAreaLabelTries times; the try that leaves out the fewest.
    const std::size_t n = shapes.size();
    const LabelBoard before = board;
    std::vector<std::size_t> order;
    for (std::size_t a = 0; a < n; ++a)
        if (!labels[a].empty()) order.push_back(a);
    std::vector<std::optional<Placement>> placed;
    std::size_t fewestLeftOut = n + 1;
    for (int attempt = 0; attempt < kAreaLabelTries; ++attempt) {
        LabelBoard tried = before;
        std::vector<std::optional<Placement>> got(n);
        std::size_t leftOut = 0;
        for (std::size_t a : order) {
            got[a] = placeAreaLabel(shapes[a], tried, labels[a], f.letters.label, midX, midY);
            if (got[a])
                takePlacement(tried, *got[a]);
            else
                ++leftOut;
        }
        if (leftOut < fewestLeftOut) {
            fewestLeftOut = leftOut;
            placed = got;
            board = tried;
        }
        if (leftOut == 0) break;
        std::stable_partition(order.begin(), order.end(), [&](std::size_t a) { return !got[a]; });
    }
    AreaLabelsLeftOut count;
    count.labels = static_cast<int>(order.size());
    count.leftOut = static_cast<int>(fewestLeftOut);
    for (std::size_t a = 0; a < n; ++a) {
        if (!placed[a]) continue;
        const Placement& place = *placed[a];
        if (place.withLeader) leader(out, place.leader);
        text(out, place.x, place.baseline, labels[a],
             {f.letters.label, true, place.anchor, "class=\"area-label\""});
    }
    out << "</g>\n";
    return count;
}

// A level whose lines found no place for their value on them, as where
// contours stack at a load's edge, gets it beside the line with a leader to
// a dot on its longest line: the value clear of every line, label and
// leader, the first free place nearest the line's middle (then a quarter
// and three quarters along it), in 16 directions, 3 to 15 mm out. Returns
// whether the value found a place.
bool writeLeaderContourLabel(std::ostream& out, const SheetLines& sheet, std::size_t line,
                             const std::string& label, LabelBoard& board, double size) {
    const std::vector<SheetPoint>& pts = sheet.polylines[line];
    std::vector<double> along{0.0};
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        along.push_back(along.back() +
                        std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y));
    const double length = along.back();
    if (!(length > 0.0)) return false;
    for (double part : {0.5, 0.25, 0.75}) {
        const double at = part * length;
        std::size_t seg = static_cast<std::size_t>(
            std::upper_bound(along.begin(), along.end(), at) - along.begin());
        seg = std::clamp<std::size_t>(seg, 1, pts.size() - 1) - 1;
        const double piece = along[seg + 1] - along[seg];
        const double t = piece > 0.0 ? (at - along[seg]) / piece : 0.0;
        const double x = pts[seg].x + t * (pts[seg + 1].x - pts[seg].x);
        const double y = pts[seg].y + t * (pts[seg + 1].y - pts[seg].y);
        for (double reach = kLeaderContourNearest; reach <= kLeaderContourFarthest;
             reach += kLeaderContourStep) {
            for (int d = 0; d < kLeaderContourDirections; ++d) {
                const double a = 2.0 * std::numbers::pi * d / kLeaderContourDirections;
                const double cx = x + reach * std::cos(a), cy = y + reach * std::sin(a);
                const double baseline = centredBaseline(cy, size);
                const Box box = textBox(cx, baseline, label, size, false, Anchor::Middle);
                if (!board.isFree(box, kContourLabelGap) ||
                    sheet.crossesOther(box.grown(kOtherLineGap), -1))
                    continue;
                const Segment s{x, y, std::clamp(x, box.left, box.right),
                                std::clamp(y, box.top, box.bottom)};
                if (!board.leaderIsClear(s, x, y)) continue;
                board.take(box);
                board.takeLeader(s);
                leader(out, s);
                out << "<circle class=\"contour-leader-dot\" cx=\"" << mm(x) << "\" cy=\"" << mm(y)
                    << "\" r=\"0.3\" stroke=\"none\"/>\n";
                text(out, cx, baseline, label,
                     {size, false, Anchor::Middle, "class=\"contour-label\""});
                return true;
            }
        }
    }
    return false;
}

void writeContourLabels(std::ostream& out, const SheetLines& sheet, const ContourLevels& levels,
                        LabelBoard& board, double size) {
    out << "<g class=\"contour-labels\" fill=\"" << kContourInk << "\" " << kHalo << ">\n";
    std::vector<bool> lettered(levels.levels.size(), false);
    for (std::size_t n = 0; n < sheet.polylines.size(); ++n) {
        const auto& pts = sheet.polylines[n];
        const std::string label =
            levelText(levels, static_cast<std::size_t>(sheet.polylineLevel[n]));
        const double width = textWidth(label, size);
        std::vector<double> along{0.0};
        for (std::size_t k = 0; k + 1 < pts.size(); ++k)
            along.push_back(along.back() +
                            std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y));
        const double length = along.back();
        if (length < 3.0 * width) continue;
        const int wanted = 1 + static_cast<int>(length / kLinePerLabel);
        std::vector<double> placed;
        // Candidate places along the line, from the middle outwards.
        std::vector<double> candidates;
        for (double d = 0.0; d <= length / 2.0 - width; d += kContourLabelStep) {
            candidates.push_back(length / 2.0 + d);
            if (d > 0.0) candidates.push_back(length / 2.0 - d);
        }
        std::size_t seg = 0;
        for (double at : candidates) {
            if (static_cast<int>(placed.size()) >= wanted) break;
            if (std::any_of(placed.begin(), placed.end(),
                            [&](double p) { return std::abs(p - at) < kContourLabelsApart; }))
                continue;
            seg = static_cast<std::size_t>(std::upper_bound(along.begin(), along.end(), at) -
                                           along.begin());
            seg = std::clamp<std::size_t>(seg, 1, pts.size() - 1) - 1;
            const double part = along[seg + 1] - along[seg];
            const double t = part > 0.0 ? (at - along[seg]) / part : 0.0;
            const double x = pts[seg].x + t * (pts[seg + 1].x - pts[seg].x);
            const double y = pts[seg].y + t * (pts[seg + 1].y - pts[seg].y);
            const double baseline = centredBaseline(y, size);
            const Box box = textBox(x, baseline, label, size, false, Anchor::Middle);
            // Other lines keep clear of the figures' ink, which stands on
            // the baseline to the cap height (a level is figures, a point
            // and a sign): between contours closer than a line of text, as
            // at a load's edge or on a small sheet, a label still finds room.
            const Box ink{box.left, baseline - kCapHeight * size, box.right, baseline};
            if (!board.isFree(box, kContourLabelGap) ||
                sheet.crossesOther(ink.grown(kOtherLineGap), static_cast<int>(n)))
                continue;
            board.take(box);
            placed.push_back(at);
            lettered[static_cast<std::size_t>(sheet.polylineLevel[n])] = true;
            text(out, x, baseline, label, {size, false, Anchor::Middle, "class=\"contour-label\""});
        }
    }
    // The levels still without a value, each on its longest line.
    for (std::size_t k = 0; k < lettered.size(); ++k) {
        if (lettered[k]) continue;
        std::optional<std::size_t> longest;
        double longestLength = kLeaderContourLeastLine;
        for (std::size_t n = 0; n < sheet.polylines.size(); ++n) {
            if (static_cast<std::size_t>(sheet.polylineLevel[n]) != k) continue;
            const auto& pts = sheet.polylines[n];
            double length = 0.0;
            for (std::size_t j = 0; j + 1 < pts.size(); ++j)
                length += std::hypot(pts[j + 1].x - pts[j].x, pts[j + 1].y - pts[j].y);
            if (length >= longestLength) {
                longest = n;
                longestLength = length;
            }
        }
        if (longest)
            writeLeaderContourLabel(out, sheet, *longest, levelText(levels, k), board, size);
    }
    out << "</g>\n";
}

}  // namespace settle::map
