// Tables 1 to 5, compared record for record with the layouts, and the
// loaded-area section of the results data file that Table 5 writes.
#include <gtest/gtest.h>

#include <string>

#include "model/Units.h"
#include "report/ProblemTables.h"
#include "report/ReportTestSupport.h"

namespace settle {
namespace {

using testing::blanks;
using testing::CapturedFile;
using testing::expectedHeading;
using testing::pagesOf;
using testing::records;

// Builds small settlement problems in memory, runs the printers of Tables 1 to 5 on them and
// compares the captured text with hand-laid records, so a shifted column or an extra empty record
// fails a test. Fixture structs fill a Problem in their constructors, and a test overrides the
// fields its case depends on before it calls a printer. The report goes to one CapturedFile and
// the data that Table 5 adds goes to a second. Some tests compare the whole text, others cut it
// with pagesOf and pick records by index, counting past the eleven heading records.
const std::string kPageStart = "\f\r\n";

// Two layers in U.S. units; the second layer's number does not fit its I2.
struct LayeredProblem {
    Problem problem;
    LayerProfile profile;

    // The four counts that Table 1 prints (2, 1, 3 and 12) differ from one another, so a line that
    // took its value from the wrong field would show up in the comparison.
    LayeredProblem() {
        testing::setTitle(problem);
        ControlParameters& c = problem.control;
        c.unitSystem = kUSCode;
        c.layerCount = 2;
        c.compressibilityCount = 1;
        c.pointCount = 3;
        c.areaCount = 12;
        // Table 1 must still print 12 for the loaded areas, not 12 + 4 = 16.
        c.spreadAreaCount = 4;
        problem.layers[0] = {1, 5.0f, 120.0f, 1, 1.0f};
        // The 20.0 here is not what Table 2 prints as thickness. The row shows the profile's
        // 15.00, which is 20 less the 5 of the layer above, so the differing values reveal which
        // structure the printer reads.
        problem.layers[1] = {100, 20.0f, 115.5f, 2, 0.5f};
        // The profile is filled by hand, but it agrees with the layers: 2.5 x 120 / 1000 = 0.300
        // here, and (5 x 120 + 7.5 x 115.5) / 1000 = 1.466 for the second layer. Strains are
        // stored as fractions and print in percent, so 0.0125 reads 1.250.
        profile.layers[0] = {5.0f, 2.5f, 0.3f, 0.0125f};
        // 0.010015f times 100 is 1.0014999... in double (1.002 if rounded to
        // float first).
        profile.layers[1] = {15.0f, 12.5f, 1.466f, 0.010015f};
    }
};

// The order of the two calls matters. Table 1 emits the page start and the heading, while Table 2
// emits neither and continues on the page that is already open.
TEST(ProblemTablesTest, FirstPageHoldsTable1AndTable2) {
    LayeredProblem f;
    CapturedFile report;
    printProblemControlTable(report.writer, f.problem);
    printSoilLayerTable(report.writer, f.problem, f.profile);
    // Equals signs in column 48, counts ending in column 52; the spread areas
    // are not counted. Table 2 follows after four empty records.
    const std::string table1 = records({
        "      TABLE 1 - PROBLEM CONTROL PARAMETERS",
        "",
        "           COMPUTATION UNITS                   =   1",
        "                1 = U.S. GRAVITATIONAL SYSTEM",
        "                2 = S.I. ABSOLUTE SYSTEM",
        "           NUMBER OF SOIL LAYERS               =   2",
        "           NUMBER OF SOIL COMPRESSIBILITIES    =   1",
        "           NUMBER OF SETTLEMENT POINTS         =   3",
        "           NUMBER OF LOADED AREAS              =  12",
        "",
    });
    // Row values end in columns 9, 19, 29, 36, 46, 50, 60 and 72.
    const std::string table2 = records({
        "",
        "",
        "",
        "      TABLE 2 - SOIL AND LAYER INFORMATION",
        "",
        "      SOIL  DEPTH TO   LAYER   LAYER    UNIT   SOIL OVERBURDEN INIT VERTICAL",
        "      LAYER  CENTER  THICKNESS THICK.  WEIGHT  COMP  PRESSURE   STRAIN (F0)",
        "       NO.     FT        FT    FACTOR LB/FT**3  NO.    KSF           %",
        "",
        "       "
        " 1"
        "      2.50"
        "      5.00"
        "   1.00"
        "    120.00"
        "   1"
        "     0.300"
        "    "
        "   1.250",
        "       "
        "**"
        "     12.50"
        "     15.00"
        "   0.50"
        "    115.50"
        "   2"
        "     1.466"
        "    "
        "   1.001",
    });
    // The whole text is compared, so a second page start or heading in front of Table 2 would fail
    // here as well as a wrong value.
    EXPECT_EQ(report.text(), kPageStart + expectedHeading() + table1 + table2);
}

// The overrides probe the four-column count field: 25 and -7 are padded on the left, while 12345
// needs five columns and turns into four asterisks.
TEST(ProblemTablesTest, Table1CountsLineUpInColumns48And52) {
    LayeredProblem f;
    f.problem.control.unitSystem = kSICode;
    f.problem.control.layerCount = 25;
    f.problem.control.areaCount = -7;
    f.problem.control.pointCount = 12345;
    CapturedFile report;
    printProblemControlTable(report.writer, f.problem);
    auto pages = pagesOf(report.text());
    ASSERT_EQ(pages.size(), 1u);
    const auto& page = pages[0];
    // Eleven heading records and ten of Table 1. The title is therefore at index 11 and the units
    // line at 13; indexes 14 and 15 hold the two legend lines, which is why the loop below leaves
    // them out.
    ASSERT_EQ(page.size(), 11u + 10u);
    EXPECT_EQ(page[13], "           COMPUTATION UNITS                   =   2");
    EXPECT_EQ(page[16], "           NUMBER OF SOIL LAYERS               =  25");
    EXPECT_EQ(page[18], "           NUMBER OF SETTLEMENT POINTS         =****");
    EXPECT_EQ(page[19], "           NUMBER OF LOADED AREAS              =  -7");
    // Index 47 is column 48, and a length of 52 pins the right edge of the number. Together they
    // catch a field that widens with its value instead of overflowing into asterisks.
    for (int r : {13, 16, 17, 18, 19}) {
        EXPECT_EQ(page[r].size(), 52u) << page[r];
        EXPECT_EQ(page[r][47], '=') << page[r];
    }
}

// The unit texts of every table heading, for both unit systems.
struct UnitCase {
    // Selects the system under test. The strings that follow are complete records, trailing blanks
    // included, because they are compared without trimming.
    std::int32_t unitSystem;
    const char* table2Top;
    const char* table2Middle;
    const char* table2Units;
    const char* table3Units;
    const char* table4Units;
    const char* table5Units;
};

// Supplies the suffix of the generated test names. GoogleTest accepts letters, digits and
// underscores there and wants unique names, so the two texts differ and contain no dots or blanks.
const char* unitSystemName(std::int32_t unitSystem) {
    return unitSystem == kUSCode ? "USGravitational" : "SIAbsolute";
}

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter in its messages. It has to stay in the namespace of UnitCase; otherwise the parameter
// would be shown as raw bytes.
void PrintTo(const UnitCase& u, std::ostream* os) {
    *os << "unit system " << u.unitSystem << " -> headings in "
        << (u.unitSystem == kUSCode ? "FT, KSF and LB/FT**3" : "M, KPA and KG/M**3");
}

class UnitLabelTest : public ::testing::TestWithParam<UnitCase> {};

// Prints Tables 2 to 5 into one report with as few rows as possible, so that each units line sits
// at a fixed place. Tables 3, 4 and 5 each start a page, which gives the three pages asserted
// below.
TEST_P(UnitLabelTest, HeadingsCarryTheUnitTexts) {
    const UnitCase& u = GetParam();
    LayeredProblem f;
    f.problem.control.unitSystem = u.unitSystem;
    // Tables 2 and 4 print their headings even with no rows. Table 5 prints no page at all without
    // an area, so its count has to be at least one.
    f.problem.control.layerCount = 0;
    f.problem.control.pointCount = 0;
    f.problem.control.areaCount = 1;
    // The units line under F and P belongs to the curve form, which two points select. The fixture
    // already sets the compressibility count to 1, so this entry is the one that prints.
    f.problem.compressibilities[0].pointCount = 2;
    CapturedFile report;
    CapturedFile results(4);
    printSoilLayerTable(report.writer, f.problem, f.profile);
    printCompressibilityTable(report.writer, f.problem);
    printSettlementPointTable(report.writer, f.problem);
    printLoadedAreaTable(report.writer, results.writer, f.problem);
    const std::string text = report.text();
    auto pages = pagesOf(text);
    ASSERT_EQ(pages.size(), 3u);
    // Table 2 stands in front of the first page start.
    const std::string table2Heading = records({u.table2Top, u.table2Middle, u.table2Units, ""});
    // pagesOf drops everything before the first form feed, so Table 2 has to be looked for in the
    // raw text. The leading CR LF ties the match to the start of a record.
    EXPECT_NE(text.find("\r\n" + table2Heading), std::string::npos) << text;
    // Index 20 comes from 11 heading records, the title and its empty record, and seven records of
    // the block before its units: 11 + 2 + 7.
    EXPECT_EQ(pages[0][20], u.table3Units);
    EXPECT_EQ(pages[1][15], u.table4Units);
    // One higher than in Table 4, since a Table 5 page has a record holding 1 in front of its
    // heading: 1 + 11 + 4 = 16.
    EXPECT_EQ(pages[2][16], u.table5Units);
}

INSTANTIATE_TEST_SUITE_P(
    TableHeadingsBothUnitSystems, UnitLabelTest,
    ::testing::Values(
        UnitCase{kUSCode,
                 "      SOIL  DEPTH TO   LAYER   LAYER    UNIT   SOIL OVERBURDEN INIT VERTICAL",
                 "      LAYER  CENTER  THICKNESS THICK.  WEIGHT  COMP  PRESSURE   STRAIN (F0)",
                 "       NO.     FT        FT    FACTOR LB/FT**3  NO.    KSF           %",
                 "          (%)          KSF", "                 FT         FT",
                 "                     FT       FT      FT      FT              KSF       FT"},
        UnitCase{kSICode,
                 "      SOIL  DEPTH TO   LAYER   LAYER    MASS   SOIL OVERBURDEN INIT VERTICAL",
                 "      LAYER  CENTER  THICKNESS THICK.  DENSITY COMP  PRESSURE   STRAIN (F0)",
                 "       NO.     M         M     FACTOR  KG/M**3  NO.    KPA           %",
                 "          (%)          KPA", "                 M          M ",
                 "                     M        M       M       M               KPA       M "}),
    [](const auto& info) { return std::string(unitSystemName(info.param.unitSystem)); });

// Nine compressibilities: a curve, slopes of both signs and of zero, and the
// single-slope form with one and with no curve points.
struct CompressibilityProblem {
    Problem problem;

