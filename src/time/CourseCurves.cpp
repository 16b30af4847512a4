/*
 * Draws settlement against time as an SVG sheet with two panels, one on a logarithmic and one on a
 * linear time scale, and a legend. renderCourseSvg finds one settlement range for the whole sheet,
 * then has drawPanel draw each panel and drawLegend explain the colours and dashes. All the parts
 * append to one stream, and SVG paints in the order written, so later elements cover earlier ones.
 * Positions are in millimetres, with y growing downwards.
 */
#include "time/CourseCurves.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include "model/Units.h"
#include "report/MarkupText.h"
#include "time/ChartAxes.h"
#include "time/CourseText.h"

namespace settle::timecourse {

namespace {

// The viewBox repeats the sheet's size in millimetres, so one drawing unit is one millimetre and
// the lengths below need no conversion.
constexpr double kWidth = 297.0;
constexpr double kHeight = 210.0;
// Both panels share these left and right edges; the legend has the strip to the right of them.
constexpr double kPlotLeft = 30.0;
constexpr double kPlotRight = 222.0;
constexpr double kLegendLeft = 232.0;
constexpr double kLegendRight = 290.0;
constexpr double kLegendRow = 5.2;

struct Panel {
    double top, bottom;
    bool logarithmic;
};
// Top and bottom of each panel. The 22 mm between the panels hold the tick labels and time title
// of the upper one, which reach 9.2 mm below its frame.
constexpr Panel kPanels[] = {{26.0, 100.0, true}, {122.0, 196.0, false}};

constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                    "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};
constexpr int kColourCount = sizeof kColours / sizeof kColours[0];
constexpr const char* kDashes[] = {"", "3 1.5", "6 1.5 1 1.5"};
constexpr const char* kFinalDashes = "0.6 0.9";
constexpr const char* kStageDashes = "1.5 1";

// The text is escaped here, but extra goes into the tag as it stands, so it must already be
// well-formed attributes.
void letter(std::ostream& out, double x, double y, std::string_view text, double size,
            std::string_view extra = {}) {
    out << "<text x=\"" << mm(x) << "\" y=\"" << mm(y) << "\" font-size=\"" << mm(size) << "\"";
    if (!extra.empty()) out << ' ' << extra;
    out << '>' << xmlText(text) << "</text>\n";
}

void stroke(std::ostream& out, double x1, double y1, double x2, double y2, std::string_view colour,
            double width, std::string_view extra = {}) {
    out << "<path d=\"M" << mm(x1) << ' ' << mm(y1) << 'L' << mm(x2) << ' ' << mm(y2)
        << "\" stroke=\"" << colour << "\" stroke-width=\"" << mm(width) << "\"";
    if (!extra.empty()) out << ' ' << extra;
    out << "/>\n";
}

// An empty pattern gives no attribute at all, which leaves the line solid.
std::string dashAttribute(std::string_view dashes) {
    return dashes.empty() ? std::string() : "stroke-dasharray=\"" + std::string(dashes) + "\"";
}

// The settlements the chart must hold: 0, every point's total at every time
// and its final primary settlement.
void settlementRange(const ConsolidationResults& r, double& low, double& high) {
    // Starting both ends at 0 keeps the zero line on the chart whatever the sign of the results;
    // negative settlements move only the low end.
    low = 0.0;
    high = 0.0;
    for (const float s : r.total) {
        low = std::min(low, double(s));
        high = std::max(high, double(s));
    }
    for (const float s : r.finalPrimary) {
        low = std::min(low, double(s));
        high = std::max(high, double(s));
    }
}

// The time axis of a panel: whole decades over the wanted times and the
// stage ends after time 0, or a linear axis from time 0.
Axis timeAxis(const ConsolidationResults& r, bool logarithmic) {
    // The first and last times are taken as the smallest and largest, so the times must be in
    // ascending order. With no times and no stage ends both stay 1, which logarithmicAxis widens
    // to the decade 1 to 10.
    double first = r.times.empty() ? 1.0 : r.times.front();
    double last = r.times.empty() ? 1.0 : r.times.back();
    for (const double end : r.stageEnds) {
        // A stage ending at time 0 must not become the low end, since a logarithmic axis needs a
        // value above 0.
        if (end > 0.0) first = std::min(first, end);
        last = std::max(last, end);
    }
    if (logarithmic) return logarithmicAxis(first, last, kPlotLeft, kPlotRight);
    return linearAxis(0.0, last, 8, kPlotLeft, kPlotRight);
}

// The curves run through `c` (the wanted times and those between them), the
// marks at the wanted times of `r`.
void drawPanel(std::ostream& out, const Panel& panel, const Run& run, const ConsolidationData& data,
               const ConsolidationResults& r, const ConsolidationResults& c,
               const Axis& settlementAxisOfSheet) {
    const Units units = unitsOfCode(run.problem.control.unitSystem);
    const Axis time = timeAxis(r, panel.logarithmic);
    // The copy keeps the common range and ticks and takes this panel's own position. With from at
    // the top edge, larger settlements plot lower down, as the ground moves.
    Axis settlement = settlementAxisOfSheet;
    settlement.from = panel.top;
    settlement.to = panel.bottom;
    out << "<g class=\"panel\" data-scale=\"" << (panel.logarithmic ? "logarithmic" : "linear")
        << "\">\n";
    // The grid and the ticks.
    for (const Tick& tick : time.ticks) {
        const double x = place(time, tick.value);
        // An empty label marks a minor tick, which gets a paler, thinner grid line, a shorter mark
        // and no text.
        const bool major = !tick.label.empty();
        stroke(out, x, panel.top, x, panel.bottom, major ? "#c8c8c8" : "#e6e6e6",
               major ? 0.15 : 0.1);
        stroke(out, x, panel.bottom, x, panel.bottom + (major ? 1.5 : 0.8), "#000000", 0.2);
        if (major)
            letter(out, x, panel.bottom + 4.4, tick.label, 2.6,
                   "class=\"time-tick\" text-anchor=\"middle\"");
    }
    for (const Tick& tick : settlement.ticks) {
        const double y = place(settlement, tick.value);
        stroke(out, kPlotLeft, y, kPlotRight, y, "#c8c8c8", 0.15);
        stroke(out, kPlotLeft - 1.5, y, kPlotLeft, y, "#000000", 0.2);
        letter(out, kPlotLeft - 2.2, y + 0.9, tick.label, 2.6,
               "class=\"settlement-tick\" text-anchor=\"end\"");
    }
    out << "<rect x=\"" << mm(kPlotLeft) << "\" y=\"" << mm(panel.top) << "\" width=\""
        << mm(kPlotRight - kPlotLeft) << "\" height=\"" << mm(panel.bottom - panel.top)
        << "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
    const std::string timeUnit = timeUnitName(data.timeUnit);
    letter(out, (kPlotLeft + kPlotRight) / 2.0, panel.bottom + 9.2,
           "TIME, " + timeUnit + (panel.logarithmic ? " (LOGARITHMIC SCALE)" : ""), 2.8,
           "class=\"axis-title\" text-anchor=\"middle\" font-weight=\"bold\"");
    const double middle = (panel.top + panel.bottom) / 2.0;
    // The title is written at the origin and moved by the transform, so that the rotation turns it
    // about its own anchor and it reads upwards beside the axis.
    out << "<text class=\"axis-title\" x=\"0\" y=\"0\" font-size=\"2.80\" font-weight=\"bold\" "
           "text-anchor=\"middle\" transform=\"translate("
        << mm(kPlotLeft - 14.0) << ' ' << mm(middle) << ") rotate(-90)\">"
        << xmlText("SETTLEMENT, " + std::string(units.settlement)) << "</text>\n";

    // The ends of the loading stages.
    for (const double end : r.stageEnds) {
        // On the logarithmic panel this also drops a stage end at time 0, which the linear panel
        // still shows.
        if (!within(time, end)) continue;
        const double x = place(time, end);
        out << "<path class=\"stage-end\" data-time=\"" << timeText(end) << "\" d=\"M" << mm(x)
            << ' ' << mm(panel.top) << 'L' << mm(x) << ' ' << mm(panel.bottom)
            << "\" stroke=\"#404040\" stroke-width=\"0.3\" " << dashAttribute(kStageDashes)
            << "><title>" << xmlText("End of a loading stage: " + timeText(end) + " " + timeUnit)
            << "</title></path>\n";
    }
    // The final primary settlement of each point, then its curve.
    for (int p = 0; p < r.pointCount; ++p) {
        // These lines get their own loop ahead of the curves so that every curve is painted over
        // them.
        const double y = place(settlement, r.finalPrimary[p]);
        out << "<path class=\"final-primary\" data-point=\"" << run.problem.points[p].number
            << "\" data-settlement=\"" << settlementText(r.finalPrimary[p]) << "\" d=\"M"
            << mm(kPlotLeft) << ' ' << mm(y) << 'L' << mm(kPlotRight) << ' ' << mm(y)
            << "\" stroke=\"" << pointColour(p) << "\" stroke-width=\"0.3\" "
            << dashAttribute(kFinalDashes) << "/>\n";
    }
    for (int p = 0; p < r.pointCount; ++p) {
        const int number = run.problem.points[p].number;
        // The group's stroke and fill are inherited by the curve's path, which without fill none
        // would be filled as a shape; the circles set their own.
        out << "<g class=\"curve\" data-point=\"" << number << "\" stroke=\"" << pointColour(p)
            << "\" fill=\"none\">\n<title>"
            << xmlText("Settlement point " + std::to_string(number) + ": total settlement, " +
                       std::string(units.settlement))
            << "</title>\n<path d=\"";
        // The first time inside the axis opens the path with M and later ones continue it with L.
        // A flag is needed because leading times may be skipped: if only the third is the first
        // within the axis, the path must still begin with M.
        bool started = false;
        // Indexing c by the points of r requires that both results hold the same points in the
        // same order; only their times may differ.
        for (int t = 0; t < c.timeCount; ++t) {
            if (!within(time, c.times[t])) continue;
            out << (started ? "L" : "M") << mm(place(time, c.times[t])) << ' '
                << mm(place(settlement, c.total[c.at(t, p)]));
            started = true;
        }
        out << "\" stroke-width=\"0.45\" " << dashAttribute(pointDashes(p)) << "/>\n";
        // No range test is needed here, since timeAxis made the axis from these same times.
        for (int t = 0; t < r.timeCount; ++t)
            out << "<circle cx=\"" << mm(place(time, r.times[t])) << "\" cy=\""
                << mm(place(settlement, r.total[r.at(t, p)])) << "\" r=\"0.45\" fill=\""
                << pointColour(p) << "\" stroke=\"none\"/>\n";
        out << "</g>\n";
    }
    out << "</g>\n";
}

// Keeps y as a running baseline, moved down before each entry, so the two line samples at the end
// follow the last point however many there are. From a panel top of 26 the heading is at 28, the
// column title at 32.2 and the first point at 37.4.
void drawLegend(std::ostream& out, const Run& run, const ConsolidationResults& r) {
    const Units units = unitsOfCode(run.problem.control.unitSystem);
    double y = kPanels[0].top + 2.0;
    letter(out, kLegendLeft, y, "SETTLEMENT POINTS", 3.0, "font-weight=\"bold\"");
    y += 4.2;
    letter(out, kLegendRight, y, "FINAL PRIMARY, " + std::string(units.settlement), 2.3,
           "text-anchor=\"end\"");
    for (int p = 0; p < r.pointCount; ++p) {
        y += kLegendRow;
        const int number = run.problem.points[p].number;
        out << "<g class=\"legend-entry\" data-point=\"" << number << "\">\n";
        // The sample line lies 0.9 above the baseline, near the middle of the letters, and uses
        // the same colour and dashes as the point's curve.
        stroke(out, kLegendLeft, y - 0.9, kLegendLeft + 8.0, y - 0.9, pointColour(p), 0.6,
               dashAttribute(pointDashes(p)));
        letter(out, kLegendLeft + 10.0, y, "POINT " + std::to_string(number), 2.6);
        letter(out, kLegendRight, y, settlementText(r.finalPrimary[p]), 2.6, "text-anchor=\"end\"");
        out << "</g>\n";
    }
    y += kLegendRow * 1.6;
    // Grey, because in the panels this dash pattern appears in each point's own colour and only
    // the pattern is being explained.
    stroke(out, kLegendLeft, y - 0.9, kLegendLeft + 8.0, y - 0.9, "#404040", 0.3,
           dashAttribute(kFinalDashes));
    letter(out, kLegendLeft + 10.0, y, "FINAL PRIMARY SETTLEMENT", 2.3);
    y += kLegendRow;
    // Drawn upright, like the stage ends in the panels.
    stroke(out, kLegendLeft + 4.0, y - 3.0, kLegendLeft + 4.0, y + 1.0, "#404040", 0.3,
           dashAttribute(kStageDashes));
    letter(out, kLegendLeft + 10.0, y, "END OF A LOADING STAGE", 2.3);
}

}  // namespace

// The index is 0-based and must not be negative, as it selects an array element; the colours
// repeat after ten points.
std::string_view pointColour(int point) {
    return kColours[point % kColourCount];
}

// The pattern changes once per full round of colours. Index 12 takes the third colour and the
// second pattern, 3 1.5; ten colours with three patterns tell 30 points apart, and index 30 looks
// like index 0 again.
std::string_view pointDashes(int point) {
    constexpr int kDashCount = sizeof kDashes / sizeof kDashes[0];
    return kDashes[(point / kColourCount) % kDashCount];
}

// The results in r supply the marks, final settlements, stage ends, time axis and legend; curve,
// when given, supplies only the lines between the marks and its share of the settlement range.
std::string renderCourseSvg(const Run& run, const ConsolidationData& data,
                            const ConsolidationResults& r, std::string_view version,
                            bool standalone, const ConsolidationResults* curve) {
    std::ostringstream out;
    // An XML declaration may stand only at the very start of a document, so it is left out when
    // the drawing is to be placed inside another one.
    if (standalone) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"settlement-time\" width=\""
        << mm(kWidth) << "mm\" height=\"" << mm(kHeight) << "mm\" viewBox=\"0 0 " << mm(kWidth)
        << ' ' << mm(kHeight)
        << "\" font-family=\"Arial, 'Liberation Sans', Helvetica, sans-serif\">\n";
    const std::string title = trimmed(run.problem.control.titleLines[0].view());
    out << "<title>" << xmlText("Settlement with time: " + title) << "</title>\n";
    out << "<rect x=\"0\" y=\"0\" width=\"" << mm(kWidth) << "\" height=\"" << mm(kHeight)
        << "\" fill=\"#ffffff\"/>\n";
    letter(out, 14.0, 10.0, title, 4.2, "class=\"title\" font-weight=\"bold\"");
    letter(out, 14.0, 15.5, trimmed(run.problem.control.titleLines[1].view()), 3.0,
           "class=\"title\"");
    letter(out, kLegendRight, 10.0, "SETTLEMENT WITH TIME", 4.2,
           "text-anchor=\"end\" font-weight=\"bold\"");
    letter(out, kLegendRight, 15.5, "settlement-time " + std::string(version), 2.5,
           "text-anchor=\"end\"");
    // Without separate curve results the lines simply join the marks.
    const ConsolidationResults& c = curve != nullptr ? *curve : r;
    double low = 0.0, high = 0.0, curveLow = 0.0, curveHigh = 0.0;
    settlementRange(r, low, high);
    // Both ranges count, because a curve with more times can pass beyond the settlements at the
    // marks.
    settlementRange(c, curveLow, curveHigh);
    // The positions 0 and 1 are provisional; drawPanel replaces them with the edges of its panel.
    // One axis for both panels gives them the same settlement scale.
    const Axis settlement =
        linearAxis(std::min(low, curveLow), std::max(high, curveHigh), 6, 0.0, 1.0);
    for (const Panel& panel : kPanels) drawPanel(out, panel, run, data, r, c, settlement);
    drawLegend(out, run, r);
    out << "</svg>\n";
    return out.str();
}

}  // namespace settle::timecourse
