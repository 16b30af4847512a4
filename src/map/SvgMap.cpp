#include "map/SvgMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "map/Contours.h"
#include "map/GridFindings.h"
#include "map/Labels.h"
#include "model/Units.h"
#include "record/RecordWriter.h"

namespace settle::map {

namespace {

// The sheet, in millimetres: a drawing frame 20 mm from the left edge (for
// binding) and 10 mm from the others; the plan on the left, a panel on the
// right with the legend, the findings and the schedule of settlement
// points above the title block.
constexpr double kFrameLeft = 20.0;
constexpr double kFrameTop = 10.0;
constexpr double kFrameRight = 410.0;
constexpr double kFrameBottom = 287.0;
constexpr double kPanelLeft = 300.0;
constexpr double kPanelX = 303.0;      // panel lettering starts here
constexpr double kPanelRight = 407.0;  // and ends here
// The space for the plan's frame.
constexpr double kPlanLeft = 42.0;
constexpr double kPlanRight = 294.0;
constexpr double kPlanTop = 25.0;
constexpr double kPlanBottom = 258.0;
constexpr double kTitleBlockTop = 239.0;

// Lettering sizes.
constexpr double kSmall = 1.6;
constexpr double kText = 2.1;
constexpr double kLabel = 2.2;
constexpr double kHeading = 2.8;

const char* const kInk = "#1a1a1a";
const char* const kAreaInk = "#0b2e59";
const char* const kSpanInk = "#b3007a";
const char* const kPairInk = "#1b7837";
const char* const kContourInk = "#4d3319";

std::string mm(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::string exact(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

std::string coordinate(float v) {
    return trimmed(formatFixed(v, 8, 2));
}

struct Rgb {
    double r, g, b;
};

// A sequential ramp from pale yellow (little settlement) to dark red (most).
std::string rampColour(double t) {
    static constexpr std::array<Rgb, 9> kRamp{{{255, 255, 204},
                                               {255, 237, 160},
                                               {254, 217, 118},
                                               {254, 178, 76},
                                               {253, 141, 60},
                                               {252, 78, 42},
                                               {227, 26, 28},
                                               {189, 0, 38},
                                               {128, 0, 38}}};
    t = std::clamp(t, 0.0, 1.0) * (kRamp.size() - 1);
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(t), kRamp.size() - 2);
    const double f = t - static_cast<double>(k);
    const Rgb& a = kRamp[k];
    const Rgb& b = kRamp[k + 1];
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x",
                  static_cast<unsigned>(std::lround(a.r + f * (b.r - a.r))),
                  static_cast<unsigned>(std::lround(a.g + f * (b.g - a.g))),
                  static_cast<unsigned>(std::lround(a.b + f * (b.b - a.b))));
    return text;
}

struct Units {
    std::string length;          // FT / M
    std::string pressure;        // KSF / KPA
    std::string settlement;      // IN. / MM
    std::string settlementLong;  // INCHES / MILLIMETRES
    double settlementFactor;     // settlement units per length unit
    double groundMillimetres;    // millimetres per length unit
};

Units unitsOf(const Problem& problem) {
    const settle::Units u = unitsOfCode(problem.control.unitSystem);
    return {std::string(u.length),         std::string(u.pressure), std::string(u.settlement),
            std::string(u.settlementWord), u.settlementPerLength,   u.millimetresPerLength};
}

// From the deck's plan coordinates to the sheet.
struct Frame {
    PlanBox extent;
    double scale = 1.0;  // millimetres on the sheet per length unit
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    int gridSize = 0;

