#include "map/ExtraSheet.h"

#include <algorithm>
#include <cmath>

#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

void writeExtraSheetStart(std::ostream& out, const SheetLayout& sheet, std::string_view kind,
                          const std::string& title, const std::string& heading, bool panel,
                          bool standalone) {
    if (standalone) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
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

void writeExtraTitleBlock(std::ostream& out, const Problem& problem, const Units& u,
                          const DrawingInfo& info, const ExtraSheetTitle& title,
                          const SheetLayout& sheet) {
    // Four rows across the frame's foot, in three columns: the deck's titles
    // and file on the left, what the sheet draws and how in the others.
    const double left = sheet.frameLeft, right = sheet.frameRight, top = sheet.titleBlockTop;
    const double row = sheet.titleRow, t = sheet.letters.text;
    const double second = left + 0.4 * (right - left), third = left + 0.7 * (right - left);
    out << "<g class=\"title-block\" fill=\"" << kInk << "\">\n";
    rect(out, {left, top, right, sheet.frameBottom}, "none", kInk, 0.5);
    for (int k = 1; k < 4; ++k) line(out, left, top + k * row, right, top + k * row, kInk, 0.25);
    line(out, second, top, second, sheet.frameBottom, kInk, 0.25);
    line(out, third, top + row, third, sheet.frameBottom, kInk, 0.25);
    const TextStyle caption{sheet.letters.small, false, Anchor::Start, "fill=\"#555555\""};
    const double indent = 0.45 * t;
    auto cell = [&](double x, double w, int r, std::string_view name, const std::string& value) {
        const double y = top + r * row;
        text(out, x + indent, y + 1.0 * t, name, caption);
        text(out, x + indent, y + 2.45 * t, value, {t, true}, w - 2 * indent);
    };
    cell(left, second - left, 0, "PROJECT", trimmed(problem.control.titleLines[0].view()));
    cell(left, second - left, 1, "", trimmed(problem.control.titleLines[1].view()));
    cell(left, second - left, 2, "DECK", info.deckFile);
    cell(left, second - left, 3, title.lastCaption, title.lastValue);
    cell(second, right - second, 0, "DRAWING", title.drawing);
    cell(second, third - second, 1, "SCALE", title.scale);
    cell(third, right - third, 1, "UNITS",
         "LENGTH " + std::string(u.length) + ", PRESSURE " + std::string(u.pressure) +
             ", SETTLEMENT " + std::string(u.settlement));
    cell(second, third - second, 2, "PROGRAM", "settlement-map " + info.version);
    cell(third, right - third, 2, "DATE OF RUN", info.date);
    cell(second, third - second, 3, title.otherCaption, title.otherValue);
    cell(third, right - third, 3, "SHEET", std::string(sheet.name) + " LANDSCAPE");
    out << "</g>\n";
}

std::string shortNumber(double value) {
    int decimals = 0;
    while (decimals < 8) {
        const double scaled = value * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::abs(scaled))) break;
        ++decimals;
    }
    return formatNumber(value, decimals);
}

}  // namespace settle::map
