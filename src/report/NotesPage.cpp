// The notes page: spread areas as given and the run's warnings.
#include "report/NotesPage.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "model/DeckWarnings.h"
#include "model/Units.h"
#include "model/ValueText.h"
#include "record/Layout.h"
#include "report/PageFrame.h"
#include "report/RunWarnings.h"
#include "report/UnitHeadings.h"

namespace settle {

namespace {

void printSpreadAreaHeads(RecordWriter& report, const Problem& problem) {
    const std::string_view length = unitsOfCode(problem.control.unitSystem).length;
    const std::string_view force = unitHeadingsOfCode(problem.control.unitSystem).forceUnit;
    report.write(kSpreadAreaHead,
                 {"AREA", "X", "Y", "XLEN", "YLEN", "LEVEL", "UPPER", "LOWER", "TOTAL", "SPREAD"});
    report.write(kSpreadAreaHead, {" NO.", "", "", "", "", "", "DEPTH", "DEPTH", "LOAD", "METHOD"});
    // Nine texts for ten fields: the area number has a blank, the seven coordinates, lengths and
    // depths share the length unit, the load has the force unit, and the spread method has no
    // unit.
    report.write(kSpreadAreaHead,
                 {"", length, length, length, length, length, length, length, force});
}

// Spread area `number` (1-based), held in the problem's areas after the
// loaded areas.
void printSpreadArea(RecordWriter& report, const LoadedArea& a, int number) {
    // The order must follow the heads in printSpreadAreaHeads. The last text is the loading
    // member, which for a spread area holds the total load.
    const std::array<std::string, 8> given = {
        deckValueText(a.x),          deckValueText(a.y),         deckValueText(a.xLength),
        deckValueText(a.yLength),    deckValueText(a.elevation), deckValueText(a.upperDepth),
        deckValueText(a.lowerDepth), deckValueText(a.loading)};
    report.write(kSpreadAreaRow, {number, given[0], given[1], given[2], given[3], given[4],
                                  given[5], given[6], given[7], a.spreadMethod});
}

void printSpreadAreas(RecordWriter& report, const Problem& problem) {
    report.write(R"(/, 6X, "SPREAD AREAS AS GIVEN", /)"_layout, {});
    printSpreadAreaHeads(report, problem);
    report.writeRecord("");
    // Spread areas are numbered from 1 again: with 3 loaded areas and 5 in all, indexes 3 and 4
    // print as 1 and 2. The end is capped at kMaxAreas, so a larger total never leads to an index
    // beyond kMaxAreas - 1.
    const int first = problem.control.areaCount;
    const int last = std::min(problem.totalAreaCount(), kMaxAreas);
    for (int a = first; a < last; ++a) printSpreadArea(report, problem.areas[a], a - first + 1);
}

// A warning's record is as long as its line: the layout's text field takes
// the line's width, so that nothing is cut and no blank is added.
void printWarning(RecordWriter& report, const std::string& warning) {
    const std::string line = warningLine(warning);
    // A line of 72 characters gives the layout "6X, A72". The width is known only at run time, so
    // the text goes through ParsedLayout and not through a _layout literal.
    const std::string layoutText = "6X, A" + std::to_string(line.size());
    report.write(ParsedLayout(layoutText), {std::string_view(line)});
}

}  // namespace

void printNotesPage(RecordWriter& report, const Problem& problem,
                    std::span<const std::string> warnings) {
    const bool spreadAreas = problem.control.spreadAreaCount > 0;
    // This test comes before the first write, so a run without notes adds no heading and no page
    // start to the report.
    if (!spreadAreas && warnings.empty()) return;
    printPageHeading(report, problem);
    report.write(R"(6X, "NOTES")"_layout, {});
    if (spreadAreas) printSpreadAreas(report, problem);
    if (!warnings.empty()) {
        report.write(R"(/, 6X, "WARNINGS", /)"_layout, {});
        for (const std::string& w : warnings) printWarning(report, w);
    }
    // Written after either section or both, so the page ends the same way whatever it holds.
    startPage(report);
}

}  // namespace settle
