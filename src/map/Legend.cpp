#include "map/Legend.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "map/PlanContours.h"
#include "map/PlanOutlines.h"
#include "map/SheetLayout.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// The heading's baseline and the unit's below it.
constexpr double kHeadingBaseline = 17.0;
constexpr double kUnitBaseline = 21.2;
// The column of band boxes from its top: each box as high as fits the
// bands in 70 mm, within 3 to 6 mm; the levels lettered beside the boxes at
// their edges; a gap below the lowest.
constexpr double kBandsTop = 25.5;
constexpr double kBandsHeight = 70.0;
constexpr double kBandBoxLowest = 3.0;
constexpr double kBandBoxHighest = 6.0;
constexpr double kBandBoxWidth = 8.0;
constexpr double kLevelX = kPanelX + 10.0;
constexpr double kBelowBands = 3.0;
// The symbols: each drawn in a box of 8 x 3 mm from kSymbolX, named from
// kSymbolNameX, one row every 5 mm from the first row's middle.
constexpr double kSymbolX = 338.0;
constexpr double kSymbolNameX = 350.0;
constexpr double kFirstSymbolRow = 27.0;
constexpr double kSymbolLead = 5.0;
constexpr double kSymbolWidth = 8.0;
constexpr double kSymbolHalfHeight = 1.5;
// The cross of the largest settlement within its box.
constexpr double kCrossLeft = 2.2;
constexpr double kCrossRight = 5.8;
constexpr double kCrossHalfHeight = 1.8;

}  // namespace

double writeLegend(std::ostream& out, const ContourLevels& c, const Problem& problem,
                   const Units& u, std::string_view atTime, Palette palette) {
    const std::size_t bands = c.levels.size() - 1;
    out << "<g class=\"legend\" fill=\"" << kInk << "\">\n";
    text(out, kPanelX, kHeadingBaseline, "TOTAL SETTLEMENT" + std::string(atTime),
         {kHeading, true});
    text(out, kPanelX, kUnitBaseline,
         std::string(u.settlementWord) + " (" + std::string(u.settlement) + ")", {kText});
    const double top = kBandsTop;
    const double boxHeight =
        std::clamp(kBandsHeight / static_cast<double>(bands), kBandBoxLowest, kBandBoxHighest);
    for (std::size_t k = 0; k < bands; ++k) {
        // Largest settlements on top.
        const double y = top + static_cast<double>(bands - 1 - k) * boxHeight;
        rect(out, {kPanelX, y, kPanelX + kBandBoxWidth, y + boxHeight}, bandColour(c, k, palette),
             kContourInk, 0.15);
    }
    for (std::size_t k = 0; k <= bands; ++k) {
        const double y = top + static_cast<double>(bands - k) * boxHeight;
        text(out, kLevelX, centredBaseline(y, kText), levelText(c, k), {kText});
    }
    const double bandsEnd = top + static_cast<double>(bands) * boxHeight + kBelowBands;

    // Symbols.
    const double sx = kSymbolX;
    const double w = kSymbolWidth, h = kSymbolHalfHeight;
    double y = kFirstSymbolRow;
    auto row = [&](std::string_view label) {
        text(out, kSymbolNameX, centredBaseline(y, kText), label, {kText});
        y += kSymbolLead;
    };
    out << "<circle cx=\"" << mm(sx + w / 2) << "\" cy=\"" << mm(y) << "\" r=\""
        << mm(kMarkerRadius) << "\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
    row("SETTLEMENT POINT, NO.: TOTAL");
    rect(out, {sx, y - h, sx + w, y + h}, "none", kAreaInk, 0.45);
    row("LOADED AREA");
    if (problem.control.spreadAreaCount > 0) {
        out << "<rect x=\"" << mm(sx) << "\" y=\"" << mm(y - h) << "\" width=\"" << mm(w)
            << "\" height=\"" << mm(2 * h) << "\" fill=\"none\" stroke=\"" << kAreaInk
            << "\" stroke-width=\"0.45\" stroke-dasharray=\"2 1\"/>\n";
        row("SPREAD AREA AT ITS PLAN SIZE");
    }
    line(out, sx, y, sx + w, y, kContourInk, 0.18);
    row("CONTOUR OF TOTAL SETTLEMENT");
    line(out, sx + kCrossLeft, y - kCrossHalfHeight, sx + kCrossRight, y + kCrossHalfHeight,
         "#000000", 0.45);
    line(out, sx + kCrossLeft, y + kCrossHalfHeight, sx + kCrossRight, y - kCrossHalfHeight,
         "#000000", 0.45);
    row("LARGEST SETTLEMENT ON THE GRID");
    line(out, sx, y, sx + w, y, kSpanInk, 0.6);
    row("LARGEST DISTORTION OVER THE SPAN");
    line(out, sx, y, sx + w, y, kPairInk, 0.5, kPairDashes);
    row("LARGEST DISTORTION, POINT PAIR");
    out << "</g>\n";
    return std::max(bandsEnd, y);
}

}  // namespace settle::map
