#include "map/PlanLabels.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// Contour labels: tried every 2 mm along a line, on lines at least three
// labels long, one per 100 mm of line and 60 mm apart at the least; clear of
// other labels by 0.4 mm and of other lines by 0.3 mm.
constexpr double kContourLabelStep = 2.0;
constexpr double kLinePerLabel = 100.0;
constexpr double kContourLabelsApart = 60.0;
constexpr double kContourLabelGap = 0.4;
constexpr double kOtherLineGap = 0.3;

// A leader from a point to the nearest point of a label's box, starting
// `startGap` from the point.
void leader(std::ostream& out, double x, double y, const Box& b, double startGap) {
    const double tx = std::clamp(x, b.left, b.right);
    const double ty = std::clamp(y, b.top, b.bottom);
    const double d = std::hypot(tx - x, ty - y);
    if (d <= startGap) return;
    const double sx = x + (tx - x) * startGap / d;
    const double sy = y + (ty - y) * startGap / d;
    line(out, sx, sy, tx, ty, kInk, 0.15, "class=\"leader\"");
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
            return Placement{s.cx + dx, baseline, Anchor::Middle, b, false};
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
        if (board.isFree(b)) return Placement{x, baseline, anchor, b, false};
    }
    return std::nullopt;
}

}  // namespace

void writeAreaLabels(std::ostream& out, const PlanFrame& f, const Problem& problem,
                     LabelBoard& board, std::vector<Box>& obstacles) {
    out << "<g class=\"area-labels\" fill=\"" << kAreaInk << "\" " << kHalo << ">\n";
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const std::string label = areaLabel(problem, a);
        if (label.empty()) continue;
        const AreaOnSheet s = areaOnSheet(f, problem.areas[a]);
        std::optional<Placement> place = placeInside(s, board, label, f.letters.label);
        if (!place) place = placeOutside(s, board, label, f.letters.label);
        if (!place)
            place = placeBeside(
                board, s.cx, s.cy, label, f.letters.label, true,
                std::max(s.bounds.right - s.bounds.left, s.bounds.bottom - s.bounds.top) / 2.0,
                obstacles);
        if (!place) continue;
        board.take(place->box);
        obstacles.push_back(place->box);
        if (place->withLeader) leader(out, s.cx, s.cy, place->box, 0.0);
        text(out, place->x, place->baseline, label,
             {f.letters.label, true, place->anchor, "class=\"area-label\""});
    }
    out << "</g>\n";
}

int writePointLabels(std::ostream& out, const PlanFrame& f, const Problem& problem,
                     const SettlementResults& results, const Units& u, LabelBoard& board,
                     std::vector<Box>& obstacles) {
    out << "<g class=\"point-labels\" fill=\"#000000\" " << kHalo << ">\n";
    int leftOut = 0;
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        const std::string label =
            std::to_string(point.number) + ": " + planSettlement(results.totalSettlement[p], u);
        const double x = f.px(point.x), y = f.py(point.y);
        const auto place =
            placeBeside(board, x, y, label, f.letters.text, false, kMarkerRadius, obstacles);
        if (!place) {
            ++leftOut;
            continue;
        }
        board.take(place->box);
        obstacles.push_back(place->box);
        if (place->withLeader) leader(out, x, y, place->box, kMarkerRadius + kMarkerClearance);
        text(out, place->x, place->baseline, label,
             {f.letters.text, false, place->anchor, "class=\"point-label\""});
    }
    out << "</g>\n";
    return leftOut;
}

void writeContourLabels(std::ostream& out, const SheetLines& sheet, const ContourLevels& levels,
                        LabelBoard& board, double size) {
    out << "<g class=\"contour-labels\" fill=\"" << kContourInk << "\" " << kHalo << ">\n";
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
            if (!board.isFree(box, kContourLabelGap) ||
                sheet.crossesOther(box.grown(kOtherLineGap), static_cast<int>(n)))
                continue;
            board.take(box);
            placed.push_back(at);
            text(out, x, baseline, label, {size, false, Anchor::Middle, "class=\"contour-label\""});
        }
    }
    out << "</g>\n";
}

}  // namespace settle::map
