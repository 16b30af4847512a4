#include "map/Labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

#include "record/Utf8.h"

namespace settle::map {

namespace {

// Advance widths in thousandths of the font size, of a wide sans-serif face
// (DejaVu Sans): wider than Arial and Helvetica for every character used.
constexpr std::array<unsigned short, 95> kWidths = {
    318,  401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,  // ' '..'/'
    636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,  // '0'..'?'
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,  // '@'..'O'
    603,  787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,  // 'P'..'_'
    500,  613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,  // '`'..'o'
    635,  635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};      // 'p'..'~'

// A label close beside a point keeps this much more than the point's
// clearance, and a little more again straight beside, above or below it.
constexpr double kBesideGap = 0.4;
constexpr double kSideNudge = 0.3;
constexpr double kVerticalNudge = 0.2;

// The rings of places farther out, in text sizes beyond the clearance, with
// places in 32 directions on each; a label whose direction is this far from
// straight up or down is set beside its place, else centred above or below.
constexpr std::array<double, 16> kFarRings = {0.8, 1.2, 1.6, 2.0, 2.5,  3.0,  3.6,  4.3,
                                              5.0, 6.0, 7.0, 8.5, 10.0, 12.0, 15.0, 24.0};
constexpr int kFarDirections = 32;
constexpr double kSideward = 0.3;
// A leader is dearer by up to this part of its length the farther it turns
// from the direction away from the others.
constexpr double kTurnCost = 0.25;

}  // namespace

std::size_t characterAt(std::string_view text, unsigned& units) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c < 0x80) {
        units = (c >= 0x20 && c < 0x7f) ? kWidths[c - 0x20] : 1000;
        return 1;
    }
    // Any other character (a UTF-8 one, or a byte read as Latin-1) as wide
    // as the widest of DejaVu Sans's Latin letters.
    units = 1000;
    char32_t character = 0;
    const std::size_t length = utf8Character(text, character);
    return length > 0 ? length : 1;
}

double textWidth(std::string_view text, double size, bool bold) {
    double units = 0.0;
    for (std::size_t at = 0; at < text.size();) {
        unsigned u = 0;
        at += characterAt(text.substr(at), u);
        units += u;
    }
    return units / 1000.0 * size * (bold ? kBoldWidth : 1.0) * kWidthAllowance;
}

Box textBox(double x, double baseline, std::string_view text, double size, bool bold,
            Anchor anchor) {
    const double w = textWidth(text, size, bold);
    const double left = anchor == Anchor::Start ? x : anchor == Anchor::Middle ? x - w / 2 : x - w;
    return {left, baseline - kAscent * size, left + w, baseline + kDescent * size};
}

double centredBaseline(double y, double size) {
    return y + (kAscent - kDescent) / 2.0 * size;
}

bool LabelBoard::isFree(const Box& box, double gap) const {
    if (!area_.contains(box)) return false;
    const Box wide = box.grown(gap);
    auto meets = [&](const Box& t) { return t.intersects(wide); };
    return std::none_of(taken_.begin(), taken_.end(), meets) &&
           std::none_of(marks_.begin(), marks_.end(), meets) &&
           std::none_of(leaders_.begin(), leaders_.end(), [&](const Segment& s) {
               return segmentMeetsBox(s.x1, s.y1, s.x2, s.y2, wide);
           });
}

bool LabelBoard::leaderIsClear(const Segment& leader, double fromX, double fromY,
                               double gap) const {
    auto crosses = [&](const Box& t) {
        return segmentMeetsBox(leader.x1, leader.y1, leader.x2, leader.y2, t.grown(gap));
    };
    return std::none_of(taken_.begin(), taken_.end(), crosses) &&
           std::none_of(marks_.begin(), marks_.end(),
                        [&](const Box& m) {
                            const bool holdsFrom = m.left <= fromX && fromX <= m.right &&
                                                   m.top <= fromY && fromY <= m.bottom;
                            return !holdsFrom && crosses(m);
                        }) &&
           std::none_of(leaders_.begin(), leaders_.end(),
                        [&](const Segment& s) { return segmentsMeet(leader, s, gap); });
}

bool segmentMeetsBox(double x1, double y1, double x2, double y2, const Box& b) {
    // Liang-Barsky clipping of the segment to the box.
    double t0 = 0.0, t1 = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - b.left, b.right - x1, y1 - b.top, b.bottom - y1};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

namespace {

// The distance from (x, y) to the segment.
double distanceToSegment(double x, double y, const Segment& s) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double lengthSquared = dx * dx + dy * dy;
    const double t = lengthSquared > 0.0
                         ? std::clamp(((x - s.x1) * dx + (y - s.y1) * dy) / lengthSquared, 0.0, 1.0)
                         : 0.0;
    return std::hypot(x - s.x1 - t * dx, y - s.y1 - t * dy);
}

// Twice the signed area of the triangle (a, b, c).
double turn(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

}  // namespace

