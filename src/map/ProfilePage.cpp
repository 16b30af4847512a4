/*
 * Builds the HTML report page and the depth-profile drawings in it, as text assembled in string
 * streams. For the whole page the common axis scales are worked out once from the results of the
 * points and layers, then handed to the drawing of each point, so that bars and pressure lines
 * compare between points. One helper turns a layer's numbers into printed text for both the
 * drawing's hover titles and the HTML table, and one strain formula serves scales, bars and text.
 * Points and layers are indexed from 0 here, while a point's first layer counts from 1, which
 * decides what is drawn in grey.
 */
#include "map/ProfilePage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <utility>

#include "map/Contours.h"
#include "map/Labels.h"
#include "map/LoadSchedule.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"
#include "model/Units.h"

namespace settle::map {

namespace {

// A layer with no thickness that compresses has no strain; the table shows
// this instead.
constexpr const char* kNoStrain = "-";

// One layer's values at one point, already rounded to text, so that the hover title and the table
// row cannot disagree. The order of the members matters: valuesOf fills them by position, and
// since they are all strings, swapping two would still compile and put values under the wrong
// names.
struct LayerValues {
    std::string centreDepth;      // Table 2, F10.2
    std::string thickness;        // Table 2, F10.2
    std::string thicknessFactor;  // Table 2, F7.2
    std::string overburden;       // Table 2, F10.3
    std::string increase;         // Table 6, F8.3
    std::string finalPressure;
    std::string compression;  // Table 7, F8.3
    std::string strain;       // percent, F8.3
};

// The vertical strain of a layer in percent: its compression (the run's,
// as Table 7 holds it) over the thickness that compresses, Table 2's
// thickness times the layer's thickness factor, in the same length unit; for
// a strain-pressure relation it is the relation's strain change from P0 to
// P1. Nothing for a layer with no thickness that compresses.
std::optional<double> strainPercent(const Problem& problem, const LayerProfile& profile,
                                    const SettlementResults& results, int point, int layer) {
    // The factor scales the thickness down or up before the division: a layer 10 thick with a
    // factor of 0.5 counts as 5.
    const double compressing =
        double(profile.layers[layer].thickness) * double(problem.layers[layer].thicknessFactor);
    // Written as a negated comparison so that a NaN is turned away too, along with zero and
    // negative thicknesses; none of them reaches the division below.
    if (!(compressing > 0.0)) return std::nullopt;
    const double perLength = unitsOfCode(problem.control.unitSystem).settlementPerLength;
    // The settlement unit may differ from the length unit, so the thickness is converted first.
    // With 12 settlement units to the length unit, a compression of 0.6 over a thickness of 5
    // gives 100 x 0.6 / 60 = 1 percent. The sign is kept, so a negative settlement gives a
    // negative strain.
    return 100.0 * double(results.layerSettlement[point][layer]) / (compressing * perLength);
}

// Gathers a layer's values for display. Depth, thickness and overburden come from the profile,
// which is the same for all points; the stress increase and the compression are looked up by point
// and layer.
LayerValues valuesOf(const Problem& problem, const LayerProfile& profile,
                     const SettlementResults& results, int point, int layer) {
    const LayerState& s = profile.layers[layer];
    const float increase = results.averageStressIncrease[point][layer];
    // The final pressure as the settlement computation forms it.
    const double finalPressure = double(s.overburdenPressure) + double(increase);
    const std::optional<double> strain = strainPercent(problem, profile, results, point, layer);
    // The final pressure is rounded from the unrounded sum, so its last digit can differ from the
    // sum of the two printed columns: 1.0004 plus 0.0004 prints as 1.001 beside 1.000 and 0.000.
    // The order here must match the members of LayerValues.
    return {field(s.centreDepth, 10, 2),
            field(s.thickness, 10, 2),
            field(problem.layers[layer].thicknessFactor, 7, 2),
            field(s.overburdenPressure, 10, 3),
            field(increase, 8, 3),
            field(finalPressure, 10, 3),
            field(results.layerSettlement[point][layer], 8, 3),
            strain ? field(*strain, 8, 3) : std::string(kNoStrain)};
}

// A round step for an axis from 0 to `high` in about `count` parts, with the
// decimals that print each of its multiples exactly (2.5 as 2.5, not 2).
ContourLevels axisSteps(double high, int count) {
    // Callers must pass a `high` above 0: axisTo puts 1 in place of anything else, and the depth
    // axis has a lower bound of its own.
    return chooseContourLevels(0.0, high, count);
}

// The profile's lettering: its own sizes, its other attributes as given.
void svgText(std::ostream& out, double x, double y, const std::string& s, double size,
             std::string_view extra = {}) {
    // The style stays at a plain weight and a start anchor; callers that want bold, centred or
    // right-aligned lettering pass those attributes in `extra`.
    text(out, x, y, s, {size, false, Anchor::Start, extra});
}

// An axis from 0 to the multiple of its round step at or above `high` (at
// least one step; a step of 1 when nothing reaches past 0).
ProfileAxis axisTo(double high, int count) {
    // `count` is a wish, not a promise: the number of parts follows from the round step chosen and
    // from rounding the top up.
    const ContourLevels levels = axisSteps(high > 0.0 ? high : 1.0, count);
    ProfileAxis a;
    a.step = levels.step;
    a.decimals = levels.decimals;
    // With a high of 23 and a step of 10, 2.3 rounds up to 3 and the top is 30. The small
    // subtraction keeps a quotient such as 3.0000000001 from adding an empty step. The lower bound
    // of one step keeps the top above 0 when high is 0, which matters because the drawing divides
    // by it.
    a.top = std::max(a.step, std::ceil(high / a.step - 1e-9) * a.step);
    return a;
}

// The ticks of an axis from 0 to its top across [left, right] at `y`, each
// labelled with the step's decimals, with light lines up the column.
void axisTicks(std::ostream& out, const ProfileAxis& a, double left, double right, double top,
               double bottom) {
    // The margin on the top lets the last tick through when repeated adding of the step has
    // drifted slightly past it. The step must be positive, or the loop would not end.
    for (double v = 0.0; v <= a.top * (1.0 + 1e-9); v += a.step) {
        // Maps the value linearly onto the column: in a column from 52 to 100 with a top of 40,
        // the tick for 10 stands at 52 + 48 x 10 / 40 = 64.
        const double x = left + (right - left) * v / a.top;
        out << "<path d=\"M" << mm(x) << ' ' << mm(top) << 'L' << mm(x) << ' ' << mm(bottom)
            << "\" stroke=\"#d0d0d0\" stroke-width=\"0.15\"/>\n";
        svgText(out, x, bottom + 4.0, formatNumber(v, a.decimals), 2.0, "text-anchor=\"middle\"");
    }
}

}  // namespace

// Finds the largest values over the points and layers and turns them into axes. Layers above a
// point's first layer are counted too, since their bars and pressures are drawn as well, in grey.
// With no points or layers the maxima stay 0 and each axis falls back to a single step.
ProfileScales profileScales(const Problem& problem, const LayerProfile& profile,
                            const SettlementResults& results) {
    double pressureHigh = 0.0, compressionHigh = 0.0, strainHigh = 0.0;
    for (int p = 0; p < problem.control.pointCount; ++p)
        for (int l = 0; l < problem.control.layerCount; ++l) {
            const LayerState& s = profile.layers[l];
            // The overburden is compared on its own as well as with the increase, because a
            // negative increase would make the final pressure the smaller of the two and the
            // overburden line would run off the axis.
            pressureHigh = std::max(
                {pressureHigh, double(s.overburdenPressure),
                 double(s.overburdenPressure) + double(results.averageStressIncrease[p][l])});
            // Magnitudes are taken because the bars are drawn by magnitude; a large negative value
            // must widen the axis just as a positive one does.
            compressionHigh =
                std::max(compressionHigh, std::abs(double(results.layerSettlement[p][l])));
            // Layers without a strain get no bar, so they have no say in the strain axis.
            if (const std::optional<double> strain = strainPercent(problem, profile, results, p, l))
                strainHigh = std::max(strainHigh, std::abs(*strain));
        }
    // The pressure column is 48 mm wide against 32 and 30 for the other two, so it has room for
    // about one part more.
    return {axisTo(pressureHigh, 4), axisTo(compressionHigh, 3), axisTo(strainHigh, 3)};
}

// For a single drawing on its own. It scans the points and layers again on each call, so a caller
// that draws many points should compute the scales once and use the overload below, as
// renderProfilePage does.
std::string renderProfileSvg(const Problem& problem, const LayerProfile& profile,
                             const SettlementResults& results, int point, std::string_view atTime) {
    return renderProfileSvg(problem, profile, results, point,
                            profileScales(problem, profile, results), atTime);
}

// Draws one point's profile with fixed columns in millimetres, the view box matching the stated
// size one to one. SVG paints in document order, so the steps below go from background to
// foreground: axis ticks, then layers with their bands and bars, then pressure lines and column
// edges. `point` must be a valid index, and `scales` should cover this point's values, or its bars
// run past their columns.
std::string renderProfileSvg(const Problem& problem, const LayerProfile& profile,
                             const SettlementResults& results, int point,
                             const ProfileScales& scales, std::string_view atTime) {
    const Units units = unitsOfCode(problem.control.unitSystem);
    const std::string length(units.length), pressure(units.pressure), settlement(units.settlement);
    const int layers = problem.control.layerCount;
    const SettlementPoint& sp = problem.points[point];
    const double width = 190.0, height = 118.0;
    const double top = 16.0, bottom = 108.0;
    // The boundaries number one more than the layers, so the entry at `layers` is the bottom of
    // the last one. The tiny lower bound keeps dy from dividing by zero when the whole profile has
    // no depth.
    const double depthTotal =
        layers > 0 ? std::max(double(problem.boundaryDepths[layers]), 1e-6) : 1.0;
    // Depth grows down the sheet, as y does in SVG. In a profile 20 deep, a depth of 5 falls at 16
    // + 92 x 5 / 20 = 39 mm.
    auto dy = [&](double depth) { return top + (bottom - top) * depth / depthTotal; };
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"profile\" data-point=\"" << sp.number
        << "\" width=\"" << mm(width) << "mm\" height=\"" << mm(height) << "mm\" viewBox=\"0 0 "
        << mm(width) << ' ' << mm(height)
        << "\" font-family=\"Arial, 'Liberation Sans', Helvetica, sans-serif\">\n";
    // The drawing's own title gives the point's total where the pointer is over no layer; inside a
    // layer's group that group's title takes over.
    out << "<title>"
        << xmlText("Settlement point " + std::to_string(sp.number) + ": total settlement" +
                   std::string(atTime) + " " + tableSettlement(results.totalSettlement[point]) +
                   " " + settlement)
        << "</title>\n";
    out << "<rect x=\"0\" y=\"0\" width=\"" << mm(width) << "\" height=\"" << mm(height)
        << "\" fill=\"#ffffff\"/>\n";

    // Columns: the soil layers, their thickness factors, the pressures, the
    // compressions, the strains.
    const double soilLeft = 18.0, soilRight = 34.0, factorMiddle = 40.0;
    const double pLeft = 52.0, pRight = 100.0;
    const double cLeft = 110.0, cRight = 142.0;
    const double sLeft = 154.0, sRight = 184.0;
    svgText(out, soilLeft, 6.0, "LAYERS", 2.4, "font-weight=\"bold\"");
    svgText(out, soilLeft, 10.5, "DEPTH " + length, 2.0);
    svgText(out, factorMiddle, 6.0, "THICK.", 2.0, "text-anchor=\"middle\"");
    svgText(out, factorMiddle, 10.5, "FACTOR", 2.0, "text-anchor=\"middle\"");
    svgText(out, pLeft, 6.0, "PRESSURE AT LAYER CENTRE, " + pressure, 2.4, "font-weight=\"bold\"");
    svgText(out, cLeft, 6.0, "COMPRESSION" + std::string(atTime) + ", " + settlement, 2.4,
            "font-weight=\"bold\"");
    svgText(out, cLeft, 10.5,
            "TOTAL " + tableSettlement(results.totalSettlement[point]) + " " + settlement, 2.0,
            "class=\"profile-total\" font-weight=\"bold\"");
    svgText(out, sRight, 6.0, "STRAIN, %", 2.4, "text-anchor=\"end\" font-weight=\"bold\"");
    svgText(out, sRight, 10.5, "COMPRESSION / (H x FACTOR)", 2.0, "text-anchor=\"end\"");

    // Leaves before the axes are drawn and before any layer is read; the element is closed here so
    // that the page around it stays well formed.
    if (layers <= 0) {
        svgText(out, soilLeft, top + 10.0, "No soil layers.", 2.4);
        out << "</svg>\n";
        return out.str();
    }
    // Depth ticks.
    const ContourLevels depthAxis = axisSteps(depthTotal, 8);
    const double depthStep = depthAxis.step;
    // Unlike the value axes, the depth axis ends at the true bottom and not at a round multiple:
    // with a depth of 23 and a step of 5 the last tick is 20. The margin keeps a tick that falls
    // exactly on the bottom.
    for (double d = 0.0; d <= depthTotal * (1.0 + 1e-9); d += depthStep) {
        out << "<path d=\"M" << mm(soilLeft - 1.5) << ' ' << mm(dy(d)) << 'L' << mm(soilLeft) << ' '
            << mm(dy(d)) << "\" stroke=\"#000000\" stroke-width=\"0.2\"/>\n";
        svgText(out, soilLeft - 2.2, centredBaseline(dy(d), 2.0),
                formatNumber(d, depthAxis.decimals), 2.0, "text-anchor=\"end\"");
    }
    // The scales every profile of the page shares, ticked at round steps.
    axisTicks(out, scales.pressure, pLeft, pRight, top, bottom);
    axisTicks(out, scales.compression, cLeft, cRight, top, bottom);
    axisTicks(out, scales.strain, sLeft, sRight, top, bottom);
    // Pressures keep their sign here, unlike compressions and strains. With an axis top of 4, a
    // pressure of 3 stands at 52 + 48 x 0.75 = 88 mm.
    auto px = [&](double p) { return pLeft + (pRight - pLeft) * p / scales.pressure.top; };
    // The magnitude is used because an SVG rectangle may not have a negative width. A negative
    // settlement therefore draws the same bar as a positive one of its size, and the sign shows in
    // the hover title and the table.
    auto cx = [&](double c) {
        return cLeft + (cRight - cLeft) * std::abs(c) / scales.compression.top;
    };
    auto sx = [&](double f) { return sLeft + (sRight - sLeft) * std::abs(f) / scales.strain.top; };

    // Path data for the two pressure lines, extended by one vertex per layer in the loop and
    // written after it.
    std::string overburdenLine, finalLine;
    for (int l = 0; l < layers; ++l) {
        const LayerState& s = profile.layers[l];
        const LayerValues v = valuesOf(problem, profile, results, point, l);
        const double y0 = dy(problem.boundaryDepths[l]);
        const double y1 = dy(problem.boundaryDepths[l + 1]);
        const double yc = dy(s.centreDepth);
        // firstLayer counts from 1 and `l` from 0. For a first layer of 3, l = 0 and l = 1 are
        // drawn in grey and marked in the title, and l = 2 is the first in colour.
        const bool computed = l + 1 >= sp.firstLayer;
        // The group holds everything drawn for the layer, so hovering its soil box, band, bars or
        // pressure dots brings up the same title.
        out << "<g class=\"profile-layer\" data-layer=\"" << problem.layers[l].number << "\">\n";
        out << "<title>"
            << xmlText("Layer " + std::to_string(problem.layers[l].number) + ": centre at " +
                       v.centreDepth + " " + length + ", thickness " + v.thickness + " " + length +
                       ", thickness factor " + v.thicknessFactor + "; overburden pressure " +
                       v.overburden + " " + pressure + ", average increase " + v.increase +
                       ", final pressure " + v.finalPressure + " " + pressure + "; compression " +
                       v.compression + " " + settlement + ", strain " + v.strain +
                       (v.strain == kNoStrain ? "" : " %") +
                       (computed ? "" : " (above the point's first layer)"))
            << "</title>\n";
        // Boxes alternate between two shades by index, so neighbours stay distinct even where they
        // are too thin for a number. The height is held at 0 or more, since a negative one is not
        // valid in SVG.
        out << "<rect x=\"" << mm(soilLeft) << "\" y=\"" << mm(y0) << "\" width=\""
            << mm(soilRight - soilLeft) << "\" height=\"" << mm(std::max(y1 - y0, 0.0))
            << "\" fill=\"" << (l % 2 == 0 ? "#e8d8b8" : "#cdb48a")
            << "\" stroke=\"#5a4630\" stroke-width=\"0.2\"/>\n";
        // Lettering needs 3 mm of height to stay inside its layer. In a profile 20 deep, spread
        // over 92 mm, that is a layer about 0.65 thick; thinner ones are named in their hover
        // title.
        if (y1 - y0 >= 3.0)
            svgText(out, (soilLeft + soilRight) / 2.0, centredBaseline((y0 + y1) / 2.0, 2.2),
                    std::to_string(problem.layers[l].number), 2.2,
                    "text-anchor=\"middle\" font-weight=\"bold\"");
        if (y1 - y0 >= 3.0)
            svgText(out, factorMiddle, centredBaseline((y0 + y1) / 2.0, 2.0), v.thicknessFactor,
                    2.0, "class=\"thickness-factor\" text-anchor=\"middle\"");
        // A band across the other columns, so the layer reads across.
        out << "<rect x=\"" << mm(pLeft) << "\" y=\"" << mm(y0) << "\" width=\""
            << mm(sRight - pLeft) << "\" height=\"" << mm(std::max(y1 - y0, 0.0)) << "\" fill=\""
            << (l % 2 == 0 ? "#fbf7ef" : "#f3ecdf") << "\" fill-opacity=\"0.7\"/>\n";
        // Half the bar's height follows the layer but stays between 0.15 and 1.6 mm: a layer 10 mm
        // high gets 1.6, one of 2 mm gets 0.7, and one of 0.2 mm gets 0.15, so that a very thin
        // layer still shows a bar.
        const double barHalf = std::min(1.6, std::max((y1 - y0) * 0.35, 0.15));
        const double c = results.layerSettlement[point][l];
        out << "<rect class=\"compression-bar\" x=\"" << mm(cLeft) << "\" y=\"" << mm(yc - barHalf)
            << "\" width=\"" << mm(cx(c) - cLeft) << "\" height=\"" << mm(2 * barHalf)
            << "\" fill=\"" << (computed ? "#b2182b" : "#bbbbbb") << "\"/>\n";
        // The number is computed again because valuesOf holds the strain as rounded text. A layer
        // without a strain gets no bar here and a dash in its title.
        if (const std::optional<double> f = strainPercent(problem, profile, results, point, l))
            out << "<rect class=\"strain-bar\" x=\"" << mm(sLeft) << "\" y=\"" << mm(yc - barHalf)
                << "\" width=\"" << mm(sx(*f) - sLeft) << "\" height=\"" << mm(2 * barHalf)
                << "\" fill=\"" << (computed ? "#5e3c99" : "#bbbbbb") << "\"/>\n";
        const double p0 = s.overburdenPressure;
        const double pf =
            double(s.overburdenPressure) + double(results.averageStressIncrease[point][l]);
        // The first layer starts the path with a move and later ones add straight lines, so the
        // lines join values at the layer centres and do not reach the top or bottom of the
        // profile.
        overburdenLine += (l == 0 ? "M" : "L") + mm(px(p0)) + " " + mm(yc);
        finalLine += (l == 0 ? "M" : "L") + mm(px(pf)) + " " + mm(yc);
        out << "<circle cx=\"" << mm(px(p0)) << "\" cy=\"" << mm(yc)
            << "\" r=\"0.6\" fill=\"#2166ac\"/>\n";
        out << "<circle cx=\"" << mm(px(pf)) << "\" cy=\"" << mm(yc)
            << "\" r=\"0.6\" fill=\"#b2182b\"/>\n";
        out << "</g>\n";
    }
    // Written after the loop so that the bands of later layers do not cover parts of the line.
    // Without fill="none" SVG would fill the area the open path encloses.
    out << "<path d=\"" << overburdenLine
        << "\" fill=\"none\" stroke=\"#2166ac\" stroke-width=\"0.4\"/>\n";
    out << "<path d=\"" << finalLine
        << "\" fill=\"none\" stroke=\"#b2182b\" stroke-width=\"0.4\"/>\n";
    // The left edges and baselines of the columns come last, over the bands that would otherwise
    // tint them.
    for (double x : {soilLeft, pLeft, cLeft, sLeft})
        out << "<path d=\"M" << mm(x) << ' ' << mm(top) << 'L' << mm(x) << ' ' << mm(bottom)
            << "\" stroke=\"#000000\" stroke-width=\"0.25\"/>\n";
    for (const auto& [left, right] :
         {std::pair{pLeft, pRight}, std::pair{cLeft, cRight}, std::pair{sLeft, sRight}})
        out << "<path d=\"M" << mm(left) << ' ' << mm(bottom) << 'L' << mm(right) << ' '
            << mm(bottom) << "\" stroke=\"#000000\" stroke-width=\"0.25\"/>\n";
    // Key of the pressure lines.
    out << "<path d=\"M" << mm(pLeft) << " 10.00L" << mm(pLeft + 5)
        << " 10.00\" stroke=\"#2166ac\" stroke-width=\"0.5\"/>\n";
    svgText(out, pLeft + 6.0, centredBaseline(10.0, 2.0), "OVERBURDEN", 2.0);
    out << "<path d=\"M" << mm(pLeft + 25) << " 10.00L" << mm(pLeft + 30)
        << " 10.00\" stroke=\"#b2182b\" stroke-width=\"0.5\"/>\n";
    svgText(out, pLeft + 31.0, centredBaseline(10.0, 2.0), "FINAL", 2.0);
    out << "</svg>\n";
    return out.str();
}

// Assembles the page in order: styles, heading with the CSV links, the map and further sheets, the
// load schedule, then a section per point. The map and the sheets go in as markup without
// escaping, so they must be complete elements, while titles, dates and file names pass through
// xmlText.
std::string renderProfilePage(const Problem& problem, const LayerProfile& profile,
                              const SettlementResults& results, const std::string& mapSvg,
                              const DrawingInfo& info, const PageTables& tables,
                              std::span<const std::string> moreSheets) {
    const Units u = unitsOfCode(problem.control.unitSystem);
    const std::string title = trimmed(problem.control.titleLines[0].view());
    const std::string atTime = atTimeText(info);
    const SheetLayout sheet = sheetLayout(info.sheet);
    // Sizes are written in whole millimetres, and the same two strings set the printed page, the
    // sheet's section and the map. They have to agree, or a printed sheet would be cut off or
    // leave a margin.
    const std::string sheetWidth = formatNumber(sheet.width, 0) + "mm";
    const std::string sheetHeight = formatNumber(sheet.height, 0) + "mm";
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << xmlText("Settlement map and profiles" + atTime + ": " + title) << "</title>\n"
        << "<style>\n"
           "body { font-family: Arial, 'Liberation Sans', Helvetica, sans-serif; margin: 12mm;"
           " color: #1a1a1a; }\n"
           "h1 { font-size: 16pt; margin: 0 0 2mm 0; }\n"
           "h2 { font-size: 13pt; margin: 8mm 0 2mm 0; }\n"
           "p.meta { font-size: 9pt; color: #555555; margin: 0 0 4mm 0; }\n"
           "section.point { page-break-before: always; break-before: page; }\n"
           "div.profile-row { display: flex; flex-wrap: wrap; gap: 6mm; align-items: flex-start; "
           "}\n"
           "table.layers { border-collapse: collapse; font-size: 8.5pt; }\n"
           "table.layers th, table.layers td { border: 0.2mm solid #999999; padding: 0.6mm 1.6mm;"
           " text-align: right; }\n"
           "table.layers th { background: #eeeeee; }\n"
           "tr.above-first-layer td { color: #999999; }\n"
           "tr.total td { font-weight: bold; }\n"
           "svg { display: block; }\n"
           "svg.settlement-map { width: 100%; height: auto; max-width: "
        << sheetWidth
        << "; }\n"
           "table.layers thead { display: table-header-group; }\n"
           "table.layers tr, h2 + table { break-inside: avoid; }\n"
           "h2 { break-after: avoid; }\n"
           // Printed, the sheet is one landscape page of its own size
           // (given in millimetres: browsers know no A1) at the scale it
           // states (never shrunk to fit), and each point's
           // profile and table an A4 page; the heading and the CSV links
           // stay on screen.
           "@page { size: "
        << sheetWidth << " " << sheetHeight
        << "; margin: 0; }\n"
           "@page profiles { size: A4 portrait; margin: 10mm; }\n"
           "@media print {\n"
           "  body { margin: 0; }\n"
           "  header.page-head { display: none; }\n"
           "  section.sheet { width: "
        << sheetWidth << "; height: " << sheetHeight
        << "; overflow: hidden; break-after: page; }\n"
           "  svg.settlement-map { width: "
        << sheetWidth << "; height: " << sheetHeight
        << "; max-width: none; }\n"
           "  section.point, section.loads { page: profiles; }\n"
           "  div.profile-row { display: block; }\n"
           "  div.profile-row svg.profile { margin-bottom: 2mm; }\n"
           "  section.point h2 { margin-top: 0; }\n"
           "  table.layers { font-size: 8pt; }\n"
           "  table.layers th, table.layers td { padding: 0.4mm 1.6mm; }\n"
           "}\n"
           "</style>\n</head>\n<body>\n";
    out << "<header class=\"page-head\">\n<h1>" << xmlText(title) << "</h1>\n";
    out << "<p class=\"meta\">" << xmlText(trimmed(problem.control.titleLines[1].view()))
        << "<br>settlement-map " << xmlText(info.version) << ", run of " << xmlText(info.date);
    // An empty time means the final settlements; the same test decides the wording beside the CSV
    // links.
    if (!info.time.empty())
        out << "<br>Settlements at " << xmlText(info.time) << " by the consolidation file "
            << xmlText(info.consolidationFile);
    out << "</p>\n";
    // A link carries the table's text in its own address and suggests a file name from the stem:
    // with the stem "run", the layers table is saved as run-layers.csv. `table` goes into the
    // markup unescaped, so it must be a plain word.
    const auto link = [&](const char* table, const std::string& text) {
        return "<a class=\"csv\" download=\"" + xmlText(tables.stem + "-" + table + ".csv") +
               "\" href=\"" + csvDataAddress(text) + "\">" + table + "</a>";
    };
    // The note matters when the page shows a given time: the tables then hold the final
    // settlements, which need not match the compressions on the page.
    out << "<p class=\"meta\">Tables for a spreadsheet (CSV, as foundation-settlement --csv "
           "writes them"
        << (info.time.empty() ? "" : ", of the final settlements")
        << "): " << link("layers", tables.layers) << ", " << link("points", tables.points) << ", "
        << link("areas", tables.areas) << "</p>\n</header>\n";
    out << "<section class=\"sheet\">\n" << mapSvg << "</section>\n";
    // Inside this loop `sheet` is the further drawing's markup and hides the layout of the same
    // name. Sharing the map's section class gives these drawings its page size and page break in
    // print.
    for (const std::string& sheet : moreSheets)
        out << "<section class=\"sheet\">\n" << sheet << "</section>\n";
    out << loadScheduleTable(problem);
    // Computed once, ahead of the points, and used both in the sentence below and in each drawing,
    // so the stated ranges are those really drawn.
    const ProfileScales scales = profileScales(problem, profile, results);
    const std::string scalesText =
        "Every profile is drawn to the same scales, the largest over the points: pressure 0 to " +
        formatNumber(scales.pressure.top, scales.pressure.decimals) + " " +
        std::string(u.pressure) + ", compression 0 to " +
        formatNumber(scales.compression.top, scales.compression.decimals) + " " +
        std::string(u.settlement) +
        ", strain (compression over the thickness that compresses) 0 to " +
        formatNumber(scales.strain.top, scales.strain.decimals) + " %.";
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& sp = problem.points[p];
        // The id comes from the point's number in the deck, not its index, so links into the page
        // hold when points are reordered; the numbers must be distinct for the ids to be so.
        out << "<section class=\"point\" id=\"point-" << sp.number << "\" data-point=\""
            << sp.number << "\">\n";
        out << "<h2>Settlement point " << sp.number << " at X = " << xmlText(coordinate(sp.x))
            << ", Y = " << xmlText(coordinate(sp.y)) << ' ' << u.length << ": total settlement"
            << xmlText(atTime) << ' ' << xmlText(tableSettlement(results.totalSettlement[p])) << ' '
            << u.settlement << "</h2>\n";
        out << "<p class=\"meta\">Computed from layer " << sp.firstLayer
            << " down; pressures at the centre of each layer, the final pressure being the "
               "overburden pressure plus the average stress increase.</p>\n";
        // Without layers the drawing stops before its axes, so a sentence about scales would
        // describe nothing.
        if (problem.control.layerCount > 0)
            out << "<p class=\"meta scales\">" << xmlText(scalesText) << "</p>\n";
        out << "<div class=\"profile-row\">\n";
        out << renderProfileSvg(problem, profile, results, p, scales, atTime);
        out << "<table class=\"layers\">\n<thead><tr><th>LAYER</th><th>CENTRE DEPTH<br>" << u.length
            << "</th><th>THICKNESS<br>" << u.length << "</th><th>THICK.<br>FACTOR</th>"
            << "<th>OVERBURDEN<br>" << u.pressure << "</th><th>INCREASE<br>" << u.pressure
            << "</th><th>FINAL<br>" << u.pressure << "</th><th>COMPRESSION" << atTime << "<br>"
            << u.settlement << "</th><th>STRAIN" << atTime << "<br>%</th></tr>\n</thead>\n";
        // The rows use the same valuesOf and the same first-layer test as the drawing, so the
        // table and the hover titles give identical figures and grey the same layers. A change to
        // the test has to be made in both places.
        for (int l = 0; l < problem.control.layerCount; ++l) {
            const LayerValues v = valuesOf(problem, profile, results, p, l);
            const bool computed = l + 1 >= sp.firstLayer;
            out << "<tr class=\"layer" << (computed ? "" : " above-first-layer")
                << "\" data-layer=\"" << problem.layers[l].number << "\"><td>"
                << problem.layers[l].number << "</td><td class=\"centre-depth\">"
                << xmlText(v.centreDepth) << "</td><td class=\"thickness\">" << xmlText(v.thickness)
                << "</td><td class=\"thickness-factor\">" << xmlText(v.thicknessFactor)
                << "</td><td class=\"overburden\">" << xmlText(v.overburden)
                << "</td><td class=\"increase\">" << xmlText(v.increase)
                << "</td><td class=\"final-pressure\">" << xmlText(v.finalPressure)
                << "</td><td class=\"compression\">" << xmlText(v.compression)
                << "</td><td class=\"strain\">" << xmlText(v.strain) << "</td></tr>\n";
        }
        // The label spans the seven columns before COMPRESSION, and an empty cell fills the strain
        // column, nine in all as in the head; adding a column means changing the span. The total
        // is the results' own and not a sum of the rounded rows, so it may differ from that sum in
        // the last digit.
        out << "<tr class=\"total\"><td colspan=\"7\">TOTAL</td><td class=\"total-settlement\">"
            << xmlText(tableSettlement(results.totalSettlement[p])) << "</td><td></td></tr>\n";
        out << "</table>\n</div>\n</section>\n";
    }
    out << "</body>\n</html>\n";
    return out.str();
}

}  // namespace settle::map