    // Numbers the entries 1 to 9 and gives them their slopes, then turns the first into a curve
    // and adjusts the last two for the edge cases. The other entries get no source text, and the
    // expected pages show a blank record for them.
    CompressibilityProblem() {
        testing::setTitle(problem);
        problem.control.unitSystem = kUSCode;
        problem.control.compressibilityCount = 9;
        // The sign selects the wording and the magnitude prints in percent: 0.005 gives the
        // F(%)-LOG P line with 0.500, and -0.005 gives the F(%)-P line with the same 0.500. Zero
        // takes the LOG P wording.
        const float slopes[9] = {0.0f, 0.005f, -0.005f, 0.0f, 0.012f, 0.012f, 0.012f, -0.02f, 0.1f};
        for (int c = 0; c < 9; ++c) {
            Compressibility& comp = problem.compressibilities[c];
            comp.number = c + 1;
            comp.slope = slopes[c];
        }
        Compressibility& curve = problem.compressibilities[0];
        curve.pointCount = 2;
        // The text has 60 characters. With 16 blanks in front it makes a record of 76 columns, the
        // same width that slopeBlock expects for an empty source text.
        curve.sourceText.assign("CONSOLIDATION TESTS, BORING B-1, SAMPLES 3 TO 7, LAB REPORTS");
        curve.strain[0] = 0.0125f;
        curve.pressure[0] = 2.0f;
        // In double 1.0165000334..., which prints 1.017 (1.016 from a float).
        curve.strain[1] = 0.010165f;
        curve.pressure[1] = 8.0f;
        // One point does not make a curve: this entry must still print its slope line, so the
        // curve form needs two points.
        problem.compressibilities[7].pointCount = 1;
        // The number field of Table 3 has three columns, so 100 fits and prints as NO.100, unlike
        // the two-column fields of Tables 2 and 4.
        problem.compressibilities[8].number = 100;
    }
};

// The records of one single-slope compressibility: number, blank source
// text, the slope line and its empty record.
std::string slopeBlock(const char* numberLine, const char* slopeLine) {
    // The leading empty record is needed after a curve too, because a curve block ends with its
    // last data row and has no empty record of its own. A slope block has six records, which the
    // page length in NegativeZeroSlopeReadsAsZero relies on.
    return records({"", numberLine, blanks(76), "", slopeLine, ""});
}

// A page takes seven blocks, so nine split into seven and two. The second page repeats the heading
// and puts (CONT) where the first title has six blanks.
TEST(ProblemTablesTest, NineCompressibilitiesFillTwoTable3Pages) {
    CompressibilityProblem f;
    CapturedFile report;
    printCompressibilityTable(report.writer, f.problem);
    const std::string page1 =
        kPageStart + expectedHeading() +
        records({
            "      TABLE 3 - SOIL COMPRESSIBILITY SOURCE AND DATA      ",
            "",
            "",
            "      SOIL COMPRESSIBILITY NO.  1",
            "                CONSOLIDATION TESTS, BORING B-1, SAMPLES 3 TO 7, LAB REPORTS",
            "",
            "",
            "",
            "           F              P",
            "          (%)          KSF",
            "           1.250         2.000",
            "           1.017         8.000",
        }) +
        slopeBlock("      SOIL COMPRESSIBILITY NO.  2",
                   "             THE SLOPE OF THE F(%)-LOG P CURVE IS  0.500") +
        slopeBlock("      SOIL COMPRESSIBILITY NO.  3",
                   "             THE SLOPE OF THE F(%)-P CURVE IS  0.500") +
        slopeBlock("      SOIL COMPRESSIBILITY NO.  4",
                   "             THE SLOPE OF THE F(%)-LOG P CURVE IS  0.000") +
        slopeBlock("      SOIL COMPRESSIBILITY NO.  5",
                   "             THE SLOPE OF THE F(%)-LOG P CURVE IS  1.200") +
        slopeBlock("      SOIL COMPRESSIBILITY NO.  6",
                   "             THE SLOPE OF THE F(%)-LOG P CURVE IS  1.200") +
        slopeBlock("      SOIL COMPRESSIBILITY NO.  7",
                   "             THE SLOPE OF THE F(%)-LOG P CURVE IS  1.200");
    const std::string page2 =
        kPageStart + expectedHeading() +
        records({"      TABLE 3 - SOIL COMPRESSIBILITY SOURCE AND DATA(CONT)", ""}) +
        slopeBlock("      SOIL COMPRESSIBILITY NO.  8",
                   "             THE SLOPE OF THE F(%)-P CURVE IS  2.000") +
        slopeBlock("      SOIL COMPRESSIBILITY NO.100",
                   "             THE SLOPE OF THE F(%)-LOG P CURVE IS 10.000");
    EXPECT_EQ(report.text(), page1 + page2);
}

TEST(ProblemTablesTest, NegativeZeroSlopeReadsAsZero) {
    CompressibilityProblem f;
    f.problem.control.compressibilityCount = 1;
    // The fixture makes entry 1 a curve with a source text. Both are undone here, since a curve
    // would print no slope line.
    f.problem.compressibilities[0].pointCount = 0;
    f.problem.compressibilities[0].sourceText.assign("");
    // Negative zero is not less than zero, so the LOG P wording is expected. The printed number
    // must also lose its sign, as plain formatting would give -0.000.
    f.problem.compressibilities[0].slope = -0.0f;
    CapturedFile report;
    printCompressibilityTable(report.writer, f.problem);
    auto pages = pagesOf(report.text());
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 11u + 2u + 6u);
    EXPECT_EQ(pages[0][17], "             THE SLOPE OF THE F(%)-LOG P CURVE IS  0.000");
}

TEST(ProblemTablesTest, NoCompressibilitiesPrintNoTable3Page) {
    CompressibilityProblem f;
    f.problem.control.compressibilityCount = 0;
    CapturedFile report;
    printCompressibilityTable(report.writer, f.problem);
    EXPECT_EQ(report.text(), "");
}

// Exactly seven compressibilities stay on one page.
TEST(ProblemTablesTest, SevenCompressibilitiesFitOnePage) {
    // Guards the limit from below: a printer that started a page after each seventh block, instead
    // of before an eighth, would leave a second page with a heading and no data.
    CompressibilityProblem f;
    f.problem.control.compressibilityCount = 7;
    CapturedFile report;
    printCompressibilityTable(report.writer, f.problem);
    auto pages = pagesOf(report.text());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][11], "      TABLE 3 - SOIL COMPRESSIBILITY SOURCE AND DATA      ");
    // The last block closes with its empty record, so the slope line of entry 7 is the record
    // before it.
    EXPECT_EQ(pages[0].back(), "");
    EXPECT_EQ(pages[0][pages[0].size() - 2],
              "             THE SLOPE OF THE F(%)-LOG P CURVE IS  1.200");
}

