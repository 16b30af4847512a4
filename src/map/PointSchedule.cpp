#include "map/PointSchedule.h"

#include <string>

#include "map/SheetLayout.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// The column headings' baseline below the heading's, the lead of the rows
// below them, and the lettering of the rows.
constexpr double kBelowHeading = 4.2;
constexpr double kRowLead = 3.0;
constexpr double kRowSize = kSmall + 0.2;
// The note of point labels left off the plan, this far below the last row.
constexpr double kBelowRows = 1.5;
// A column of points: its width, and where each of its fields ends (the
// fields are set flush right).
constexpr double kColumnWidth = 52.0;
constexpr double kNumberEnd = 5.0;
constexpr double kXEnd = 18.0;
constexpr double kYEnd = 31.0;
constexpr double kTotalEnd = 48.0;
// More points than this take two columns.
constexpr int kOneColumnPoints = 11;

}  // namespace

void writePointSchedule(std::ostream& out, const Problem& problem, const SettlementResults& results,
                        const Units& u, std::string_view atTime, double top, int labelsLeftOut) {
    const int points = problem.control.pointCount;
    if (points <= 0) return;
    const std::string length(u.length);
    double y = top;
    out << "<g class=\"point-schedule\" fill=\"" << kInk << "\">\n";
    text(out, kPanelX, y, "SETTLEMENT POINTS" + std::string(atTime), {kHeading, true});
    y += kBelowHeading;
    const int columns = points > kOneColumnPoints ? 2 : 1;
    const int rows = (points + columns - 1) / columns;
    for (int c = 0; c < columns; ++c) {
        const double x = kPanelX + c * kColumnWidth;
        text(out, x + kNumberEnd, y, "NO.", {kSmall, true, Anchor::End});
        text(out, x + kXEnd, y, "X " + length, {kSmall, true, Anchor::End});
        text(out, x + kYEnd, y, "Y " + length, {kSmall, true, Anchor::End});
        text(out, x + kTotalEnd, y, "TOTAL " + std::string(u.settlement),
             {kSmall, true, Anchor::End});
        for (int r = 0; r < rows; ++r) {
            const int p = c * rows + r;
            if (p >= points) break;
            const SettlementPoint& point = problem.points[p];
            const double b = y + kRowLead * (r + 1);
            text(out, x + kNumberEnd, b, std::to_string(point.number),
                 {kRowSize, false, Anchor::End});
            text(out, x + kXEnd, b, coordinate(point.x), {kRowSize, false, Anchor::End});
            text(out, x + kYEnd, b, coordinate(point.y), {kRowSize, false, Anchor::End});
            text(out, x + kTotalEnd, b, tableSettlement(results.totalSettlement[p]),
                 {kRowSize, false, Anchor::End, "class=\"schedule-total\""});
        }
    }
    if (labelsLeftOut > 0)
        text(out, kPanelX, y + kRowLead * (rows + 1) + kBelowRows,
             std::to_string(labelsLeftOut) + " OF " + std::to_string(points) +
                 " POINT LABELS LEFT OFF THE PLAN FOR ROOM; VALUES IN THIS SCHEDULE",
             {kRowSize, false, Anchor::Start, "class=\"labels-left-out\""}, kPanelRight - kPanelX);
    out << "</g>\n";
}

}  // namespace settle::map
