#include "map/DxfExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "map/Contours.h"
#include "map/LoadSchedule.h"
#include "map/MapFindings.h"
#include "map/SheetLayout.h"
#include "map/SheetText.h"
#include "model/PlanGeometry.h"
#include "model/Units.h"
#include "record/Utf8.h"

namespace settle::map {

namespace {

// The lettering is the sheet's label size at the plan's scale, so that the
// drawing plotted at the sheet's scale letters as the sheet does; a point's
// label starts this many letter heights beside and above its point, a
// section's name this many beyond the line's end.
constexpr double kPointLabelOffset = 0.6;
constexpr double kSectionNameOffset = 1.0;
// Spread areas are dashed as on the sheet: 2 mm dashes, 1 mm gaps at its
// scale.
constexpr double kSpreadDash = 2.0;
constexpr double kSpreadGap = 1.0;

// The layers' colours, from AutoCAD's colour index: brown contours, blue
// areas, black (white on a dark screen) points, magenta for the distortion
// over the span and red sections, near the sheet's inks.
struct LayerEntry {
    std::string_view name;
    int colour;
    std::string_view lineType;
};
constexpr LayerEntry kLayers[] = {
    {"0", 7, "CONTINUOUS"},
    {kDxfContourLayer, 32, "CONTINUOUS"},
    {kDxfAreaLayer, 5, "CONTINUOUS"},
    {kDxfSpreadLayer, 5, "DASHED"},
    {kDxfPointLayer, 7, "CONTINUOUS"},
    {kDxfSpanLayer, 6, "CONTINUOUS"},
    {kDxfPeakLayer, 7, "CONTINUOUS"},
    {kDxfPointPairLayer, 5, "DASHED"},
    {kDxfSectionLayer, 1, "CONTINUOUS"},
};

// No NaN nor infinity is ever written: the drawing is refused instead.
void requireFinite(double value) {
    if (!std::isfinite(value))
        throw std::runtime_error("a value of the DXF drawing is not a finite number");
}

// A real value as the file carries it: six decimals, trailing zeros left
// off but one, never "-0".
std::string dxfReal(double value) {
    requireFinite(value);
    std::string s = formatNumber(value, 6);
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
}

// A TEXT's string: dxfText, where a percent sign beside another is written
// "%%%", which AutoCAD letters as one: "%%" starts one of its control codes
// (%%d a degree sign), a percent sign alone is itself.
std::string textValue(std::string_view text) {
    const std::string in = dxfText(text);
    std::string out;
    for (std::size_t k = 0; k < in.size(); ++k) {
        const bool paired = in[k] == '%' && ((k > 0 && in[k - 1] == '%') ||
                                             (k + 1 < in.size() && in[k + 1] == '%'));
        out += paired ? std::string_view("%%%") : std::string_view(&in[k], 1);
    }
    return out;
}

// The extent of what the drawing holds, in plan and in elevation.
struct Extent {
    double lo[3] = {std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};