    double px(double x) const { return left + (x - extent.xMin) * scale; }
    double py(double y) const { return top + (extent.yMax - y) * scale; }
    // Grid index space (column, row) to the sheet.
    double gx(double i) const {
        return gridSize < 2 ? px(extent.xMin)
                            : px(extent.xMin + i * extent.width() / (gridSize - 1));
    }
    double gy(double j) const {
        return gridSize < 2 ? py(extent.yMin)
                            : py(extent.yMin + j * extent.height() / (gridSize - 1));
    }
    Box box() const { return {left, top, left + width, top + height}; }
};

struct TextStyle {
    double size = kText;
    bool bold = false;
    Anchor anchor = Anchor::Start;
    std::string_view extra = {};  // more attributes
};

// One line of lettering. A text wider than `fit` (when given) is set
// narrower to that width. Returns the box it takes.
Box text(std::ostream& out, double x, double baseline, std::string_view content,
         const TextStyle& style = {}, double fit = 0.0) {
    Box box = textBox(x, baseline, content, style.size, style.bold, style.anchor);
    if (content.empty()) return box;  // nothing to letter: no element
    out << "<text x=\"" << mm(x) << "\" y=\"" << mm(baseline) << "\" font-size=\"" << mm(style.size)
        << "\"";
    if (style.bold) out << " font-weight=\"bold\"";
    if (style.anchor == Anchor::Middle) out << " text-anchor=\"middle\"";
    if (style.anchor == Anchor::End) out << " text-anchor=\"end\"";
    if (fit > 0.0 && box.right - box.left > fit) {
        out << " textLength=\"" << mm(fit) << "\" lengthAdjust=\"spacingAndGlyphs\"";
        box = textBox(x, baseline, "", style.size, style.bold, style.anchor);
        const double left = style.anchor == Anchor::Start    ? x
                            : style.anchor == Anchor::Middle ? x - fit / 2
                                                             : x - fit;
        box.left = left;
        box.right = left + fit;
    }
    if (!style.extra.empty()) out << ' ' << style.extra;
    out << '>' << xmlText(content) << "</text>\n";
    return box;
}

const char* const kHalo = "stroke=\"#ffffff\" stroke-width=\"0.5\" paint-order=\"stroke\"";

void line(std::ostream& out, double x1, double y1, double x2, double y2, std::string_view stroke,
          double width, std::string_view extra = {}) {
    out << "<path d=\"M" << mm(x1) << ' ' << mm(y1) << 'L' << mm(x2) << ' ' << mm(y2)
        << "\" stroke=\"" << stroke << "\" stroke-width=\"" << mm(width) << "\"";
    if (!extra.empty()) out << ' ' << extra;
    out << "/>\n";
}

void rect(std::ostream& out, const Box& b, std::string_view fill, std::string_view stroke,
          double width) {
    out << "<rect x=\"" << mm(b.left) << "\" y=\"" << mm(b.top) << "\" width=\""
        << mm(b.right - b.left) << "\" height=\"" << mm(b.bottom - b.top) << "\" fill=\"" << fill
        << "\" stroke=\"" << stroke << "\" stroke-width=\"" << mm(width) << "\"/>\n";
}

// Everything the drawing shows of its grid and points, worked out once.
struct Findings {
    ContourLevels levels;
    GridPeak peak;
    GridDistortion span;
    double spanLength = 0.0;
    bool spanUnderTwoSpacings = false;
    std::vector<PointPairDistortion> pairs;
};

Findings findingsOf(const Problem& problem, const SettlementGrid& grid,
                    const SettlementResults& results, const Units& u, double span) {
    Findings f;
    double low = 0.0, high = 0.0;
    if (!grid.total.empty()) {
        const auto [lo, hi] = std::minmax_element(grid.total.begin(), grid.total.end());
        low = *lo;
        high = *hi;
    }
    f.levels = chooseContourLevels(low, high, kContourBands);
    f.peak = largestSettlement(grid);
    f.spanLength = span;
    f.span = largestDistortionOverSpan(grid, span, u.settlementFactor);
    if (grid.size >= 2) {
        const double spacing =
            std::max(grid.extent.width(), grid.extent.height()) / (grid.size - 1);
        f.spanUnderTwoSpacings = span < 2.0 * spacing;
    }
    f.pairs = largestPointPairDistortions(problem, results, u.settlementFactor, 5);
    return f;
}

std::string levelText(const ContourLevels& c, std::size_t k) {
    return formatNumber(c.levels[k], c.decimals);
}

std::string bandColour(const ContourLevels& c, std::size_t k) {
    const double span = c.levels.back() - c.levels.front();
    const double mid = (c.levels[k] + c.levels[k + 1]) / 2.0;
    return rampColour((mid - c.levels.front()) / span);
}

void writeRingPath(std::ostream& out, const Frame& f, const std::vector<Ring>& rings) {
    for (const Ring& ring : rings) {
        for (std::size_t v = 0; v < ring.size(); ++v)
            out << (v == 0   ? "M"
                    : v == 1 ? "L"
                             : " ")
                << mm(f.gx(ring[v].x)) << ' ' << mm(f.gy(ring[v].y));
        out << 'Z';
    }
}

void writeBands(std::ostream& out, const Frame& f, const SettlementGrid& grid, const Findings& fd,
                const Units& u) {
    const auto bands = bandRings(grid, fd.levels.levels);
    out << "<g class=\"bands\" fill-rule=\"evenodd\" stroke=\"none\">\n";
    for (std::size_t k = 0; k < bands.size(); ++k) {
        if (bands[k].empty()) continue;
        out << "<path class=\"band\" fill=\"" << bandColour(fd.levels, k) << "\" data-low=\""
            << levelText(fd.levels, k) << "\" data-high=\"" << levelText(fd.levels, k + 1)
            << "\" d=\"";
        writeRingPath(out, f, bands[k]);
        out << "\"><title>"
            << xmlText("Total settlement " + levelText(fd.levels, k) + " to " +
                       levelText(fd.levels, k + 1) + " " + u.settlement)
            << "</title></path>\n";
    }
    out << "</g>\n";
}

// Contour lines on the sheet, with a coarse index of their segments so that
// a label can be kept off the lines of other levels.
struct SheetLines {
    struct Segment {
        double x1, y1, x2, y2;
        int level;
        int line;  // index of the polyline within all polylines
    };
    std::vector<Segment> segments;
    std::vector<std::vector<PlanPosition>> polylines;  // on the sheet
    std::vector<int> polylineLevel;
    static constexpr double kCell = 4.0;
    int columns = static_cast<int>(kSheetWidth / kCell) + 1;
    int rows = static_cast<int>(kSheetHeight / kCell) + 1;
    std::vector<std::vector<int>> cells =
        std::vector<std::vector<int>>(static_cast<std::size_t>(columns * rows));

    int column(double x) const { return std::clamp(static_cast<int>(x / kCell), 0, columns - 1); }
    int row(double y) const { return std::clamp(static_cast<int>(y / kCell), 0, rows - 1); }

    void add(const std::vector<PlanPosition>& pts, int level) {
        const int index = static_cast<int>(polylines.size());
        polylines.push_back(pts);
        polylineLevel.push_back(level);
        for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
            const Segment s{pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y, level, index};
            const int id = static_cast<int>(segments.size());
            segments.push_back(s);
            for (int r = row(std::min(s.y1, s.y2)); r <= row(std::max(s.y1, s.y2)); ++r)
                for (int c = column(std::min(s.x1, s.x2)); c <= column(std::max(s.x1, s.x2)); ++c)
                    cells[static_cast<std::size_t>(r * columns + c)].push_back(id);
        }
    }

