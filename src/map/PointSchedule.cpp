#include "map/PointSchedule.h"

#include <string>

#include "map/SheetLayout.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// In units of the text's size: a column of points, where each of its
// fields ends (the fields are set flush right).
constexpr double kNumberEnd = 2.2;
constexpr double kXEnd = 8.0;
constexpr double kYEnd = 13.8;
constexpr double kTotalEnd = 21.5;

}  // namespace

void writePointSchedule(std::ostream& out, const Problem& problem, const SettlementResults& results,
                        const Units& u, std::string_view atTime, double top, double bottom,
                        const SheetLayout& sheet, int labelsLeftOut, int areaLabelsLeftOut,
                        int areaLabels) {
    const int points = problem.control.pointCount;
    const double t = sheet.letters.text, x = sheet.panelX, lead = sheet.lead;
    const double width = sheet.panelRight - x;
    auto areaNote = [&](bool inBrief) {
        return std::to_string(areaLabelsLeftOut) + " OF " + std::to_string(areaLabels) +
               (inBrief ? " AREA LABELS LEFT OFF THE PLAN"
                        : " AREA LABELS LEFT OFF THE PLAN FOR ROOM; AREAS IN THE HTML PAGE'S LOAD "
                          "SCHEDULE");
    };
    if (points <= 0) {
        // Without points, no schedule: only the note of area labels left off.
        if (areaLabelsLeftOut <= 0) return;
        out << "<g class=\"point-schedule\" fill=\"" << kInk << "\">\n";
        double b = top;
        for (const std::string& line : wrappedLines(areaNote(false), t, false, width)) {
            if (b + kDescent * t > bottom) break;
            text(out, x, b, line, {t, false, Anchor::Start, "class=\"area-labels-left-out\""},
                 width);
            b += lead;
        }
        out << "</g>\n";
        return;
    }
    const std::string length(u.length);
    // The notes below the rows: of points with no room in the schedule, and
    // of labels left off the plan, each in as many lines as it takes.
    auto noteLines = [&](const std::string& note) {
        return static_cast<int>(wrappedLines(note, t, false, width).size());
    };
    // In a panel with no room for them, the notes in brief.
    bool brief = false;
    auto leftOffNote = [&] {
        return std::to_string(labelsLeftOut) + " OF " + std::to_string(points) +
               (brief ? " POINT LABELS LEFT OFF THE PLAN"
                      : " POINT LABELS LEFT OFF THE PLAN FOR ROOM; VALUES IN THIS SCHEDULE");
    };
    auto restNote = [&](int first) {
        return "POINTS " + std::to_string(problem.points[first].number) + " TO " +
               std::to_string(problem.points[points - 1].number) +
               (brief ? ": IN TABLE 7 OF THE REPORT"
                      : ": NO ROOM ON THIS SHEET; IN TABLE 7 OF THE REPORT AND THE HTML PAGE'S "
                        "TABLES");
    };
    // The rows that fit between the column heads and `bottom` with the notes.
    const double headBaseline = top + lead;
    auto linesBelow = [&](int rows) {
        return (rows < points ? noteLines(restNote(rows)) : 0) +
               (labelsLeftOut > 0 ? noteLines(leftOffNote()) : 0) +
               (areaLabelsLeftOut > 0 ? noteLines(areaNote(brief)) : 0);
    };
    auto fits = [&](int rows) {
        return headBaseline + lead * (rows + linesBelow(rows)) + kDescent * t <= bottom;
    };
    int rows = points;
    while (rows > 0 && !fits(rows)) --rows;
    brief = rows == 0 && !fits(0);
    out << "<g class=\"point-schedule\" fill=\"" << kInk << "\">\n";
    text(out, x, top, "SETTLEMENT POINTS" + std::string(atTime), {sheet.letters.heading, true},
         width);
    // Without a row, no column heads: the notes follow the heading.
    const double y = rows > 0 ? headBaseline : top;
    const TextStyle head{sheet.letters.small, true, Anchor::End};
    if (rows > 0) {
        text(out, x + kNumberEnd * t, y, "NO.", head);
        text(out, x + kXEnd * t, y, "X " + length, head);
        text(out, x + kYEnd * t, y, "Y " + length, head);
        text(out, x + kTotalEnd * t, y, "TOTAL " + std::string(u.settlement), head);
    }
    for (int p = 0; p < rows; ++p) {
        const SettlementPoint& point = problem.points[p];
        const double b = y + lead * (p + 1);
        text(out, x + kNumberEnd * t, b, std::to_string(point.number), {t, false, Anchor::End});
        text(out, x + kXEnd * t, b, coordinate(point.x), {t, false, Anchor::End});
        text(out, x + kYEnd * t, b, coordinate(point.y), {t, false, Anchor::End});
        text(out, x + kTotalEnd * t, b, tableSettlement(results.totalSettlement[p]),
             {t, false, Anchor::End, "class=\"schedule-total\""});
    }
    double b = y + lead * (rows + 1);
    auto note = [&](const std::string& s, std::string_view extra) {
        for (const std::string& line : wrappedLines(s, t, false, width)) {
            text(out, x, b, line, {t, false, Anchor::Start, extra}, width);
            b += lead;
        }
    };
    if (rows < points) note(restNote(rows), "class=\"schedule-rest\"");
    if (labelsLeftOut > 0) note(leftOffNote(), "class=\"labels-left-out\"");
    if (areaLabelsLeftOut > 0) note(areaNote(brief), "class=\"area-labels-left-out\"");
    out << "</g>\n";
}

}  // namespace settle::map
