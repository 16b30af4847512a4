// The results data file: whole files in the order the run writes them, and
// the point marker record.
#include <gtest/gtest.h>

#include "report/ProblemTables.h"
#include "report/ReportTestSupport.h"
#include "report/ResultTables.h"
#include "report/ResultsFile.h"

namespace settle {
namespace {

using testing::CapturedFile;
using testing::records;

// The calls that write the results data file, in run order.
std::string wholeResultsFile(const Problem& problem, const SettlementResults& settlement) {
    // The table printers need a report writer, but its text is dropped here. The order of the
    // calls is the order of the records: areas, number of points, point records, end marker.
    CapturedFile report;
    CapturedFile results(4);
    printLoadedAreaTable(report.writer, results.writer, problem);
    writePointCount(results.writer, problem);
    printSettlementTable(report.writer, results.writer, problem, settlement);
    writeEndMarker(results.writer);
    return results.text();
}

TEST(ResultsFileTest, NoAreasAndNoPoints) {
    Problem problem;
    problem.control.layerCount = 3;
    // Spread areas stay out of the area count in the file: two are set here and the count still
    // reads 0. Likewise, three layers without a point lead to no point records.
    problem.control.spreadAreaCount = 2;
    SettlementResults settlement;
    EXPECT_EQ(wholeResultsFile(problem, settlement),
              records({"LDS", "            0", "            0", "END"}));
}

TEST(ResultsFileTest, AreasThenPointsThenEnd) {
    Problem problem;
    problem.control.areaCount = 1;
    problem.control.pointCount = 2;
    // Without layers the settlement table shrinks to its total line, yet the point records are
    // still written.
    problem.control.layerCount = 0;
    LoadedArea& a = problem.areas[0];
    a.id.assign("F12");
    a.shape = Circle;
    a.x = 1.5f;
    a.y = -2.0f;
    // The column after this length belongs to a field left at its default and prints 0.00. The
    // shape appears in the file as the code 2.
    a.xLength = 6.0f;
    a.loading = 150.0f;
    a.elevation = 1.25f;
    // The numbers 3 and 4 do not reach the file; the markers read 1 and 2.
    problem.points[0] = {3, 1.5f, 2.0f, 1};
    problem.points[1] = {4, -2.25f, 0.0f, 1};
    SettlementResults settlement;
    settlement.totalSettlement[0] = 25.5f;
    settlement.totalSettlement[1] = -0.125f;
    // Area data values end in columns 4, 15, 24, 31, 39, 46, 57 and 65.
    EXPECT_EQ(wholeResultsFile(problem, settlement), records({"LDS", "            1", "F12 ",
                                                              " "
                                                              "  2"
                                                              "  "
                                                              "     1.50"
                                                              "    -2.00"
                                                              "   6.00"
                                                              "    0.00"
                                                              "  0.000"
                                                              "    "
                                                              "150.000"
                                                              "    1.25",
                                                              "            2", "#  1",
                                                              " "
                                                              "   1.500000    "
                                                              "   2.000000    "
                                                              "   25.50000    ",
                                                              "#  2",
                                                              " "
                                                              "  -2.250000    "
                                                              "  0.0000000E+00"
                                                              " -0.1250000    ",
                                                              "END"}));
}

// The marker carries the position of the point in the deck, never its number.
struct MarkerCase {
    int point;  // 0-based
    // The position is right-aligned in three characters after the sign, so "#  1" and "# 25" are
    // equally long.
    const char* marker;
};

// Gives GoogleTest a readable description of the case in place of its raw bytes.
void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << "point number 105 in position " << c.point + 1 << " of 25 -> \"" << c.marker << "\"";
}

class PointMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(PointMarkerTest, MarkerIsNumberSignAndPosition) {
    Problem problem;
    problem.control.pointCount = 25;
    // All 25 points share the number 105, so a marker taken from the number could not match in any
    // case.
    for (int p = 0; p < 25; ++p) problem.points[p] = {105, 1.0f, 1.0f, 1};
    // Left at its defaults, which supplies the zero at the end of the expected record.
    SettlementResults settlement;
    CapturedFile results(4);
    // Writes the marker and the data of this one point, so a record of another point in the text
    // would fail the comparison.
    writePointRecords(results.writer, problem, settlement, GetParam().point);
    EXPECT_EQ(results.text(),
              records({GetParam().marker, "    1.000000       1.000000      0.0000000E+00"}));
}

// The positions cover one and two digits as well as the first and the last point of the deck.
INSTANTIATE_TEST_SUITE_P(ResultsFilePositions, PointMarkerTest,
                         ::testing::Values(MarkerCase{0, "#  1"}, MarkerCase{2, "#  3"},
                                           MarkerCase{6, "#  7"}, MarkerCase{11, "# 12"},
                                           MarkerCase{24, "# 25"}),
                         [](const auto& info) {
                             // Named by the 1-based position, as in the marker: point 11 gives
                             // Position12.
                             return "Position" + std::to_string(info.param.point + 1);
                         });

}  // namespace
}  // namespace settle
