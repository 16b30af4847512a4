#include "map/Labels.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// The rings of places farther out, by their radius; sixteen places on each.
constexpr std::array<double, 6> kFarRadii = {5.0, 8.0, 12.0, 17.0, 23.0, 30.0};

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
    return std::none_of(taken_.begin(), taken_.end(),
                        [&](const Box& t) { return t.intersects(wide); });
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

std::optional<Placement> placeBeside(const LabelBoard& board, double x, double y,
                                     std::string_view label, double size, bool bold,
                                     double clearance, const std::vector<Box>& avoidLeader) {
    const double asc = kAscent * size;
    const double d = clearance + kBesideGap;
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
    for (const auto& [cx, cb, anchor] : close) {
        const Box b = textBox(cx, cb, label, size, bold, anchor);
        if (board.isFree(b)) return Placement{cx, cb, anchor, b, false};
    }
    for (double r : kFarRadii)
        for (int k = 0; k < 16; ++k) {
            const double angle = (45.0 + 22.5 * k) * 3.14159265358979 / 180.0;
            const double cx = x + r * std::cos(angle);
            const double cy = y - r * std::sin(angle);
            const Anchor anchor = std::cos(angle) > 0.3    ? Anchor::Start
                                  : std::cos(angle) < -0.3 ? Anchor::End
                                                           : Anchor::Middle;
            const double cb = centredBaseline(cy, size);
            const Box b = textBox(cx, cb, label, size, bold, anchor);
            if (!board.isFree(b)) continue;
            // The leader must not run through another point or label.
            const double tx = std::clamp(x, b.left, b.right);
            const double ty = std::clamp(y, b.top, b.bottom);
            if (std::any_of(avoidLeader.begin(), avoidLeader.end(), [&](const Box& o) {
                    return segmentMeetsBox(x, y, tx, ty, o) &&
                           !(o.left <= x && x <= o.right && o.top <= y && y <= o.bottom);
                }))
                continue;
            return Placement{cx, cb, anchor, b, true};
        }
    return std::nullopt;
}

}  // namespace settle::map