    // Whether a line other than `own` passes through the box.
    bool crossesOther(const Box& b, int own) const {
        for (int r = row(b.top); r <= row(b.bottom); ++r)
            for (int c = column(b.left); c <= column(b.right); ++c)
                for (int id : cells[static_cast<std::size_t>(r * columns + c)]) {
                    const Segment& s = segments[static_cast<std::size_t>(id)];
                    if (s.line != own && segmentMeetsBox(s.x1, s.y1, s.x2, s.y2, b)) return true;
                }
        return false;
    }
};

SheetLines writeContourLines(std::ostream& out, const Frame& f, const SettlementGrid& grid,
                             const Findings& fd) {
    const auto lines = contourLines(grid, fd.levels.levels);
    SheetLines sheet;
    out << "<g class=\"contours\" fill=\"none\" stroke=\"" << kContourInk
        << "\" stroke-width=\"0.18\" stroke-linejoin=\"round\">\n";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) continue;
        out << "<path data-level=\"" << levelText(fd.levels, k) << "\" d=\"";
        for (const Polyline& pl : lines[k]) {
            std::vector<PlanPosition> pts;
            pts.reserve(pl.size());
            for (std::size_t v = 0; v < pl.size(); ++v) {
                const PlanPosition p{f.gx(pl[v].x), f.gy(pl[v].y)};
                pts.push_back(p);
                out << (v == 0 ? "M" : v == 1 ? "L" : " ") << mm(p.x) << ' ' << mm(p.y);
            }
            sheet.add(pts, static_cast<int>(k));
        }
        out << "\"/>\n";
    }
    out << "</g>\n";
    return sheet;
}

// Contour labels on their lines, upright, where no other line, label or
// point passes: from the middle of each line outwards, up to one label per
// 100 mm of line and at least 60 mm apart along it.
void writeContourLabels(std::ostream& out, const SheetLines& sheet, const Findings& fd,
                        LabelBoard& board) {
    out << "<g class=\"contour-labels\" fill=\"" << kContourInk << "\" " << kHalo << ">\n";
    constexpr double kStep = 2.0;
    for (std::size_t n = 0; n < sheet.polylines.size(); ++n) {
        const auto& pts = sheet.polylines[n];
        const std::string label =
            levelText(fd.levels, static_cast<std::size_t>(sheet.polylineLevel[n]));
        const double width = textWidth(label, kText);
        std::vector<double> along{0.0};
        for (std::size_t k = 0; k + 1 < pts.size(); ++k)
            along.push_back(along.back() +
                            std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y));
        const double length = along.back();
        if (length < 3.0 * width) continue;
        const int wanted = 1 + static_cast<int>(length / 100.0);
        std::vector<double> placed;
        // Candidate places along the line, from the middle outwards.
        std::vector<double> candidates;
        for (double d = 0.0; d <= length / 2.0 - width; d += kStep) {
            candidates.push_back(length / 2.0 + d);
            if (d > 0.0) candidates.push_back(length / 2.0 - d);
        }
        std::size_t seg = 0;
        for (double at : candidates) {
            if (static_cast<int>(placed.size()) >= wanted) break;
            if (std::any_of(placed.begin(), placed.end(),
                            [&](double p) { return std::abs(p - at) < 60.0; }))
                continue;
            seg = static_cast<std::size_t>(std::upper_bound(along.begin(), along.end(), at) -
                                           along.begin());
            seg = std::clamp<std::size_t>(seg, 1, pts.size() - 1) - 1;
            const double part = along[seg + 1] - along[seg];
            const double t = part > 0.0 ? (at - along[seg]) / part : 0.0;
            const double x = pts[seg].x + t * (pts[seg + 1].x - pts[seg].x);
            const double y = pts[seg].y + t * (pts[seg + 1].y - pts[seg].y);
            const double baseline = centredBaseline(y, kText);
            const Box box = textBox(x, baseline, label, kText, false, Anchor::Middle);
            if (!board.isFree(box, 0.4) || sheet.crossesOther(box.grown(0.3), static_cast<int>(n)))
                continue;
            board.take(box);
            placed.push_back(at);
            text(out, x, baseline, label,
                 {kText, false, Anchor::Middle, "class=\"contour-label\""});
        }
    }
    out << "</g>\n";
}

// Round steps of 1, 2 or 5 times a power of ten for the axes' ticks, the
// finest whose labels keep clear of each other.
ContourLevels axisTicks(double low, double high, double paperLength, int decimalsWidth) {
    for (int count = 10; count > 1; --count) {
        const ContourLevels c = chooseContourLevels(low, high, count);
        const double spacing = paperLength * c.step / (high - low);
        if (spacing > decimalsWidth * 1.6 + 3.0) return c;
    }
    return chooseContourLevels(low, high, 1);
}

void writeAxes(std::ostream& out, const Frame& f, const Units& u) {
    rect(out, f.box(), "none", kInk, 0.35);
    out << "<g class=\"axes\" fill=\"" << kInk << "\">\n";
    const double eps = 1e-9 * std::max(f.extent.width(), f.extent.height());
    auto widest = [](const ContourLevels& c) {
        std::size_t w = 0;
        for (double v : c.levels) w = std::max(w, formatNumber(v, c.decimals).size());
        return static_cast<int>(w);
    };
    ContourLevels xs = axisTicks(f.extent.xMin, f.extent.xMax, f.width, 6);
    xs = axisTicks(f.extent.xMin, f.extent.xMax, f.width, widest(xs));
    const ContourLevels ys = axisTicks(f.extent.yMin, f.extent.yMax, f.height, 1);
    const double bottom = f.top + f.height;
    for (double x : xs.levels) {
        if (x < f.extent.xMin - eps || x > f.extent.xMax + eps) continue;
        const double p = f.px(x);
        line(out, p, bottom, p, bottom + 1.5, kInk, 0.25);
        line(out, p, f.top, p, f.top - 1.5, kInk, 0.25);
        text(out, p, bottom + 4.4, formatNumber(x, xs.decimals), {kText, false, Anchor::Middle});
    }
    double labelWidth = 0.0;
    for (double y : ys.levels) {
        if (y < f.extent.yMin - eps || y > f.extent.yMax + eps) continue;
        const double p = f.py(y);
        line(out, f.left - 1.5, p, f.left, p, kInk, 0.25);
        line(out, f.left + f.width, p, f.left + f.width + 1.5, p, kInk, 0.25);
        const Box b = text(out, f.left - 2.2, centredBaseline(p, kText),
                           formatNumber(y, ys.decimals), {kText, false, Anchor::End});
        labelWidth = std::max(labelWidth, b.right - b.left);
    }
    text(out, f.left + f.width / 2, bottom + 9.0, "X (" + u.length + ")",
         {kLabel, true, Anchor::Middle});
    const double x = f.left - 2.2 - labelWidth - 2.0;
    const double y = f.top + f.height / 2;
    out << "<text x=\"" << mm(x) << "\" y=\"" << mm(y) << "\" font-size=\"" << mm(kLabel)
        << "\" font-weight=\"bold\" text-anchor=\"middle\" transform=\"rotate(-90 " << mm(x) << ' '
        << mm(y) << ")\">" << xmlText("Y (" + u.length + ")") << "</text>\n";
    out << "</g>\n";
}