struct PointProblem {
    Problem problem;

    PointProblem() {
        testing::setTitle(problem);
        problem.control.unitSystem = kUSCode;
        problem.control.pointCount = 2;
        problem.points[0] = {1, 10.0f, -5.25f, 1};
        // Number 100 overflows its two columns and prints as two asterisks, while 1234.5 fits its
        // eight-column field with one blank to spare.
        problem.points[1] = {100, 1234.5f, 0.0f, 3};
    }
};

// Shared by both Table 4 tests, which differ in the rows alone. The closing empty record is part
// of the heading and stays when there are no rows.
const std::string kTable4Heading = records({
    "      TABLE 4 - SETTLEMENT POINT DATA",
    "",
    "      POINT   POINT COORDINATES   LAYER",
    "       NO,       X          Y      NO.*",
    "                 FT         FT",
    "",
});
const std::string kTable4Footnote =
    records({"", "      * NUMBER OF SOIL LAYER AT WHICH SETTLEMENT COMPUTATION BEGINS"});

TEST(ProblemTablesTest, Table4RowsAndFootnote) {
    PointProblem f;
    CapturedFile report;
    printSettlementPointTable(report.writer, f.problem);
    // Values end in columns 9, 20, 30 and 37.
    const std::string rows = records({
        "       "
        " 1"
        "   "
        "   10.00"
        "  "
        "   -5.25"
        "     "
        " 1",
        "       "
        "**"
        "   "
        " 1234.50"
        "  "
        "    0.00"
        "     "
        " 3",
    });
    EXPECT_EQ(report.text(),
              kPageStart + expectedHeading() + kTable4Heading + rows + kTable4Footnote);
}