bool segmentsMeet(const Segment& a, const Segment& b, double gap) {
    const double d1 = turn(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1);
    const double d2 = turn(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
    const double d3 = turn(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1);
    const double d4 = turn(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
    if (((d1 < 0.0 && d2 > 0.0) || (d1 > 0.0 && d2 < 0.0)) &&
        ((d3 < 0.0 && d4 > 0.0) || (d3 > 0.0 && d4 < 0.0)))
        return true;
    return std::min({distanceToSegment(a.x1, a.y1, b), distanceToSegment(a.x2, a.y2, b),
                     distanceToSegment(b.x1, b.y1, a), distanceToSegment(b.x2, b.y2, a)}) < gap;
}

namespace {

// A leader from what a label names to the nearest point of the label's box,
// starting `startGap` from it; none when the box comes that close.
std::optional<Segment> leaderTo(const LabelTarget& t, const Box& b) {
    const double tx = std::clamp(t.x, b.left, b.right);
    const double ty = std::clamp(t.y, b.top, b.bottom);
    const double d = std::hypot(tx - t.x, ty - t.y);
    if (d <= t.startGap) return std::nullopt;
    return Segment{t.x + (tx - t.x) * t.startGap / d, t.y + (ty - t.y) * t.startGap / d, tx, ty};
}

}  // namespace

LabelChoices labelChoices(const LabelBoard& board, const LabelTarget& t, std::string_view label,
                          double size, bool bold, bool farther) {
    LabelChoices choices;
    const double x = t.x, y = t.y;
    const double asc = kAscent * size;
    const double d = t.clearance + kBesideGap;
    const std::array<std::tuple<double, double, Anchor>, 8> close = {{
        {x + d, y - d, Anchor::Start},
        {x + d, y + d + asc, Anchor::Start},
        {x - d, y - d, Anchor::End},
        {x - d, y + d + asc, Anchor::End},
        {x + d + kSideNudge, centredBaseline(y, size), Anchor::Start},
        {x - d - kSideNudge, centredBaseline(y, size), Anchor::End},
        {x, y - d - kVerticalNudge, Anchor::Middle},
        {x, y + d + asc + kVerticalNudge, Anchor::Middle},
    }};
    auto spareMet = [&](const Box& b) {
        return t.spare ? std::count_if(t.spare->begin(), t.spare->end(),
                                       [&](const Box& s) { return s.intersects(b); })
                       : 0;
    };
    long fewestSpare = 0;
    for (const auto& [cx, cb, anchor] : close) {
        const Box b = textBox(cx, cb, label, size, bold, anchor);
        if (!board.isFree(b)) continue;
        const long met = spareMet(b);
        if (!choices.close || met < fewestSpare) {
            choices.close = Placement{cx, cb, anchor, b, false, {}};
            fewestSpare = met;
        }
        ++choices.closeCount;
    }
    if (!farther) return choices;
    // Farther out: the label's near side (its near end, or the middle of its
    // foot or head for a label straight above or below) on a ring round what
    // it names.
    const double height = (kAscent + kDescent) * size;
    double bestCost = 0.0;
    for (double ring : kFarRings)
        for (int k = 0; k < kFarDirections; ++k) {
            const double angle = 2.0 * std::numbers::pi * k / kFarDirections;
            const double ux = std::cos(angle), uy = -std::sin(angle);
            const double r = t.clearance + ring * size;
            const double ax = x + r * ux, ay = y + r * uy;
            const Anchor anchor = ux > kSideward    ? Anchor::Start
                                  : ux < -kSideward ? Anchor::End
                                                    : Anchor::Middle;
            const double middle = anchor != Anchor::Middle ? ay
                                  : uy < 0.0               ? ay - height / 2.0
                                                           : ay + height / 2.0;
            const double cb = middle + (kAscent - kDescent) / 2.0 * size;
            const Box b = textBox(ax, cb, label, size, bold, anchor);
            if (!board.isFree(b)) continue;
            const std::optional<Segment> leader = leaderTo(t, b);
            if (!leader || !board.leaderIsClear(*leader, x, y)) continue;
            ++choices.farCount;
            // The shortest leader, by as much as half again the longer
            // the farther it turns from the direction away from the others.
            const double length = std::hypot(leader->x2 - x, leader->y2 - y);
            const double cost = length * (1.0 + kTurnCost * (1.0 - (ux * t.awayX + uy * t.awayY)));
            if (!choices.far || cost < bestCost) {
                choices.far = Placement{ax, cb, anchor, b, true, *leader};
                bestCost = cost;
            }
        }
    return choices;
}

std::optional<Placement> placeBeside(const LabelBoard& board, const LabelTarget& target,
                                     std::string_view label, double size, bool bold) {
    LabelChoices choices = labelChoices(board, target, label, size, bold);
    return choices.close ? choices.close : choices.far;
}

void takePlacement(LabelBoard& board, const Placement& place) {
    board.take(place.box);
    if (place.withLeader) board.takeLeader(place.leader);
}

}  // namespace settle::map