// The outline of an area on the sheet, as polygon corners (a circle as its
// box, for placing labels).
struct AreaShapeOnSheet {
    std::vector<PlanPosition> corners;  // rectangles and spread areas
    double cx = 0.0, cy = 0.0, radius = 0.0;
    bool circle = false;
    Box bounds;

    bool contains(double x, double y) const {
        if (circle) return std::hypot(x - cx, y - cy) <= radius;
        bool inside = false;
        for (std::size_t k = 0, l = corners.size() - 1; k < corners.size(); l = k++) {
            const PlanPosition& a = corners[k];
            const PlanPosition& b = corners[l];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }
    bool containsBox(const Box& b) const {
        return contains(b.left, b.top) && contains(b.right, b.top) && contains(b.left, b.bottom) &&
               contains(b.right, b.bottom);
    }
};

AreaShapeOnSheet areaOnSheet(const Frame& f, const LoadedArea& area) {
    const PlanOutline outline = planOutline(area);
    AreaShapeOnSheet s;
    s.cx = f.px(outline.centre.x);
    s.cy = f.py(outline.centre.y);
    if (outline.circle) {
        s.circle = true;
        s.radius = outline.radius * f.scale;
        s.bounds = {s.cx - s.radius, s.cy - s.radius, s.cx + s.radius, s.cy + s.radius};
        return s;
    }
    for (const PlanPosition& c : outline.corners) s.corners.push_back({f.px(c.x), f.py(c.y)});
    // The sheet's y runs downwards.
    const PlanBox box = planBox(area);
    s.bounds = {f.px(box.xMin), f.py(box.yMax), f.px(box.xMax), f.py(box.yMin)};
    return s;
}

void writeAreaOutlines(std::ostream& out, const Frame& f, const Problem& problem) {
    out << "<g class=\"areas\" fill=\"none\" stroke=\"" << kAreaInk
        << "\" stroke-width=\"0.45\" stroke-linejoin=\"miter\">\n";
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const LoadedArea& area = problem.areas[a];
        const AreaShapeOnSheet s = areaOnSheet(f, area);
        if (s.circle) {
            out << "<circle class=\"circle\" cx=\"" << mm(s.cx) << "\" cy=\"" << mm(s.cy)
                << "\" r=\"" << mm(s.radius) << "\"/>\n";
            continue;
        }
        out << "<polygon class=\"" << (area.shape == Rectangle ? "rectangle" : "spread") << "\"";
        if (area.shape == Spread) out << " stroke-dasharray=\"2 1\"";
        out << " points=\"";
        for (std::size_t k = 0; k < s.corners.size(); ++k)
            out << (k ? " " : "") << mm(s.corners[k].x) << ',' << mm(s.corners[k].y);
        out << "\"/>\n";
    }
    out << "</g>\n";
}

// A leader from a point to the nearest point of a label's box.
void leader(std::ostream& out, double x, double y, const Box& b, double startGap) {
    const double tx = std::clamp(x, b.left, b.right);
    const double ty = std::clamp(y, b.top, b.bottom);
    const double d = std::hypot(tx - x, ty - y);
    if (d <= startGap) return;
    const double sx = x + (tx - x) * startGap / d;
    const double sy = y + (ty - y) * startGap / d;
    line(out, sx, sy, tx, ty, kInk, 0.15, "class=\"leader\"");
}

struct Placement {
    double x = 0.0, baseline = 0.0;
    Anchor anchor = Anchor::Start;
    Box box;
    bool withLeader = false;
};