// With no points the heading's closing empty record and the footnote's opening one meet, so two
// empty records are expected between them.
TEST(ProblemTablesTest, Table4WithoutPointsKeepsHeadingAndFootnote) {
    PointProblem f;
    f.problem.control.pointCount = 0;
    CapturedFile report;
    printSettlementPointTable(report.writer, f.problem);
    EXPECT_EQ(report.text(), kPageStart + expectedHeading() + kTable4Heading + kTable4Footnote);
}

// Two areas with IDs (the first loading too large for F7.3) and a spread
// area after them.
struct AreaProblem {
    Problem problem;

    AreaProblem() {
        testing::setTitle(problem);
        problem.control.unitSystem = kUSCode;
        problem.control.areaCount = 2;
        problem.control.spreadAreaCount = 1;
        LoadedArea& a = problem.areas[0];
        a.id.assign("A1");
        a.shape = Rectangle;
        a.x = 10.0f;
        a.y = 20.0f;
        a.xLength = 30.0f;
        a.yLength = 40.5f;
        a.slope = 0.25f;
        // Written with three decimals this is 1000.000, eight characters for a seven-column field,
        // so asterisks are expected in the report row and in the results record.
        a.loading = 1000.0f;
        a.elevation = 0.0f;
        // yLength and slope are left at their initial values for the circle, and the expected row
        // shows them as 0.00 and 0.000 rather than as blanks.
        LoadedArea& b = problem.areas[1];
        b.id.assign("MAT1");
        b.shape = Circle;
        b.x = -12.75f;
        b.y = 5.0f;
        b.xLength = 8.0f;
        b.loading = 2.5f;
        b.elevation = 10.0f;
        // Sits directly behind the two counted areas with values that no expected row holds. A
        // loop that ran on through spreadAreaCount would add a row and fail the comparison.
        LoadedArea& s = problem.areas[2];
        s.shape = Spread;
        s.x = 99.0f;
        s.loading = 500.0f;
    }
};

