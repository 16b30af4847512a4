#include "map/Legend.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "map/PlanContours.h"
#include "map/PlanOutlines.h"
#include "map/SheetLayout.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// In units of the text's size: the heading's baseline below the frame's
// top; the column of band boxes below the unit's baseline, as wide as this,
// each box as high as fits the bands in the sheet's lines for them,
// within kBandBoxLowest (in millimetres) and kBandBoxHighest; the levels
// lettered beside the boxes at their edges, kLevelsApart at the least, and
// a gap below the lowest.
constexpr double kHeadingDrop = 1.9;
constexpr double kBandsBelowUnit = 1.0;
constexpr double kBandBoxWidth = 2.3;
constexpr double kBandBoxLowest = 0.8;
constexpr double kBandBoxHighest = 1.3;
constexpr double kLevelsApart = 1.2;
constexpr double kLevelGap = 0.6;
constexpr double kBelowBands = 0.9;
// The symbols right of the levels: each drawn in a box of kSymbolWidth from
// its column, which starts this far right of the widest level, named from
// kSymbolNameGap right of the box, one row every kSymbolLead from the first
// row's middle, at the bands' top.
constexpr double kSymbolsRightOfLevels = 1.5;
constexpr double kSymbolWidth = 2.3;
constexpr double kSymbolNameGap = 0.8;
constexpr double kSymbolLead = 1.4;
constexpr double kFirstSymbolDrop = 0.5;
// The symbols' height and the cross of the largest settlement within its
// box, in millimetres.
constexpr double kSymbolHalfHeight = 1.5;
constexpr double kCrossLeft = 2.2;
constexpr double kCrossRight = 5.8;
constexpr double kCrossHalfHeight = 1.8;

}  // namespace

double writeLegend(std::ostream& out, const ContourLevels& c, const Problem& problem,
                   const Units& u, const SheetLayout& sheet, std::string_view atTime,
                   Palette palette) {
    const double t = sheet.letters.text, x = sheet.panelX;
    const std::size_t bands = c.levels.size() - 1;
    out << "<g class=\"legend\" fill=\"" << kInk << "\">\n";
    const double headingBaseline = sheet.frameTop + kHeadingDrop * t;
    text(out, x, headingBaseline, "TOTAL SETTLEMENT" + std::string(atTime),
         {sheet.letters.heading, true}, sheet.panelRight - x);
    const double unitBaseline = headingBaseline + sheet.lead;
    text(out, x, unitBaseline,
         std::string(u.settlementWord) + " (" + std::string(u.settlement) + ")", {t});
    const double top = unitBaseline + kBandsBelowUnit * t;
    const double boxHeight = std::clamp(sheet.legendLines * sheet.lead / static_cast<double>(bands),
                                        kBandBoxLowest, kBandBoxHighest * t);
    // Levels closer than their lettering are lettered one in `every`, from
    // the highest down.
    const std::size_t every =
        static_cast<std::size_t>(std::ceil(kLevelsApart * t / boxHeight - 1e-9));
    const double boxRight = x + kBandBoxWidth * t;
    for (std::size_t k = 0; k < bands; ++k) {
        // Largest settlements on top.
        const double y = top + static_cast<double>(bands - 1 - k) * boxHeight;
        rect(out, {x, y, boxRight, y + boxHeight}, bandColour(c, k, palette), kContourInk, 0.15);
    }
    double widestLevel = 0.0;
    for (std::size_t k = 0; k <= bands; ++k) {
        if ((bands - k) % every != 0) continue;
        const double y = top + static_cast<double>(bands - k) * boxHeight;
        const Box b =
            text(out, boxRight + kLevelGap * t, centredBaseline(y, t), levelText(c, k), {t});
        widestLevel = std::max(widestLevel, b.right - b.left);
    }
    const double bandsEnd = top + static_cast<double>(bands) * boxHeight + kBelowBands * t;

    // Symbols.
    const double sx = boxRight + kLevelGap * t + widestLevel + kSymbolsRightOfLevels * t;
    const double nameX = sx + (kSymbolWidth + kSymbolNameGap) * t;
    const double w = kSymbolWidth * t, h = kSymbolHalfHeight;
    double y = top + kFirstSymbolDrop * t;
    auto row = [&](std::string_view label) {
        text(out, nameX, centredBaseline(y, t), label, {t}, sheet.panelRight - nameX);
        y += kSymbolLead * t;
    };
    const double crossLeft = (w - (kCrossRight - kCrossLeft)) / 2.0;
    const double crossRight = crossLeft + (kCrossRight - kCrossLeft);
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
    line(out, sx + crossLeft, y - kCrossHalfHeight, sx + crossRight, y + kCrossHalfHeight,
         "#000000", 0.45);
    line(out, sx + crossLeft, y + kCrossHalfHeight, sx + crossRight, y - kCrossHalfHeight,
         "#000000", 0.45);
    row("LARGEST SETTLEMENT ON THE GRID");
    line(out, sx, y, sx + w, y, kSpanInk, 0.6);
    row("LARGEST DISTORTION OVER THE SPAN");
    line(out, sx, y, sx + w, y, kPairInk, 0.5, kPairDashes);
    row("LARGEST DISTORTION, POINT PAIR");
    // Below the symbols, how many of the levels are lettered.
    if (every > 1) {
        text(out, sx, centredBaseline(y, t), "ONE LEVEL IN " + std::to_string(every) + " LETTERED",
             {t}, sheet.panelRight - sx);
        y += kSymbolLead * t;
    }
    out << "</g>\n";
    return std::max(bandsEnd, y - kSymbolLead * t + kAscent * t);
}

}  // namespace settle::map