// Places close beside (x, y) first, then farther out with a leader; nothing
// when no place is free.
std::optional<Placement> placeBeside(const LabelBoard& board, double x, double y,
                                     std::string_view label, double size, bool bold,
                                     double clearance, const std::vector<Box>& avoidLeader) {
    const double asc = 0.93 * size;
    const double d = clearance + 0.4;
    const std::array<std::tuple<double, double, Anchor>, 8> close = {{
        {x + d, y - d, Anchor::Start},
        {x + d, y + d + asc, Anchor::Start},
        {x - d, y - d, Anchor::End},
        {x - d, y + d + asc, Anchor::End},
        {x + d + 0.3, centredBaseline(y, size), Anchor::Start},
        {x - d - 0.3, centredBaseline(y, size), Anchor::End},
        {x, y - d - 0.2, Anchor::Middle},
        {x, y + d + asc + 0.2, Anchor::Middle},
    }};
    for (const auto& [cx, cb, anchor] : close) {
        const Box b = textBox(cx, cb, label, size, bold, anchor);
        if (board.isFree(b)) return Placement{cx, cb, anchor, b, false};
    }
    for (double r : {5.0, 8.0, 12.0, 17.0, 23.0, 30.0})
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

constexpr double kMarkerRadius = 0.9;

Box markerBox(const Frame& f, const SettlementPoint& p) {
    const double x = f.px(p.x), y = f.py(p.y);
    return {x - kMarkerRadius - 0.2, y - kMarkerRadius - 0.2, x + kMarkerRadius + 0.2,
            y + kMarkerRadius + 0.2};
}

std::string areaLabel(const Problem& problem, int a) {
    int spread = 0;
    for (int k = 0; k <= a; ++k)
        if (problem.areas[k].shape == Spread) ++spread;
    return problem.areas[a].shape == Spread ? "SPREAD " + std::to_string(spread)
                                            : trimmed(problem.areas[a].id.view());
}

// Area IDs: inside the outline where they fit clear of the points, else
// beside it, else farther out with a leader to the area's centre.
void writeAreaLabels(std::ostream& out, const Frame& f, const Problem& problem, LabelBoard& board,
                     std::vector<Box>& obstacles) {
    out << "<g class=\"area-labels\" fill=\"" << kAreaInk << "\" " << kHalo << ">\n";
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const std::string label = areaLabel(problem, a);
        if (label.empty()) continue;
        const AreaShapeOnSheet s = areaOnSheet(f, problem.areas[a]);
        std::optional<Placement> place;
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0},
                                     {0.0, -3.5},
                                     {0.0, 3.5},
                                     {0.0, -7.0},
                                     {0.0, 7.0},
                                     {-8.0, 0.0},
                                     {8.0, 0.0}}) {
            const double baseline = centredBaseline(s.cy + dy, kLabel);
            const Box b = textBox(s.cx + dx, baseline, label, kLabel, true, Anchor::Middle);
            if (s.containsBox(b.grown(0.5)) && board.isFree(b)) {
                place = Placement{s.cx + dx, baseline, Anchor::Middle, b, false};
                break;
            }
        }
        if (!place) {
            // Just outside the outline: above, below, right, left.
            const Box& o = s.bounds;
            const std::array<std::tuple<double, double, Anchor>, 4> beside = {{
                {s.cx, o.top - 0.8 - 0.24 * kLabel, Anchor::Middle},
                {s.cx, o.bottom + 0.8 + 0.93 * kLabel, Anchor::Middle},
                {o.right + 1.0, centredBaseline(s.cy, kLabel), Anchor::Start},
                {o.left - 1.0, centredBaseline(s.cy, kLabel), Anchor::End},
            }};
            for (const auto& [x, baseline, anchor] : beside) {
                const Box b = textBox(x, baseline, label, kLabel, true, anchor);
                if (board.isFree(b)) {
                    place = Placement{x, baseline, anchor, b, false};
                    break;
                }
            }
        }
        if (!place)
            place = placeBeside(
                board, s.cx, s.cy, label, kLabel, true,
                std::max(s.bounds.right - s.bounds.left, s.bounds.bottom - s.bounds.top) / 2.0,
                obstacles);
        if (!place) continue;
        board.take(place->box);
        obstacles.push_back(place->box);
        if (place->withLeader) leader(out, s.cx, s.cy, place->box, 0.0);
        text(out, place->x, place->baseline, label,
             {kLabel, true, place->anchor, "class=\"area-label\""});
    }
    out << "</g>\n";
}

void writePoints(std::ostream& out, const Frame& f, const Problem& problem,
                 const SettlementResults& results, const Units& u, LabelBoard& board,
                 std::vector<Box>& obstacles) {
    out << "<g class=\"settlement-points\">\n";
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        const float total = results.totalSettlement[p];
        out << "<g class=\"settlement-point\" data-number=\"" << point.number << "\" data-x=\""
            << exact(point.x) << "\" data-y=\"" << exact(point.y) << "\" data-total=\""
            << exact(total) << "\">\n";
        out << "<title>"
            << xmlText("Settlement point " + std::to_string(point.number) +
                       " at X = " + coordinate(point.x) + ", Y = " + coordinate(point.y) + " " +
                       u.length + ", from layer " + std::to_string(point.firstLayer) +
                       ": total settlement " + tableSettlement(total) + " " + u.settlement)
            << "</title>\n";
        out << "<circle class=\"point-marker\" cx=\"" << mm(f.px(point.x)) << "\" cy=\""
            << mm(f.py(point.y)) << "\" r=\"" << mm(kMarkerRadius)
            << "\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
        out << "</g>\n";
    }
    out << "</g>\n";
    out << "<g class=\"point-labels\" fill=\"#000000\" " << kHalo << ">\n";
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        const std::string label =
            std::to_string(point.number) + ": " + tableSettlement(results.totalSettlement[p]);
        const double x = f.px(point.x), y = f.py(point.y);
        const auto place = placeBeside(board, x, y, label, kText, false, kMarkerRadius, obstacles);
        if (!place) continue;
        board.take(place->box);
        obstacles.push_back(place->box);
        if (place->withLeader) leader(out, x, y, place->box, kMarkerRadius + 0.2);
        text(out, place->x, place->baseline, label,
             {kText, false, place->anchor, "class=\"point-label\""});
    }
    out << "</g>\n";
}

