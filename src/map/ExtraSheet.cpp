/*
 * Writes the opening of an SVG sheet and leaves its root element open, so the caller adds the
 * drawing and then the closing tag. Elements go out in painting order, the white paper first and
 * the frame, panel rule and heading over it. The number formatting at the end is separate from
 * this.
 */
#include "map/ExtraSheet.h"

#include <algorithm>
#include <cmath>

#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

void writeExtraSheetStart(std::ostream& out, const SheetLayout& sheet, std::string_view kind,
                          const std::string& title, const std::string& heading, bool panel,
                          bool standalone) {
    // An XML declaration may stand only at the very start of a document, so a sheet placed inside
    // a page goes without it.
    if (standalone) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox repeats the size in mm, which makes one drawing unit one millimetre.
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"settlement-map " << kind
        << "\" width=\"" << mm(sheet.width) << "mm\" height=\"" << mm(sheet.height)
        << "mm\" viewBox=\"0 0 " << mm(sheet.width) << ' ' << mm(sheet.height)
        << "\" font-family=\"'DejaVu Sans', Arial, 'Liberation Sans', Helvetica, sans-serif\">\n";
    out << "<title>" << xmlText(title) << "</title>\n";
    out << "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" << mm(sheet.width)
        << "\" height=\"" << mm(sheet.height) << "\" fill=\"#ffffff\"/>\n";
    rect(out, {sheet.frameLeft, sheet.frameTop, sheet.frameRight, sheet.frameBottom}, "none", kInk,
         0.7);
    if (panel)
        line(out, sheet.panelLeft, sheet.frameTop, sheet.panelLeft, sheet.titleBlockTop, kInk,
             0.35);
    const double right = panel ? sheet.panelLeft : sheet.frameRight;
    text(out, sheet.planHeadingX, sheet.planHeadingBaseline, heading,
         {sheet.letters.planHeading, true, Anchor::Start, "class=\"plan-heading\""},
         right - 2.0 - sheet.planHeadingX);
}

std::string shortNumber(double value) {
    int decimals = 0;
    // For 2.5 the first pass is 0.5 off a whole number and the second gives 25, so one decimal is
    // used. A value such as 1/3 never fits and gets all 8.
    while (decimals < 8) {
        const double scaled = value * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::abs(scaled))) break;
        ++decimals;
    }
    return formatNumber(value, decimals);
}

}  // namespace settle::map
