#include "map/TitleBlock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// The block's cells: from and to, as fractions of the frame's width; the
// first of the rows (of four, from the top) and how many rows.
struct Cell {
    double from, to;
    int row, rows;
};

// Within a cell, in units of the text's size: the lettering's indent, the
// caption's and the value's baselines below the cell's top; the deck's
// titles' baselines in the cell of two rows.
constexpr double kCellIndent = 0.45;
constexpr double kCaptionDrop = 1.25;
constexpr double kValueDrop = 2.6;
constexpr double kFirstTitleDrop = 2.9;
constexpr double kSecondTitleDrop = 4.6;

// The revisions' columns from the panel's lettering, in units of the text's
// size: the date's and the description's starts.
constexpr double kRevisionDate = 3.0;
constexpr double kRevisionWhat = 11.0;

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

SheetTitle mapSheetTitle(const Units& u, const DrawingInfo& info, const SettlementGrid& grid,
                         const PlanFrame& f, const SheetLayout& sheet) {
    return {"SETTLEMENT MAP - TOTAL SETTLEMENT" + atTimeText(info) + " IN " +
                std::string(u.settlementWord),
            scaleText(f.ratio) + " ON " + std::string(sheet.name) + " LANDSCAPE",
            "GRID",
            std::to_string(grid.size) + " x " + std::to_string(grid.size) + " POINTS, FROM LAYER 1",
            "DISTORTION SPAN",
            formatNumber(info.span, 2) + " " + std::string(u.length)};
}

void writeTitleBlock(std::ostream& out, const Problem& problem, const Units& u,
                     const DrawingInfo& info, const SheetTitle& title, const SheetLayout& sheet) {
    const double x0 = sheet.frameLeft, x1 = sheet.frameRight, top = sheet.titleBlockTop;
    const double t = sheet.letters.text, row = sheet.titleRow;
    const std::string length(u.length), settlement(u.settlement);
    const SheetInfo& si = info.sheetInfo;
    auto xOf = [&](double fraction) { return x0 + fraction * (x1 - x0); };
    auto boxOf = [&](const Cell& c) {
        return Box{xOf(c.from), top + c.row * row, xOf(c.to), top + (c.row + c.rows) * row};
    };
    // The deck's titles in a cell of two rows as wide as their 68
    // characters need; the run's particulars along the foot.
    const Cell titles{0.0, 0.45, 1, 2};
    struct Field {
        Cell cell;
        std::string_view caption;
        std::string value;
    };
    const std::string revision =
        si.revisionCount > 0 ? si.revisions[static_cast<std::size_t>(si.revisionCount - 1)].mark
                             : std::string();
    const Field fields[] = {
        {{0.0, 0.30, 0, 1}, "PROJECT", si.project},
        {{0.30, 0.55, 0, 1}, "CLIENT", si.client},
        {{0.55, 0.70, 0, 1}, "JOB NO.", si.job},
        {{0.70, 0.85, 0, 1}, "DRAWING NO.", si.drawing},
        {{0.85, 1.0, 0, 1}, "REVISION", revision},
        {{0.45, 0.90, 1, 1}, "DRAWING", title.drawing},
        {{0.90, 1.0, 1, 1}, "SHEET", si.sheet},
        {{0.45, 0.70, 2, 1},
         "UNITS",
         "LENGTH " + length + ", PRESSURE " + std::string(u.pressure) + ", SETTLEMENT " +
             settlement},
        {{0.70, 1.0, 2, 1}, "SCALE", title.scale},
        {{0.0, 0.15, 3, 1}, "DECK", info.deckFile},
        {{0.15, 0.35, 3, 1}, title.firstCaption, title.firstValue},
        {{0.35, 0.47, 3, 1}, title.secondCaption, title.secondValue},
        {{0.47, 0.56, 3, 1}, "DRAWN", si.drawn},
        {{0.56, 0.65, 3, 1}, "CHECKED", si.checked},
        {{0.65, 0.74, 3, 1}, "APPROVED", si.approved},
        {{0.74, 0.88, 3, 1}, "PROGRAM", "settlement-map " + info.version},
        {{0.88, 1.0, 3, 1}, "DATE OF RUN", info.date},
    };
    out << "<g class=\"title-block\" fill=\"" << kInk << "\">\n";
    out << "<g fill=\"none\" stroke=\"" << kInk << "\" stroke-width=\"0.35\">\n";
    rect(out, {x0, top, x1, sheet.frameBottom}, "none", kInk, 0.5);
    for (const Field& field : fields) rect(out, boxOf(field.cell), "none", kInk, 0.25);
    rect(out, boxOf(titles), "none", kInk, 0.25);
    out << "</g>\n";
    const TextStyle caption{sheet.letters.small, false, Anchor::Start, "fill=\"#555555\""};
    const double indent = kCellIndent * t;
    for (const Field& field : fields) {
        const Box b = boxOf(field.cell);
        text(out, b.left + indent, b.top + kCaptionDrop * t, field.caption, caption,
             b.right - b.left - 2 * indent);
        text(out, b.left + indent, b.top + kValueDrop * t, field.value, {t, true},
             b.right - b.left - 2 * indent);
    }
    const Box b = boxOf(titles);
    text(out, b.left + indent, b.top + kCaptionDrop * t, "TITLE", caption);
    text(out, b.left + indent, b.top + kFirstTitleDrop * t,
         trimmed(problem.control.titleLines[0].view()), {t, true}, b.right - b.left - 2 * indent);
    text(out, b.left + indent, b.top + kSecondTitleDrop * t,
         trimmed(problem.control.titleLines[1].view()), {t}, b.right - b.left - 2 * indent);
    out << "</g>\n";
}