void writeFindingMarks(std::ostream& out, const Frame& f, const SettlementGrid& grid,
                       const Problem& problem, const Findings& fd) {
    const double cx = f.px(grid.x(fd.peak.i));
    const double cy = f.py(grid.y(fd.peak.j));
    out << "<g class=\"largest-settlement\" data-x=\"" << exact(grid.x(fd.peak.i)) << "\" data-y=\""
        << exact(grid.y(fd.peak.j)) << "\" data-value=\"" << exact(fd.peak.value)
        << "\" stroke=\"#000000\" stroke-width=\"0.45\">\n";
    out << "<path d=\"M" << mm(cx - 1.8) << ' ' << mm(cy - 1.8) << 'L' << mm(cx + 1.8) << ' '
        << mm(cy + 1.8) << 'M' << mm(cx - 1.8) << ' ' << mm(cy + 1.8) << 'L' << mm(cx + 1.8) << ' '
        << mm(cy - 1.8) << "\"/>\n</g>\n";
    if (fd.span.value > 0.0) {
        const double x1 = f.px(grid.x(fd.span.i1)), y1 = f.py(grid.y(fd.span.j1));
        const double x2 = f.px(grid.x(fd.span.i2)), y2 = f.py(grid.y(fd.span.j2));
        out << "<g class=\"largest-distortion\" data-value=\"" << exact(fd.span.value)
            << "\" stroke=\"" << kSpanInk << "\" fill=\"" << kSpanInk << "\">\n";
        line(out, x1, y1, x2, y2, kSpanInk, 0.6, "stroke-linecap=\"round\"");
        for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y2}})
            out << "<circle cx=\"" << mm(x) << "\" cy=\"" << mm(y) << "\" r=\"0.6\"/>\n";
        out << "</g>\n";
    }
    if (!fd.pairs.empty() && fd.pairs.front().value > 0.0) {
        const SettlementPoint& a = problem.points[fd.pairs.front().first];
        const SettlementPoint& b = problem.points[fd.pairs.front().second];
        out << "<g class=\"largest-point-distortion\" data-value=\""
            << exact(fd.pairs.front().value) << "\">\n";
        line(out, f.px(a.x), f.py(a.y), f.px(b.x), f.py(b.y), kPairInk, 0.5,
             "stroke-dasharray=\"1.6 0.8\"");
        out << "</g>\n";
    }
}

// The legend of bands and symbols; returns where it ends.
double writeLegend(std::ostream& out, const Findings& fd, const Problem& problem, const Units& u) {
    const ContourLevels& c = fd.levels;
    const std::size_t bands = c.levels.size() - 1;
    out << "<g class=\"legend\" fill=\"" << kInk << "\">\n";
    text(out, kPanelX, 17.0, "TOTAL SETTLEMENT", {kHeading, true});
    text(out, kPanelX, 21.2, u.settlementLong + " (" + u.settlement + ")", {kText});
    const double top = 25.5;
    const double boxHeight = std::clamp(70.0 / static_cast<double>(bands), 3.0, 6.0);
    for (std::size_t k = 0; k < bands; ++k) {
        // Largest settlements on top.
        const double y = top + static_cast<double>(bands - 1 - k) * boxHeight;
        rect(out, {kPanelX, y, kPanelX + 8.0, y + boxHeight}, bandColour(c, k), kContourInk, 0.15);
    }
    for (std::size_t k = 0; k <= bands; ++k) {
        const double y = top + static_cast<double>(bands - k) * boxHeight;
        text(out, kPanelX + 10.0, centredBaseline(y, kText), levelText(c, k), {kText});
    }
    const double bandsEnd = top + static_cast<double>(bands) * boxHeight + 3.0;

    // Symbols.
    const double sx = 338.0, tx = 350.0;
    double y = 27.0;
    auto row = [&](std::string_view label) {
        text(out, tx, centredBaseline(y, kText), label, {kText});
        y += 5.0;
    };
    out << "<circle cx=\"" << mm(sx + 4) << "\" cy=\"" << mm(y) << "\" r=\"" << mm(kMarkerRadius)
        << "\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
    row("SETTLEMENT POINT, NO.: TOTAL");
    rect(out, {sx, y - 1.5, sx + 8, y + 1.5}, "none", kAreaInk, 0.45);
    row("LOADED AREA");
    if (problem.control.spreadAreaCount > 0) {
        out << "<rect x=\"" << mm(sx) << "\" y=\"" << mm(y - 1.5)
            << "\" width=\"8.00\" height=\"3.00\" fill=\"none\" stroke=\"" << kAreaInk
            << "\" stroke-width=\"0.45\" stroke-dasharray=\"2 1\"/>\n";
        row("SPREAD AREA AT ITS PLAN SIZE");
    }
    line(out, sx, y, sx + 8, y, kContourInk, 0.18);
    row("CONTOUR OF TOTAL SETTLEMENT");
    line(out, sx + 2.2, y - 1.8, sx + 5.8, y + 1.8, "#000000", 0.45);
    line(out, sx + 2.2, y + 1.8, sx + 5.8, y - 1.8, "#000000", 0.45);
    row("LARGEST SETTLEMENT ON THE GRID");
    line(out, sx, y, sx + 8, y, kSpanInk, 0.6);
    row("LARGEST DISTORTION OVER THE SPAN");
    line(out, sx, y, sx + 8, y, kPairInk, 0.5, "stroke-dasharray=\"1.6 0.8\"");
    row("LARGEST DISTORTION, POINT PAIR");
    out << "</g>\n";
    return std::max(bandsEnd, y);
}

