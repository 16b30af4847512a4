/*
 * Reads the angular distortion limit given as 1/N or a decimal, works out the largest distortion
 * at each grid point, and draws the shaded plan with its legend as one SVG string. The limit
 * travels as N: takeDistortionLimit yields it, limitRatio prints it, and renderDistortionSvg turns
 * it back into 1/N for distortionShade. Shading reads the per-point values of
 * distortionAtGridPoints, while the marked line and the stated largest value come from the
 * caller's spanPair. The drawing is written back to front, shades first, and the legend comes
 * after the shades because it prints the counts gathered while they are drawn.
 */
#include "map/DistortionPlan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "map/ExtraSheet.h"
#include "map/PlanAxes.h"
#include "map/PlanOutlines.h"
#include "map/SheetLayout.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"
#include "model/Units.h"

namespace settle::map {

namespace {

// How far a run of cells reaches under the next one, in millimetres on the
// sheet: a pixel of the coarsest PNG sheet (50 dots per inch), so that no
// pixel is shared between two runs' smoothed edges.
constexpr double kOverlap = 0.51;

// The shades, lightest for the least distortion; each differs from the next
// in lightness as well as in hue, so that they read in grey too.
constexpr const char* kShadeFill[] = {"#f1f1ec", "#f2bf4a", "#c21f3a"};
// Both arrays, and the counts in renderDistortionSvg, are indexed by the value of DistortionShade,
// so their order must follow the enumerators.
constexpr const char* kShadeName[] = {"below-half", "up-to-limit", "beyond-limit"};

}  // namespace

// Returns an empty string on success; on a mistake it returns the message and leaves `n` as it
// was, since `n` is set only at the end.
std::string takeDistortionLimit(std::string_view text, std::optional<double>& n) {
    // The whole text must be one number: "300x" stops before the end and is refused, as are an
    // empty text and one with a leading space or plus sign, which from_chars does not take.
    auto number = [](std::string_view t, double& v) {
        const char* end = t.data() + t.size();
        const auto [ptr, ec] = std::from_chars(t.data(), end, v);
        return ec == std::errc() && ptr == end && !t.empty();
    };
    const std::string quoted = "'" + std::string(text) + "'";
    const std::size_t slash = text.find('/');
    double value = 0.0, over = 1.0;
    // Without a slash, substr(0, npos) is the whole text and `over` stays 1, so "0.002" gives the
    // ratio 1 / 0.002 = 500, the same N as "1/500".
    if (!number(text.substr(0, slash), value) ||
        (slash != std::string_view::npos && !number(text.substr(slash + 1), over)))
        return "--distortion-limit needs an angular distortion 1/N, e.g. 1/300, not " + quoted;
    // Caught before the divisions below, so that a zero N gets a message of its own.
    if (over == 0.0) return "--distortion-limit " + quoted + ": N of 1/N is zero";
    // N itself from 1/N, so that 1/500 is N = 500 exactly.
    const double limit = value / over, ratio = over / value;
    // Testing both quotients refuses what only one of them shows: "0" has a finite limit but an
    // infinite N. Written as a negated conjunction, it also refuses NaN, which from_chars accepts
    // as a number.
    if (!(std::isfinite(limit) && limit > 0.0 && std::isfinite(ratio) && ratio > 0.0))
        return "--distortion-limit " + quoted +
               ": an angular distortion limit is 1/N with N a positive number";
    n = ratio;
    return {};
}

// Both bounds belong to the middle shade: for a limit of 0.002, 0.001 and 0.002 are UpToLimit and
// 0.0021 is BeyondLimit. A NaN distortion fails both comparisons and so comes out as BeyondLimit.
DistortionShade distortionShade(double distortion, double limit) {
    if (distortion < limit / 2.0) return DistortionShade::BelowHalf;
    if (distortion <= limit) return DistortionShade::UpToLimit;
    return DistortionShade::BeyondLimit;
}

std::vector<double> distortionAtGridPoints(const SettlementGrid& grid, double span,
                                           double settlementFactor) {
    std::vector<double> worst(grid.total.size(), 0.0);
    const auto n = static_cast<std::size_t>(grid.size);
    // The callback gets one end (i, j), the offset to the other end, and the scale that turns
    // their difference in settlement into a dimensionless distortion.
    forEachSpanPair(
        grid.size, spanOffsets(grid.extent, grid.size, span), settlementFactor,
        [&](int i, int j, const SpanOffset& o, double scale) {
            const double beta =
                std::abs(double(grid.at(i + o.di, j + o.dj)) - double(grid.at(i, j))) * scale;
            // Row by row, j * n + i, the order in which the caller reads the values back.
            double& a = worst[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)];
            double& b =
                worst[static_cast<std::size_t>(j + o.dj) * n + static_cast<std::size_t>(i + o.di)];
            // The pair counts for both its ends, so a point reached only as the far end of a pair
            // still gets its value.
            a = std::max(a, beta);
            b = std::max(b, beta);
        });
    return worst;
}