TEST(ProblemTablesTest, Table5RowsEachFollowedByTheirResultsRecords) {
    AreaProblem f;
    CapturedFile report;
    CapturedFile results(4);
    printLoadedAreaTable(report.writer, results.writer, f.problem);
    // Row values end in columns 10, 14, 25, 34, 41, 49, 56, 67 and 75.
    const std::string expectedReport =
        kPageStart + "1\r\n" + expectedHeading() +
        records({
            "      TABLE 5 - LOADED AREA INFORMATION       ",
            "",
            "      AREA AREA  LOADED AREA CENTER   AREA DIMEN.   AREA   SUSTAINED   AREA",
            "       ID  SHAPE  X-COORD  Y-COORD   XLEN    YLEN  SLOPE    LOADING    ELEV",
            "                     FT       FT      FT      FT              KSF       FT",
            "",
            "      "
            "A1  "
            " "
            "  1"
            "  "
            "    10.00"
            "    20.00"
            "  30.00"
            "   40.50"
            "  0.250"
            "    "
            "*******"
            "    0.00",
            "      "
            "MAT1"
            " "
            "  2"
            "  "
            "   -12.75"
            "     5.00"
            "   8.00"
            "    0.00"
            "  0.000"
            "    "
            "  2.500"
            "   10.00",
        });
    // The short ID is padded to four columns, "A1  ", so the shape code ends in column 14 for both
    // rows.
    EXPECT_EQ(report.text(), expectedReport);
    // The data record is the row without its first ten columns; the count is
    // the last area of the page, spread areas left out.
    const std::string expectedResults = records({
        "LDS",
        "            2",
        "A1  ",
        " "
        "  1"
        "  "
        "    10.00"
        "    20.00"
        "  30.00"
        "   40.50"
        "  0.250"
        "    "
        "*******"
        "    0.00",
        "MAT1",
        " "
        "  2"
        "  "
        "   -12.75"
        "     5.00"
        "   8.00"
        "    0.00"
        "  0.000"
        "    "
        "  2.500"
        "   10.00",
    });
    EXPECT_EQ(results.text(), expectedResults);
}