double writeFindingsText(std::ostream& out, const SettlementGrid& grid, const Problem& problem,
                         const Findings& fd, const Units& u, double y) {
    const double lead = 3.3;
    auto at = [&](double i, double j) {
        return "X = " + formatNumber(grid.x(static_cast<int>(i)), 2) +
               ", Y = " + formatNumber(grid.y(static_cast<int>(j)), 2);
    };
    out << "<g class=\"findings\" fill=\"" << kInk << "\">\n";
    text(out, kPanelX, y, "FINDINGS", {kHeading, true});
    y += lead + 0.8;
    const double fit = kPanelRight - kPanelX - 3.0;
    auto say = [&](const std::string& s, double indent = 0.0, bool bold = false) {
        text(out, kPanelX + indent, y, s, {kText, bold}, fit - indent);
        y += lead;
    };
    say("Largest settlement on the grid: " + tableSettlement(fd.peak.value) + " " + u.settlement,
        0.0, true);
    say("at " + at(fd.peak.i, fd.peak.j) + " " + u.length, 3.0);
    say("Angular distortion over a span of " + formatNumber(fd.spanLength, 2) + " " + u.length +
            ": " + distortionRatio(fd.span.value),
        0.0, true);
    if (fd.span.value > 0.0)
        say("between " + at(fd.span.i1, fd.span.j1) + " and " + at(fd.span.i2, fd.span.j2) + " " +
                u.length,
            3.0);
    if (fd.spanUnderTwoSpacings) say("(span under two grid spacings: refine the grid)", 3.0);
    say("Angular distortion between settlement points:", 0.0, true);
    if (fd.pairs.empty()) say("fewer than two settlement points at distinct places", 3.0);
    for (const PointPairDistortion& p : fd.pairs)
        say(distortionRatio(p.value) + "  points " +
                std::to_string(problem.points[p.first].number) + " and " +
                std::to_string(problem.points[p.second].number) + ", " +
                formatNumber(p.distance, 2) + " " + u.length + " apart",
            3.0);
    say("Grid points computed from layer 1; settlement points", 0.0);
    say("from their own first layer (Table 7).", 0.0);
    out << "</g>\n";
    return y;
}

void writePointSchedule(std::ostream& out, const Problem& problem, const SettlementResults& results,
                        const Units& u, double y) {
    const int points = problem.control.pointCount;
    if (points <= 0) return;
    out << "<g class=\"point-schedule\" fill=\"" << kInk << "\">\n";
    text(out, kPanelX, y, "SETTLEMENT POINTS", {kHeading, true});
    y += 4.2;
    const int columns = points > 11 ? 2 : 1;
    const int rows = (points + columns - 1) / columns;
    const double width = 52.0;
    const double lead = 3.0;
    for (int c = 0; c < columns; ++c) {
        const double x = kPanelX + c * width;
        text(out, x + 5.0, y, "NO.", {kSmall, true, Anchor::End});
        text(out, x + 18.0, y, "X " + u.length, {kSmall, true, Anchor::End});
        text(out, x + 31.0, y, "Y " + u.length, {kSmall, true, Anchor::End});
        text(out, x + 48.0, y, "TOTAL " + u.settlement, {kSmall, true, Anchor::End});
        for (int r = 0; r < rows; ++r) {
            const int p = c * rows + r;
            if (p >= points) break;
            const SettlementPoint& point = problem.points[p];
            const double b = y + lead * (r + 1);
            text(out, x + 5.0, b, std::to_string(point.number), {kSmall + 0.2, false, Anchor::End});
            text(out, x + 18.0, b, coordinate(point.x), {kSmall + 0.2, false, Anchor::End});
            text(out, x + 31.0, b, coordinate(point.y), {kSmall + 0.2, false, Anchor::End});
            text(out, x + 48.0, b, tableSettlement(results.totalSettlement[p]),
                 {kSmall + 0.2, false, Anchor::End, "class=\"schedule-total\""});
        }
    }
    out << "</g>\n";
}

std::string scaleText(double n) {
    return "1:" + formatNumber(n, 0);
}

void writeScaleBar(std::ostream& out, const Frame& f, const Units& u, double ratio) {
    // A round length of at most 60 mm on the sheet, in four parts.
    const double most = 60.0 / f.scale;
    const double magnitude = std::pow(10.0, std::floor(std::log10(most)));
    double length = magnitude;
    for (double k : {1.0, 2.0, 5.0})
        if (k * magnitude <= most) length = k * magnitude;
    const int decimals = length < 1.0 ? static_cast<int>(std::ceil(-std::log10(length))) + 1 : 0;
    const double x0 = kPlanLeft;
    const double y = 276.0;
    const double part = length * f.scale / 4.0;
    out << "<g class=\"scale-bar\" fill=\"" << kInk << "\">\n";
    for (int k = 0; k < 4; ++k)
        rect(out, {x0 + k * part, y, x0 + (k + 1) * part, y + 1.6},
             k % 2 == 0 ? "#000000" : "#ffffff", "#000000", 0.2);
    for (int k = 0; k <= 4; k += 2)
        text(out, x0 + k * part, y + 4.8,
             formatNumber(length * k / 4.0, decimals) + (k == 4 ? " " + u.length : ""),
             {kText, false, Anchor::Middle});
    text(out, x0 + 4 * part + 8.0, y + 2.0, "SCALE " + scaleText(ratio) + " (A3)",
         {kLabel, true, Anchor::Start, "class=\"scale-ratio\""});
    out << "</g>\n";
}