    void add(double x, double y, double z) {
        const double v[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
};

// The group codes and values of a DXF file, one a line, the code
// right-aligned in three places as AutoCAD writes it.
class DxfWriter {
  public:
    void tag(int code, std::string_view value) {
        char number[8];
        std::snprintf(number, sizeof number, "%3d", code);
        out_ += number;
        out_ += "\r\n";
        out_ += value;
        out_ += "\r\n";
    }
    void real(int code, double value) { tag(code, dxfReal(value)); }
    // The value as written.
    std::string fixed(int code, double value, int decimals) {
        requireFinite(value);
        std::string text = formatNumber(value, decimals);
        tag(code, text);
        return text;
    }
    void integer(int code, int value) { tag(code, std::to_string(value)); }
    void point(int code, double x, double y, double z) {
        real(code, x);
        real(code + 10, y);
        real(code + 20, z);
    }
    void append(const std::string& text) { out_ += text; }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

// The entities, with the extent they reach.
class EntityWriter {
  public:
    explicit EntityWriter(double textHeight) : textHeight_(textHeight) {}

    // A polyline at one elevation; closed joins its last vertex to its first.
    void polyline(std::string_view layer, const std::vector<PlanPosition>& points, bool closed,
                  double elevation) {
        out_.tag(0, "POLYLINE");
        out_.tag(8, layer);
        out_.integer(66, 1);
        out_.point(10, 0.0, 0.0, elevation);
        out_.integer(70, closed ? 1 : 0);
        for (const PlanPosition& p : points) {
            out_.tag(0, "VERTEX");
            out_.tag(8, layer);
            out_.point(10, p.x, p.y, elevation);
            extent_.add(p.x, p.y, elevation);
        }
        out_.tag(0, "SEQEND");
        out_.tag(8, layer);
    }

    void circle(std::string_view layer, const PlanPosition& centre, double radius) {
        out_.tag(0, "CIRCLE");
        out_.tag(8, layer);
        out_.point(10, centre.x, centre.y, 0.0);
        out_.real(40, radius);
        extent_.add(centre.x - radius, centre.y - radius, 0.0);
        extent_.add(centre.x + radius, centre.y + radius, 0.0);
    }

    // A point at an elevation written to `decimals` places.
    void point(std::string_view layer, double x, double y, double elevation, int decimals) {
        out_.tag(0, "POINT");
        out_.tag(8, layer);
        out_.real(10, x);
        out_.real(20, y);
        const std::string z = out_.fixed(30, elevation, decimals);
        extent_.add(x, y, std::stod(z));
    }

    void line(std::string_view layer, const PlanPosition& a, const PlanPosition& b) {
        out_.tag(0, "LINE");
        out_.tag(8, layer);
        out_.point(10, a.x, a.y, 0.0);
        out_.point(11, b.x, b.y, 0.0);
        extent_.add(a.x, a.y, 0.0);
        extent_.add(b.x, b.y, 0.0);
    }

    // A text from its start on its baseline, or centred on `at` both ways.
    void text(std::string_view layer, const PlanPosition& at, std::string_view text, bool centred) {
        out_.tag(0, "TEXT");
        out_.tag(8, layer);
        out_.point(10, at.x, at.y, 0.0);
        out_.real(40, textHeight_);
        out_.tag(1, textValue(text));
        if (centred) {
            out_.integer(72, 1);
            out_.point(11, at.x, at.y, 0.0);
            out_.integer(73, 2);
        }
        extent_.add(at.x, at.y, 0.0);
    }

    double textHeight() const { return textHeight_; }
    const Extent& extent() const { return extent_; }
    std::string take() { return out_.take(); }

  private:
    DxfWriter out_;
    Extent extent_;
    double textHeight_;
};

// Grid index space (column, row) to the plan, as the sheet places the grid.
PlanPosition gridPlace(const SettlementGrid& grid, const PlanPosition& at) {
    if (grid.size < 2) return {grid.extent.xMin, grid.extent.yMin};
    return {grid.extent.xMin + at.x * grid.extent.width() / (grid.size - 1),
            grid.extent.yMin + at.y * grid.extent.height() / (grid.size - 1)};
}

void writeContours(EntityWriter& w, const SettlementGrid& grid, const ContourLevels& levels) {
    const auto lines = contourLines(drawnGrid(grid), levels.levels);
    for (std::size_t k = 0; k < lines.size(); ++k)
        for (const Polyline& pl : lines[k]) {
            // A line that runs round repeats its first point at its end.
            const bool closed =
                pl.size() > 2 && pl.front().x == pl.back().x && pl.front().y == pl.back().y;
            std::vector<PlanPosition> points;
            for (std::size_t v = 0; v + (closed ? 1 : 0) < pl.size(); ++v)
                points.push_back(gridPlace(grid, pl[v]));
            w.polyline(kDxfContourLayer, points, closed, levels.levels[k]);
        }
}

void writeAreas(EntityWriter& w, const Problem& problem) {
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const LoadedArea& area = problem.areas[a];
        const std::string_view layer = area.shape == Spread ? kDxfSpreadLayer : kDxfAreaLayer;
        const PlanOutline outline = planOutline(area);
        if (outline.circle)
            w.circle(layer, outline.centre, outline.radius);
        else
            w.polyline(layer, {outline.corners.begin(), outline.corners.end()}, true, 0.0);
        w.text(layer, outline.centre, areaLabel(problem, a), true);
    }
}

void writePoints(EntityWriter& w, const Problem& problem, const SettlementResults& results,
                 const Units& u) {
    const double offset = kPointLabelOffset * w.textHeight();
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        const float total = results.totalSettlement[p];
        // The elevation as the schedule prints the total, to three decimals.
        w.point(kDxfPointLayer, point.x, point.y, total, 3);
        w.text(kDxfPointLayer, {point.x + offset, point.y + offset},
               std::to_string(point.number) + ": " + planSettlement(total, u), false);
    }
}

void writeSpan(EntityWriter& w, const SpanPair& pair) {
    if (!(pair.value > 0.0)) return;
    w.line(kDxfSpanLayer, pair.first, pair.second);
    const PlanPosition middle{(pair.first.x + pair.second.x) / 2.0,
                              (pair.first.y + pair.second.y) / 2.0};
    w.text(kDxfSpanLayer, {middle.x, middle.y + w.textHeight()}, distortionRatio(pair.value), true);
}

// The largest settlement of the grid: a cross as wide as two letters are
// high, at its grid point, and its value as the plan prints a settlement.
void writePeak(EntityWriter& w, const SettlementGrid& grid, const GridPeak& peak, const Units& u) {
    if (grid.total.empty()) return;
    const double x = grid.x(peak.i), y = grid.y(peak.j), half = w.textHeight();
    w.line(kDxfPeakLayer, {x - half, y - half}, {x + half, y + half});
    w.line(kDxfPeakLayer, {x - half, y + half}, {x + half, y - half});
    w.text(kDxfPeakLayer, {x + 1.5 * half, y + 0.5 * half}, planSettlement(peak.value, u), false);
}

// The largest angular distortion between the deck's settlement points, as
// the sheet's findings state it first.
void writePointPair(EntityWriter& w, const Problem& problem,
                    std::span<const PointPairDistortion> pairs) {
    if (pairs.empty() || !(pairs.front().value > 0.0)) return;
    const SettlementPoint& a = problem.points[static_cast<std::size_t>(pairs.front().first)];
    const SettlementPoint& b = problem.points[static_cast<std::size_t>(pairs.front().second)];
    w.line(kDxfPointPairLayer, {a.x, a.y}, {b.x, b.y});
    w.text(kDxfPointPairLayer, {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0 - 1.5 * w.textHeight()},
           distortionRatio(pairs.front().value), true);
}

void writeSections(EntityWriter& w, std::span<const SectionLine> sections) {
    for (const SectionLine& s : sections) {
        const PlanPosition a{s.x1, s.y1}, b{s.x2, s.y2};
        w.line(kDxfSectionLayer, a, b);
        if (s.name.empty()) continue;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double away = kSectionNameOffset * w.textHeight();
        // The name beyond each end along the line (above it, for a line of
        // no length), primed at the second end as on the sheet (A ... A').
        const double ux = length > 0.0 ? (b.x - a.x) / length : 0.0;
        const double uy = length > 0.0 ? (b.y - a.y) / length : 1.0;
        w.text(kDxfSectionLayer, {a.x - ux * away, a.y - uy * away}, s.name, true);
        w.text(kDxfSectionLayer, {b.x + ux * away, b.y + uy * away}, s.name + "'", true);
    }
}

void writeHeader(DxfWriter& out, const Problem& problem, const Units& u, const DrawingInfo& info,
                 const Extent& e, double textHeight) {
    out.tag(0, "SECTION");
    out.tag(2, "HEADER");
    // What the drawing is and its units, for the reader of the file.
    out.tag(999, "SETTLEMENT MAP: " + dxfText(trimmed(problem.control.titleLines[0].view())));
    if (const std::string second = trimmed(problem.control.titleLines[1].view()); !second.empty())
        out.tag(999, dxfText(second));
    out.tag(999, "X AND Y: THE DECK'S PLAN COORDINATES IN " + std::string(u.length));
    out.tag(999, "Z: TOTAL SETTLEMENT" + atTimeText(info) + " IN " + std::string(u.settlementWord) +
                     " (" + std::string(u.settlement) +
                     ") OF THE CONTOUR LINES AND SETTLEMENT POINTS");
    out.tag(999, "settlement-map " + info.version + ", " + info.date);
    out.tag(9, "$ACADVER");
    out.tag(1, "AC1009");
    out.tag(9, "$DWGCODEPAGE");
    out.tag(3, "ANSI_1252");
    out.tag(9, "$INSBASE");
    out.point(10, 0.0, 0.0, 0.0);
    out.tag(9, "$EXTMIN");
    out.point(10, e.lo[0], e.lo[1], e.lo[2]);
    out.tag(9, "$EXTMAX");
    out.point(10, e.hi[0], e.hi[1], e.hi[2]);
    out.tag(9, "$LIMMIN");
    out.real(10, e.lo[0]);
    out.real(20, e.lo[1]);
    out.tag(9, "$LIMMAX");
    out.real(10, e.hi[0]);
    out.real(20, e.hi[1]);
    out.tag(9, "$LUNITS");
    out.integer(70, 2);
    out.tag(9, "$TEXTSTYLE");
    out.tag(7, "STANDARD");
    out.tag(9, "$TEXTSIZE");
    out.real(40, textHeight);
    out.tag(0, "ENDSEC");
}

void writeTables(DxfWriter& out, double dash, double gap, double textHeight) {
    out.tag(0, "SECTION");
    out.tag(2, "TABLES");
    out.tag(0, "TABLE");
    out.tag(2, "LTYPE");
    out.integer(70, 2);
    out.tag(0, "LTYPE");
    out.tag(2, "CONTINUOUS");
    out.integer(70, 0);
    out.tag(3, "Solid line");
    out.integer(72, 65);
    out.integer(73, 0);
    out.real(40, 0.0);
    out.tag(0, "LTYPE");
    out.tag(2, "DASHED");
    out.integer(70, 0);
    out.tag(3, "Dashed __ __ __");
    out.integer(72, 65);
    out.integer(73, 2);
    out.real(40, dash + gap);
    out.real(49, dash);
    out.real(49, -gap);
    out.tag(0, "ENDTAB");
    out.tag(0, "TABLE");
    out.tag(2, "LAYER");
    out.integer(70, static_cast<int>(std::size(kLayers)));
    for (const LayerEntry& layer : kLayers) {
        out.tag(0, "LAYER");
        out.tag(2, layer.name);
        out.integer(70, 0);
        out.integer(62, layer.colour);
        out.tag(6, layer.lineType);
    }
    out.tag(0, "ENDTAB");
    out.tag(0, "TABLE");
    out.tag(2, "STYLE");
    out.integer(70, 1);
    out.tag(0, "STYLE");
    out.tag(2, "STANDARD");
    out.integer(70, 0);
    out.real(40, 0.0);
    out.real(41, 1.0);
    out.real(50, 0.0);
    out.integer(71, 0);
    out.real(42, textHeight);
    out.tag(3, "txt");
    out.tag(4, "");
    out.tag(0, "ENDTAB");
    out.tag(0, "ENDSEC");
}

// Windows code page 1252 ($DWGCODEPAGE ANSI_1252), the code page of a
// Release 12 file's texts: a character's byte in it, or 0 for a character
// it lacks (and for the C0 and C1 controls and DEL).
char codePageByte(char32_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // Its letters and signs at 0x80 to 0x9F.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] != 0 && kHigh[k] == c) return static_cast<char>(0x80 + k);
    return 0;
}

// A character as AutoCAD escapes one: \U+20AC.
std::string unicodeEscape(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "\\U+%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

std::string dxfText(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t k = 0; k < in.size(); ++k) {
        const auto c = static_cast<unsigned char>(in[k]);
        if (c >= 0x80) {
            // A well-formed UTF-8 character, else the Latin-1 character the
            // byte is in a deck written so (a C1 control as '?').
            char32_t character = 0;
            const std::size_t length = utf8Character(in.substr(k), character);
            if (length == 0) character = c;
            if (character < 0xA0) character = U'?';  // a C1 control
            if (length > 0) k += length - 1;
            if (const char byte = codePageByte(character); byte != 0)
                out += byte;
            else if (character <= 0xFFFF)  // \U+ takes four digits
                out += unicodeEscape(character);
            else
                out += '?';
        } else if (c == '\\' && k + 2 < in.size() && (in[k + 1] == 'U' || in[k + 1] == 'M') &&
                   in[k + 2] == '+') {
            out += unicodeEscape(c);
        } else {
            out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
        }
    }
    return out;
}

std::string renderMapDxf(const Problem& problem, const SettlementGrid& grid,
                         const SettlementResults& deckResults, const DrawingInfo& info,
                         const SpanPair& spanPair, std::span<const SectionLine> sections) {
    const Units u = unitsOfCode(problem.control.unitSystem);
    const Findings fd = findingsOf(problem, grid, deckResults, u, info.span, spanPair, info.levels);
    // Sheet millimetres at the plan's scale on the run's sheet, in the
    // deck's length unit.
    const SheetLayout sheet = sheetLayout(info.sheet);
    const double perSheetMillimetre =
        planFrameOf(grid, u.millimetresPerLength, sheet).ratio / u.millimetresPerLength;
    const double textHeight = sheet.letters.label * perSheetMillimetre;

    EntityWriter entities(textHeight);
    writeContours(entities, grid, fd.levels);
    writeAreas(entities, problem);
    writePoints(entities, problem, deckResults, u);
    writeSpan(entities, fd.span);
    writePeak(entities, grid, fd.peak, u);
    writePointPair(entities, problem, fd.pairs);
    writeSections(entities, sections);
    // The grid's extent bounds the plan even where nothing is drawn.
    Extent extent = entities.extent();
    extent.add(grid.extent.xMin, grid.extent.yMin, 0.0);
    extent.add(grid.extent.xMax, grid.extent.yMax, 0.0);

    DxfWriter out;
    writeHeader(out, problem, u, info, extent, textHeight);
    writeTables(out, kSpreadDash * perSheetMillimetre, kSpreadGap * perSheetMillimetre, textHeight);
    out.tag(0, "SECTION");
    out.tag(2, "ENTITIES");
    out.append(entities.take());
    out.tag(0, "ENDSEC");
    out.tag(0, "EOF");
    return out.take();
}

}  // namespace settle::map