// Separate captures cannot show the order between the two outputs, so both writers append to one
// stream here. Expected are the column headings, the section header, then each report row followed
// by its ID record.
TEST(ProblemTablesTest, ReportAndResultsInterleaveRowByRow) {
    AreaProblem f;
    std::ostringstream both;
    RecordWriter report(both, 6, "report");
    RecordWriter results(both, 4, "results");
    printLoadedAreaTable(report, results, f.problem);
    const std::string text = both.str();
    const auto columnHeadingEnd = text.find("KSF       FT\r\n\r\n");
    const auto header = text.find("LDS\r\n            2\r\n");
    const auto row1 = text.find("      A1     1");
    // The CR LF in front tells the ID record from the report row, where six blanks precede the
    // same ID.
    const auto id1 = text.find("\r\nA1  \r\n");
    const auto row2 = text.find("      MAT1   2");
    const auto id2 = text.find("\r\nMAT1\r\n");
    // npos is the largest value of its type, so a missing text in the middle of the chain fails
    // the comparison that has it on the left. The last position never stands on the left and needs
    // this explicit check.
    ASSERT_NE(columnHeadingEnd, std::string::npos);
    ASSERT_NE(id2, std::string::npos);
    EXPECT_LT(columnHeadingEnd, header);
    EXPECT_LT(header, row1);
    EXPECT_LT(row1, id1);
    EXPECT_LT(id1, row2);
    EXPECT_LT(row2, id2);
}

// The section header with a count of 0 is still written, although the report gets no page. The
// spread area remains in the problem and must not raise that count to 1.
TEST(ProblemTablesTest, NoAreasWithIdsPrintNoPageButTheSectionHeader) {
    AreaProblem f;
    f.problem.control.areaCount = 0;
    CapturedFile report;
    CapturedFile results(4);
    printLoadedAreaTable(report.writer, results.writer, f.problem);
    EXPECT_EQ(report.text(), "");
    EXPECT_EQ(results.text(), records({"LDS", "            0"}));
}

}  // namespace
}  // namespace settle