double writeRevisions(std::ostream& out, const SheetInfo& info, const SheetLayout& sheet,
                      double highest) {
    if (info.revisionCount == 0) return sheet.titleBlockTop;
    const double t = sheet.letters.text, x = sheet.panelX;
    // The lowest line's descent clears the title block by half a line; the
    // heading and the columns' heads take two lines above the revisions.
    const double lowest = sheet.titleBlockTop - kDescent * t - 0.5 * sheet.lead;
    const int room = static_cast<int>(std::floor(
                         (lowest - highest - kAscent * sheet.letters.heading) / sheet.lead)) -
                     1;
    if (room < 1) return sheet.titleBlockTop;
    const int shown = std::min(room, info.revisionCount);
    double y = lowest;
    out << "<g class=\"revisions\" fill=\"" << kInk << "\">\n";
    for (int k = info.revisionCount - 1; k >= info.revisionCount - shown; --k) {
        const Revision& r = info.revisions[static_cast<std::size_t>(k)];
        text(out, x, y, r.mark, {t, true}, kRevisionDate * t - 0.5 * t);
        text(out, x + kRevisionDate * t, y, r.date, {t},
             (kRevisionWhat - kRevisionDate) * t - 0.5 * t);
        text(out, x + kRevisionWhat * t, y, r.description, {t},
             sheet.panelRight - x - kRevisionWhat * t);
        y -= sheet.lead;
    }
    text(out, x, y, "REV.", {sheet.letters.small, true}, kRevisionDate * t - 0.5 * t);
    text(out, x + kRevisionDate * t, y, "DATE", {sheet.letters.small, true});
    text(out, x + kRevisionWhat * t, y, "REVISION", {sheet.letters.small, true});
    y -= sheet.lead;
    text(out, x, y,
         shown < info.revisionCount ? "REVISIONS, THE LATEST " + std::to_string(shown) + " OF " +
                                          std::to_string(info.revisionCount)
                                    : std::string("REVISIONS"),
         {sheet.letters.heading, true}, sheet.panelRight - x);
    out << "</g>\n";
    return y - kAscent * sheet.letters.heading;
}

}  // namespace settle::map
