#include "map/TitleBlock.h"

#include <charconv>
#include <string_view>

#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// The block from the panel's rule to the frame, from kTitleBlockTop to the
// frame's foot: the project's titles, then rows of cells below these rules,
// the lower three rows split in two at kTitleBlockMiddle.
constexpr double kDrawingRow = 253.0;
constexpr double kUnitsRow = 261.0;
constexpr double kProgramRow = 269.0;
constexpr double kGridRow = 277.0;
constexpr double kTitleBlockMiddle = 355.0;
// Within a cell: the lettering's indent, the caption's and the value's
// baselines below the cell's top; the project's titles' baselines.
constexpr double kCellIndent = 1.5;
constexpr double kCaptionDrop = 2.4;
constexpr double kValueDrop = 6.4;
constexpr double kFirstTitleDrop = 6.6;
constexpr double kSecondTitleDrop = 11.2;

}  // namespace

std::string timeText(double time, TimeUnit unit) {
    // Up to 16 characters fixed (0.00000012345678); a longer one, a tiny
    // time, reads better with its exponent.
    constexpr std::ptrdiff_t kLongestFixed = 16;
    char text[400];
    auto written = std::to_chars(text, text + sizeof text, time, std::chars_format::fixed);
    if (written.ec != std::errc() || written.ptr - text > kLongestFixed)
        written = std::to_chars(text, text + sizeof text, time);
    return std::string(text, written.ptr) + " " + timeUnitName(unit);
}

std::string atTimeText(const DrawingInfo& info) {
    return info.time.empty() ? std::string() : " AT " + info.time;
}

void writeTitleBlock(std::ostream& out, const Problem& problem, const Units& u,
                     const DrawingInfo& info, const SettlementGrid& grid, const PlanFrame& f) {
    const double x0 = kPanelLeft, x1 = kFrameRight, mid = kTitleBlockMiddle;
    const std::string length(u.length), settlement(u.settlement);
    out << "<g class=\"title-block\" fill=\"" << kInk << "\">\n";
    out << "<g fill=\"none\" stroke=\"" << kInk << "\" stroke-width=\"0.35\">\n";
    rect(out, {x0, kTitleBlockTop, x1, kFrameBottom}, "none", kInk, 0.5);
    for (double y : {kDrawingRow, kUnitsRow, kProgramRow, kGridRow})
        line(out, x0, y, x1, y, kInk, 0.25);
    line(out, mid, kUnitsRow, mid, kFrameBottom, kInk, 0.25);
    out << "</g>\n";
    const TextStyle caption{kSmall, false, Anchor::Start, "fill=\"#555555\""};
    const double indent = kCellIndent;
    auto cell = [&](double x, double w, double top, std::string_view name,
                    const std::string& value) {
        text(out, x + indent, top + kCaptionDrop, name, caption);
        text(out, x + indent, top + kValueDrop, value, {kText, true}, w - 2 * indent);
    };
    text(out, x0 + indent, kTitleBlockTop + kCaptionDrop, "PROJECT", caption);
    text(out, x0 + indent, kTitleBlockTop + kFirstTitleDrop,
         trimmed(problem.control.titleLines[0].view()), {kTitle, true}, x1 - x0 - 2 * indent);
    text(out, x0 + indent, kTitleBlockTop + kSecondTitleDrop,
         trimmed(problem.control.titleLines[1].view()), {kText}, x1 - x0 - 2 * indent);
    cell(x0, x1 - x0, kDrawingRow, "DRAWING",
         "SETTLEMENT MAP - TOTAL SETTLEMENT" + atTimeText(info) + " IN " +
             std::string(u.settlementWord));
    cell(x0, mid - x0, kUnitsRow, "UNITS",
         "LENGTH " + length + ", PRESSURE " + std::string(u.pressure) + ", SETTLEMENT " +
             settlement);
    cell(mid, x1 - mid, kUnitsRow, "SCALE", scaleText(f.ratio) + " ON A3 LANDSCAPE");
    cell(x0, mid - x0, kProgramRow, "PROGRAM", "settlement-map " + info.version);
    cell(mid, x1 - mid, kProgramRow, "DATE OF RUN", info.date);
    cell(x0, mid - x0, kGridRow, "GRID",
         std::to_string(grid.size) + " x " + std::to_string(grid.size) + " POINTS, FROM LAYER 1");
    cell(mid, x1 - mid, kGridRow, "DISTORTION SPAN", formatNumber(info.span, 2) + " " + length);
    out << "</g>\n";
}

}  // namespace settle::map