void writeTitleBlock(std::ostream& out, const Problem& problem, const Units& u,
                     const DrawingInfo& info, const SettlementGrid& grid, double ratio) {
    const double x0 = kPanelLeft, x1 = kFrameRight, mid = 355.0;
    out << "<g class=\"title-block\" fill=\"" << kInk << "\">\n";
    out << "<g fill=\"none\" stroke=\"" << kInk << "\" stroke-width=\"0.35\">\n";
    rect(out, {x0, kTitleBlockTop, x1, kFrameBottom}, "none", kInk, 0.5);
    for (double y : {253.0, 261.0, 269.0, 277.0}) line(out, x0, y, x1, y, kInk, 0.25);
    line(out, mid, 261.0, mid, kFrameBottom, kInk, 0.25);
    out << "</g>\n";
    const TextStyle caption{kSmall, false, Anchor::Start, "fill=\"#555555\""};
    auto cell = [&](double x, double w, double top, std::string_view name,
                    const std::string& value) {
        text(out, x + 1.5, top + 2.4, name, caption);
        text(out, x + 1.5, top + 6.4, value, {kText, true}, w - 3.0);
    };
    text(out, x0 + 1.5, kTitleBlockTop + 2.4, "PROJECT", caption);
    text(out, x0 + 1.5, kTitleBlockTop + 6.6, trimmed(problem.control.titleLines[0].view()),
         {2.5, true}, x1 - x0 - 3.0);
    text(out, x0 + 1.5, kTitleBlockTop + 11.2, trimmed(problem.control.titleLines[1].view()),
         {kText}, x1 - x0 - 3.0);
    cell(x0, x1 - x0, 253.0, "DRAWING", "SETTLEMENT MAP - TOTAL SETTLEMENT IN " + u.settlementLong);
    cell(x0, mid - x0, 261.0, "UNITS",
         "LENGTH " + u.length + ", PRESSURE " + u.pressure + ", SETTLEMENT " + u.settlement);
    cell(mid, x1 - mid, 261.0, "SCALE", scaleText(ratio) + " ON A3 LANDSCAPE");
    cell(x0, mid - x0, 269.0, "PROGRAM", "settlement-map " + info.version);
    cell(mid, x1 - mid, 269.0, "DATE OF RUN", info.date);
    cell(x0, mid - x0, 277.0, "GRID",
         std::to_string(grid.size) + " x " + std::to_string(grid.size) + " POINTS, FROM LAYER 1");
    cell(mid, x1 - mid, 277.0, "DISTORTION SPAN", formatNumber(info.span, 2) + " " + u.length);
    out << "</g>\n";
}

}  // namespace

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

std::string xmlText(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += (c >= 0x20 && c < 0x7f) ? ch : '?';
        }
    }
    return out;
}

std::string tableSettlement(float total) {
    return trimmed(formatFixed(total, 8, 3));
}

double planScale(double groundWidth, double groundHeight, double spaceWidth, double spaceHeight) {
    const double least = std::max({groundWidth / spaceWidth, groundHeight / spaceHeight, 1.0});
    double magnitude = std::pow(10.0, std::floor(std::log10(least)));
    for (;; magnitude *= 10.0)
        for (double k : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.5}) {
            const double n = k * magnitude;
            if (n >= least * (1.0 - 1e-12) && n == std::floor(n)) return n;
        }
}

std::string renderMapSvg(const Problem& problem, const SettlementGrid& grid,
                         const SettlementResults& deckResults, const DrawingInfo& info,
                         bool standalone) {
    const Units u = unitsOf(problem);
    const Findings fd = findingsOf(problem, grid, deckResults, u, info.span);

    Frame f;
    f.extent = grid.extent;
    f.gridSize = grid.size;
    const double w = std::max(grid.extent.width(), 1e-9);
    const double h = std::max(grid.extent.height(), 1e-9);
    const double ratio = planScale(w * u.groundMillimetres, h * u.groundMillimetres,
                                   kPlanRight - kPlanLeft, kPlanBottom - kPlanTop);
    f.scale = u.groundMillimetres / ratio;
    f.width = w * f.scale;
    f.height = h * f.scale;
    f.left = (kPlanLeft + kPlanRight - f.width) / 2.0;
    f.top = (kPlanTop + kPlanBottom - f.height) / 2.0;

    std::ostringstream out;
    if (standalone) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"settlement-map\" width=\""
        << mm(kSheetWidth) << "mm\" height=\"" << mm(kSheetHeight) << "mm\" viewBox=\"0 0 "
        << mm(kSheetWidth) << ' ' << mm(kSheetHeight)
        << "\" font-family=\"Arial, 'Liberation Sans', Helvetica, sans-serif\">\n";
    out << "<title>" << xmlText("Settlement map: " + trimmed(problem.control.titleLines[0].view()))
        << "</title>\n";
    out << "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" << mm(kSheetWidth)
        << "\" height=\"" << mm(kSheetHeight) << "\" fill=\"#ffffff\"/>\n";
    rect(out, {kFrameLeft, kFrameTop, kFrameRight, kFrameBottom}, "none", kInk, 0.7);
    line(out, kPanelLeft, kFrameTop, kPanelLeft, kFrameBottom, kInk, 0.35);
    text(out, kFrameLeft + 4.0, kFrameTop + 7.0,
         "PLAN - TOTAL SETTLEMENT IN " + u.settlementLong + " (" + u.settlement + ")",
         {3.2, true, Anchor::Start, "class=\"plan-heading\""});

    writeBands(out, f, grid, fd, u);
    const SheetLines sheet = writeContourLines(out, f, grid, fd);
    writeAxes(out, f, u);
    writeAreaOutlines(out, f, problem);
    writeFindingMarks(out, f, grid, problem, fd);

    // Labels in order of importance: the points themselves and the findings'
    // marks are kept clear, then area IDs, point labels, contour labels.
    LabelBoard board(f.box().grown(-0.6));
    std::vector<Box> obstacles;
    for (int p = 0; p < problem.control.pointCount; ++p) {
        board.take(markerBox(f, problem.points[p]));
        obstacles.push_back(markerBox(f, problem.points[p]));
    }
    {
        const double cx = f.px(grid.x(fd.peak.i)), cy = f.py(grid.y(fd.peak.j));
        board.take({cx - 1.9, cy - 1.9, cx + 1.9, cy + 1.9});
    }
    writeAreaLabels(out, f, problem, board, obstacles);
    writePoints(out, f, problem, deckResults, u, board, obstacles);
    writeContourLabels(out, sheet, fd, board);

    const double legendEnd = writeLegend(out, fd, problem, u);
    const double findingsEnd = writeFindingsText(out, grid, problem, fd, u, legendEnd + 5.0);
    writePointSchedule(out, problem, deckResults, u, findingsEnd + 3.0);
    writeScaleBar(out, f, u, ratio);
    writeTitleBlock(out, problem, u, info, grid, ratio);
    out << "</svg>\n";
    return out.str();
}

}  // namespace settle::map