// A whole N prints without decimals (500 as "1/500"), others with six significant digits (1000/3
// as "1/333.333"). From 1e15 up a whole N also takes the second form, which keeps the text short.
std::string limitRatio(double n) {
    if (n == std::floor(n) && n < 1e15) return "1/" + formatNumber(n, 0);
    char text[32];
    std::snprintf(text, sizeof text, "1/%.6g", n);
    return text;
}

// `limitN` must be positive and finite, as takeDistortionLimit leaves it, because the limit is its
// reciprocal.
std::string renderDistortionSvg(const Problem& problem, const SettlementGrid& grid,
                                const SettlementResults& deckResults, const DrawingInfo& info,
                                const SpanPair& spanPair, double limitN, bool standalone) {
    const Units u = unitsOfCode(problem.control.unitSystem);
    const std::string length(u.length);
    const double limit = 1.0 / limitN;
    const std::string spanText = formatNumber(info.span, 2) + " " + length;
    const SheetLayout sheet = sheetLayout(info.sheet);
    const Lettering& letters = sheet.letters;
    const double t = letters.text;
    const PlanFrame f = planFrameOf(grid, u.millimetresPerLength, sheet);
    std::ostringstream out;
    writeExtraSheetStart(out, sheet, "distortion-sheet",
                         "Angular distortion" + atTimeText(info) + ": " +
                             trimmed(problem.control.titleLines[0].view()),
                         "PLAN - ANGULAR DISTORTION" + atTimeText(info) + " OVER A SPAN OF " +
                             spanText + " AGAINST " + limitRatio(limitN),
                         true, standalone);

    // Each grid point's cell, runs of one shade along a row drawn as one.
    // Each run reaches kOverlap into the run drawn after it (the next along
    // the row, the row above), which covers it again: cells that only abut
    // show the paper between them as hairlines once smoothed.
    const std::vector<double> values =
        distortionAtGridPoints(grid, info.span, u.settlementPerLength);
    // Grid points per shade, filled by the loop below and printed in the legend.
    int counts[3] = {0, 0, 0};
    const int n = grid.size;
    // Cell borders lie halfway between grid points but stop at the outermost ones: with n = 5,
    // -0.5 becomes 0 and 4.5 becomes 4, so edge cells are half as wide. The inner max keeps the
    // clamp's bounds in order for an empty grid.
    auto edge = [n](double i) { return std::clamp(i, 0.0, double(std::max(n - 1, 0))); };
    out << "<g class=\"distortion-shades\" stroke=\"none\">\n";
    for (int j = 0; j < n; ++j) {
        // Sheet y grows downwards while rows go up, so reaching into the next row means
        // subtracting. The last row has none above it and must not pass the grid's edge.
        const double top = f.gy(edge(j + 0.5)) - (j + 1 < n ? kOverlap : 0.0);
        const double bottom = f.gy(edge(j - 0.5));
        for (int i = 0; i < n;) {
            const auto shade =
                distortionShade(values[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) +
                                       static_cast<std::size_t>(i)],
                                limit);
            // `end` is one past the run: shades 0 0 1 1 1 give the runs [0, 2) and [2, 5), the
            // first drawn from 0 to 1.5 plus the overlap.
            int end = i + 1;
            while (end < n && distortionShade(
                                  values[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) +
                                         static_cast<std::size_t>(end)],
                                  limit) == shade)
                ++end;
            // Counts grid points, not rectangles, so the legend's numbers do not depend on how
            // runs are joined.
            counts[static_cast<int>(shade)] += end - i;
            const double left = f.gx(edge(i - 0.5));
            const double right = f.gx(edge(end - 0.5)) + (end < n ? kOverlap : 0.0);
            out << "<rect class=\"" << kShadeName[static_cast<int>(shade)] << "\" x=\"" << mm(left)
                << "\" y=\"" << mm(top) << "\" width=\"" << mm(right - left) << "\" height=\""
                << mm(bottom - top) << "\" fill=\"" << kShadeFill[static_cast<int>(shade)]
                << "\"/>\n";
            i = end;
        }
    }
    out << "</g>\n";
    writeAxes(out, f, u);
    writeNorthArrow(out, f);
    writeAreaOutlines(out, f, problem);
    writePointMarkers(out, f, problem, deckResults, u);

    // The largest pair one span apart, as the map finds it.
    const std::string worst = distortionRatio(spanPair.value);
    // With no distortion there is no pair to mark, so its ends are not read, here or in the
    // findings.
    if (spanPair.value > 0.0) {
        const double x1 = f.px(spanPair.first.x), y1 = f.py(spanPair.first.y);
        const double x2 = f.px(spanPair.second.x), y2 = f.py(spanPair.second.y);
        out << "<g class=\"largest-distortion\" data-value=\"" << exact(spanPair.value)
            << "\" data-distance=\"" << exact(spanPair.distance) << "\" stroke=\"#000000\">\n";
        line(out, x1, y1, x2, y2, "#000000", 0.6, "stroke-linecap=\"round\"");
        for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y2}})
            out << "<circle cx=\"" << mm(x) << "\" cy=\"" << mm(y)
                << "\" r=\"0.7\" fill=\"#ffffff\" stroke-width=\"0.3\"/>\n";
        // Placed right of whichever end lies further right, so the text starts clear of the line
        // however it slopes.
        text(out, std::max(x1, x2) + 1.5, centredBaseline((y1 + y2) / 2.0, letters.label),
             worst + " OVER " + formatNumber(spanPair.distance, 2) + " " + length,
             {letters.label, true, Anchor::Start, kHalo});
        out << "</g>\n";
    }
    writeScaleBar(out, f, u);

    // The legend: the limit and the shades, then what was found.
    out << "<g class=\"distortion-legend\" fill=\"" << kInk << "\">\n";
    const double x = sheet.panelX, width = sheet.panelRight - sheet.panelX;
    const double swatch = 2.2 * t;
    // `y` is the baseline of the next text, so the first one sits an ascent below the top of the
    // panel's content.
    double y = sheet.frameTop + sheet.afterPart + kAscent * letters.heading;
    text(out, x, y, "ANGULAR DISTORTION", {letters.heading, true}, width);
    y += sheet.lead;
    text(out, x, y, "OVER A SPAN OF " + spanText, {t}, width);
    y += sheet.lead + 0.3 * t;
    text(out, x, y, "LIMIT " + limitRatio(limitN),
         {letters.title, true, Anchor::Start, "class=\"distortion-limit\""}, width);
    y += sheet.lead + 0.3 * t;
    // Half the limit has twice the N: for 1/500 it is 1/1000.
    const std::string halfLimit = limitRatio(2.0 * limitN);
    const std::string shadeText[] = {"FLATTER THAN " + halfLimit + " (HALF)",
                                     halfLimit + " TO " + limitRatio(limitN),
                                     "STEEPER THAN " + limitRatio(limitN)};
    for (int k = 0; k < 3; ++k) {
        // Spans the ascent to the descent about the baseline, so the swatch lines up with its
        // text.
        rect(out, {x, y - kAscent * t, x + swatch, y + kDescent * t}, kShadeFill[k], kInk, 0.2);
        text(out, x + swatch + 0.6 * t, y, shadeText[k], {t}, width - swatch - 0.6 * t);
        y += sheet.lead;
    }
    y += sheet.afterPart;
    // A finding that does not apply is an empty string, skipped below without taking up a line.
    // The verdict uses the same strict comparison as distortionShade, so a value exactly at the
    // limit is within it in both.
    const std::vector<std::string> findings = {
        "At each grid point the largest",
        "distortion to the grid points about",
        "one span away, in " + std::to_string(kSpanDirections) + " directions.",
        "Grid points beyond the limit: " + std::to_string(counts[2]) + " of " +
            std::to_string(n * n),
        "from half to the limit: " + std::to_string(counts[1]),
        "Largest over the span: " + worst +
            (spanPair.value > 0.0 ? " over " + formatNumber(spanPair.distance, 2) + " " + length
                                  : std::string()),
        spanPair.value > 0.0 ? "between X = " + formatNumber(spanPair.first.x, 2) +
                                   ", Y = " + formatNumber(spanPair.first.y, 2)
                             : std::string("no two places one span apart differ"),
        spanPair.value > 0.0 ? "and X = " + formatNumber(spanPair.second.x, 2) +
                                   ", Y = " + formatNumber(spanPair.second.y, 2) + " " + length
                             : std::string(),
        spanPair.value > limit ? "The largest is beyond the limit."
                               : "The largest is within the limit.",
        spanOffsets(grid.extent, grid.size, info.span).empty()
            ? "No grid points are a span apart: refine the grid."
            : std::string()};
    for (const std::string& finding : findings) {
        if (finding.empty()) continue;
        text(out, x, y, finding, {t}, width);
        y += sheet.lead;
    }
    out << "</g>\n";

    writeTitleBlock(
        out, problem, u, info,
        {"PLAN OF ANGULAR DISTORTION" + atTimeText(info) + " OVER A SPAN OF " + spanText,
         scaleText(f.ratio) + " ON " + std::string(sheet.name) + " LANDSCAPE", "GRID",
         std::to_string(grid.size) + " x " + std::to_string(grid.size) + " POINTS, FROM LAYER 1",
         "DISTORTION LIMIT", limitRatio(limitN)},
        sheet);
    out << "</svg>\n";
    return out.str();
}

}  // namespace settle::map
