#include "map/SvgMap.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "map/Legend.h"
#include "map/MapFindings.h"
#include "map/PlanAxes.h"
#include "map/PlanContours.h"
#include "map/PlanLabels.h"
#include "map/PlanOutlines.h"
#include "map/PointSchedule.h"
#include "map/SectionSheet.h"
#include "map/SheetLayout.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"
#include "model/Units.h"

namespace settle::map {

namespace {

// Labels keep this far inside the plan's frame.
constexpr double kLabelsInsideFrame = 0.6;

void writeSheet(std::ostream& out, const Problem& problem, const Units& u, const DrawingInfo& info,
                const SheetLayout& sheet, bool standalone) {
    if (standalone) out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The labels are placed by DejaVu Sans's widths (map/Labels.cpp): that face
    // first (Debian's fonts-dejavu-core), the narrower Arial faces where it is missing.
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"settlement-map\" width=\""
        << mm(sheet.width) << "mm\" height=\"" << mm(sheet.height) << "mm\" viewBox=\"0 0 "
        << mm(sheet.width) << ' ' << mm(sheet.height)
        << "\" font-family=\"'DejaVu Sans', Arial, 'Liberation Sans', Helvetica, sans-serif\">\n";
    out << "<title>"
        << xmlText("Settlement map" + atTimeText(info) + ": " +
                   trimmed(problem.control.titleLines[0].view()))
        << "</title>\n";
    out << "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" << mm(sheet.width)
        << "\" height=\"" << mm(sheet.height) << "\" fill=\"#ffffff\"/>\n";
    rect(out, {sheet.frameLeft, sheet.frameTop, sheet.frameRight, sheet.frameBottom}, "none", kInk,
         0.7);
    line(out, sheet.panelLeft, sheet.frameTop, sheet.panelLeft, sheet.titleBlockTop, kInk, 0.35);
    text(out, sheet.planHeadingX, sheet.planHeadingBaseline,
         "PLAN - TOTAL SETTLEMENT" + atTimeText(info) + " IN " + std::string(u.settlementWord) +
             " (" + std::string(u.settlement) + ")",
         {sheet.letters.planHeading, true, Anchor::Start, "class=\"plan-heading\""},
         sheet.panelLeft - 2.0 - sheet.planHeadingX);
}

}  // namespace

std::string renderMapSvg(const Problem& problem, const SettlementGrid& grid,
                         const SettlementResults& deckResults, const DrawingInfo& info,
                         const SpanPair& spanPair, bool standalone,
                         std::span<const SectionLine> sections) {
    const Units u = unitsOfCode(problem.control.unitSystem);
    const Findings fd = findingsOf(problem, grid, deckResults, u, info.span, spanPair, info.levels);
    const SheetLayout sheet = sheetLayout(info.sheet);
    const PlanFrame f = planFrameOf(grid, u.millimetresPerLength, sheet);

    std::ostringstream out;
    writeSheet(out, problem, u, info, sheet, standalone);

    // The plan, from the bands up, of the settlements as drawn.
    const SettlementGrid drawn = drawnGrid(grid);
    writeBands(out, f, drawn, fd.levels, u, info.palette);
    const SheetLines lines = writeContourLines(out, f, drawn, fd.levels);
    writeAxes(out, f, u);
    const Box northArrow = writeNorthArrow(out, f);
    writeAreaOutlines(out, f, problem);
    writeFindingMarks(out, f, grid, problem, fd);

    // Labels in order of importance: the points themselves and the findings'
    // marks are kept clear, then point labels, area IDs, contour labels.
    LabelBoard board(f.box().grown(-kLabelsInsideFrame));
    for (int p = 0; p < problem.control.pointCount; ++p)
        board.takeMark(markerBox(f, problem.points[p]));
    board.takeMark(peakMarkBox(f, grid, fd));
    board.takeMark(northArrow);
    writeSectionLines(out, f, sections, sheet.letters.title, board);
    const PointLabels pointLabels = placePointLabels(f, problem, deckResults, u, board);
    const AreaLabelsLeftOut areaLabels = writeAreaLabels(out, f, problem, board);
    writePointMarkers(out, f, problem, deckResults, u);
    writePointLabels(out, f, pointLabels);
    writeContourLabels(out, lines, fd.levels, board, sheet.letters.text);

    // The panel, top down, with the revisions at its foot, the scale below
    // the plan and the title block across the foot of the sheet. Each part
    // of the panel starts a part's space below the descent of the one above,
    // its heading's baseline its ascent lower.
    const double headingDrop = sheet.afterPart + kAscent * sheet.letters.heading;
    const double legendEnd =
        writeLegend(out, fd.levels, problem, u, sheet, atTimeText(info), info.palette);
    // The findings above the schedule's heading and the notes it may need,
    // the revisions below them. The schedule keeps room for its column
    // heading, a row per point and the notes of labels left off the plan
    // (five lines at the least): the distortions between points beyond the
    // largest give way to it, their values being the points' own.
    constexpr int kScheduleLeastLines = 5;
    const int scheduleLines = std::max(kScheduleLeastLines, 1 + problem.control.pointCount +
                                                                (pointLabels.leftOut > 0 ? 2 : 0) +
                                                                (areaLabels.leftOut > 0 ? 2 : 0));
    const double findingsEnd = writeFindingsText(
        out, grid, problem, fd, u, info, legendEnd + headingDrop, sheet,
        sheet.titleBlockTop - sheet.afterPart - headingDrop - scheduleLines * sheet.lead);
    const double revisionsTop = writeRevisions(
        out, info.sheetInfo, sheet,
        findingsEnd + headingDrop + kScheduleLeastLines * sheet.lead + sheet.afterPart);
    writePointSchedule(out, problem, deckResults, u, atTimeText(info), findingsEnd + headingDrop,
                       revisionsTop - sheet.afterPart / 2.0, sheet, pointLabels.leftOut,
                       areaLabels.leftOut, areaLabels.labels);
    writeScaleBar(out, f, u);
    writeTitleBlock(out, problem, u, info, mapSheetTitle(u, info, grid, f, sheet), sheet);
    out << "</svg>\n";
    return out.str();
}

}  // namespace settle::map
