// Tables 6 and 7: point blocks of seven, layer pages of eighteen, the
// continuation marks, the total line and the point records it releases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Units.h"
#include "report/ReportTestSupport.h"
#include "report/ResultTables.h"
#include "report/ResultsFile.h"

namespace settle {
namespace {

using testing::blanks;
using testing::CapturedFile;
using testing::expectedHeading;
using testing::pagesOf;
using testing::records;

// Checks Tables 6 and 7, and the point records that Table 7 sends to the results data, with
// numbers that name their own cell: 3.018 in Table 6 is the third point in layer 18.
// ResultsFixture fills problem, profile and results directly, without a computation, and its two
// print methods return the captured text. Tests compare whole texts or pages cut out by pagesOf;
// where the order of report and data matters, both writers share one stream. The tables run
// through all layer pages of one block of points before the next block starts.
const std::string kPageStart = "\f\r\n";

// Point p (0-based) has number 11 + p and lies at (p + 1, -(p + 1) / 2).
// Layer l has number l + 1 and its centre at depth l + 0.5. The average
// stress increase reads p + 1 in its units and l + 1 in its thousandths, the
// layer settlement 10 (p + 1) and l + 1 thousandths, the total 100 (p + 1)
// + 0.25.
struct ResultsFixture {
    Problem problem;
    LayerProfile profile;
    SettlementResults results;

    // Fills just the points and layers asked for, so a count of zero skips its loop. Callers
    // change single fields afterwards, before they print.
    ResultsFixture(int points, int layers, std::int32_t unitSystem = kUSCode) {
        testing::setTitle(problem);
        problem.control.unitSystem = unitSystem;
        problem.control.pointCount = points;
        problem.control.layerCount = layers;
        for (int p = 0; p < points; ++p) {
            problem.points[p] = {11 + p, float(p + 1), -0.5f * float(p + 1), 1};
            // The total is deliberately not the sum of the layers. For the first point and 20
            // layers that sum is 200.210, while 100.250 is expected, so a printer that added up
            // the rows would fail.
            results.totalSettlement[p] = 100.0f * float(p + 1) + 0.25f;
            for (int l = 0; l < layers; ++l) {
                // For p = 2 and l = 17 this gives 3 + 0.018 = 3.018. A swapped index or a page
                // that starts at the wrong layer therefore shows in the printed digits.
                results.averageStressIncrease[p][l] = float(p + 1) + float(l + 1) / 1000.0f;
                results.layerSettlement[p][l] = 10.0f * float(p + 1) + float(l + 1) / 1000.0f;
            }
        }
        for (int l = 0; l < layers; ++l) {
            problem.layers[l].number = l + 1;
            // Table 6 labels its rows with this depth, so layer 18 appears as 17.50; Table 7 uses
            // the layer number instead.
            profile.layers[l].centreDepth = float(l) + 0.5f;
        }
    }

    // Each call prints into a new capture, so calls do not add to one another and the text starts
    // with whatever the table writes first.
    std::string table6() {
        CapturedFile report;
        printAverageStressTable(report.writer, problem, profile, results);
        return report.text();
    }
    // The results data goes to a capture of its own and is handed back through the pointer when
    // one is given. The caller's string is replaced, not extended, even if nothing was written.
    std::string table7(std::string* resultsText = nullptr) {
        CapturedFile report;
        CapturedFile file(4);
        printSettlementTable(report.writer, file.writer, problem, results);
        if (resultsText) *resultsText = file.text();
        return report.text();
    }
};

std::vector<std::string> lines(std::initializer_list<const char*> l) {
    // The braces choose the iterator-range constructor: the two arguments are pointers to const
    // char*, which do not convert to std::string, so they cannot be taken as two elements.
    return {l.begin(), l.end()};
}

// Runs the expected heading through pagesOf behind a page start, which yields its eleven records
// in the same form as the pages under test.
std::vector<std::string> headingLines() {
    auto pages = pagesOf(kPageStart + expectedHeading());
    return pages.at(0);
}

const char* const kPoints1To7 =
    "       POINT NO.        11      12      13      14      15      16      17";
// A block of fewer than seven points keeps the blanks of the group in front
// of its first unused number field.
const char* const kPoints8To9 = "       POINT NO.        18      19      ";

// Nine points make blocks of seven and two, and 20 layers make pages of 18 and 2, hence four
// pages. The block changes last: pages 1 and 2 belong to points 11 to 17, pages 3 and 4 to points
// 18 and 19.
TEST(ResultTablesTest, Table6NinePointsTwentyLayersFillFourPages) {
    ResultsFixture f(9, 20);
    auto pages = pagesOf(f.table6());
    ASSERT_EQ(pages.size(), 4u);
    const std::vector<std::string> heading = headingLines();
    const char* const titles[4] = {"      TABLE 6 = AVERAGE STRESS INCREASE       ",
                                   "      TABLE 6 = AVERAGE STRESS INCREASE (CONT)",
                                   "      TABLE 6 = AVERAGE STRESS INCREASE (CONT)",
                                   "      TABLE 6 = AVERAGE STRESS INCREASE (CONT)"};
    const char* const pointLines[4] = {kPoints1To7, kPoints1To7, kPoints8To9, kPoints8To9};
    const std::size_t rows[4] = {18, 2, 18, 2};
    for (int i = 0; i < 4; ++i) {
        const auto& page = pages[i];
        // A layer takes two records, an empty one and its row. In front of them stand the record
        // holding 1, eleven heading records and seven title and column records, 19 in all, so the
        // first row is at index 20.
        ASSERT_EQ(page.size(), 1 + 11 + 2 + 3 + 2 + 2 * rows[i]) << "page " << i + 1;
        EXPECT_EQ(page[0], "1");
        EXPECT_EQ(std::vector<std::string>(page.begin() + 1, page.begin() + 12), heading);
        EXPECT_EQ(std::vector<std::string>(page.begin() + 12, page.begin() + 19),
                  lines({titles[i], "", "", "      SETTLEMENT", pointLines[i], "",
                         "        DEPTH, FT                    STRESS, KSF"}))
            << "page " << i + 1;
    }
    // Depths end in column 15, values in columns 28, 36, ...
    EXPECT_EQ(
        std::vector<std::string>(pages[0].begin() + 19, pages[0].begin() + 21),
        lines(
            {"", "           0.50        1.001   2.001   3.001   4.001   5.001   6.001   7.001"}));
    EXPECT_EQ(pages[0].back(),
              "          17.50        1.018   2.018   3.018   4.018   5.018   6.018   7.018");
    EXPECT_EQ(
        std::vector<std::string>(pages[1].begin() + 19, pages[1].end()),
        lines({"", "          18.50        1.019   2.019   3.019   4.019   5.019   6.019   7.019",
               "",
               "          19.50        1.020   2.020   3.020   4.020   5.020   6.020   7.020"}));
    // The second block starts over at the first layer, so the depth is 0.50 again while the values
    // go on with the eighth point.
    EXPECT_EQ(pages[2][20], "           0.50        8.001   9.001");
    EXPECT_EQ(std::vector<std::string>(pages[3].begin() + 19, pages[3].end()),
              lines({"", "          18.50        8.019   9.019", "",
                     "          19.50        8.020   9.020"}));
}

TEST(ResultTablesTest, Table7NinePointsTwentyLayersTotalsOnEachBlocksLastPage) {
    ResultsFixture f(9, 20);
    const std::string text = f.table7();
    // pagesOf drops text in front of the first form feed, so this check is what proves that
    // nothing is printed before the first page start.
    ASSERT_EQ(text.substr(0, 3), kPageStart);
    auto pages = pagesOf(text);
    ASSERT_EQ(pages.size(), 4u);
    const std::vector<std::string> heading = headingLines();
    const char* const titles[4] = {"      TABLE 7 - COMPUTED SETTLEMENT IN INCHES           ",
                                   "      TABLE 7 - COMPUTED SETTLEMENT IN INCHES     (CONT)",
                                   "      TABLE 7 - COMPUTED SETTLEMENT IN INCHES     (CONT)",
                                   "      TABLE 7 - COMPUTED SETTLEMENT IN INCHES     (CONT)"};
    const char* const pointLines[4] = {kPoints1To7, kPoints1To7, kPoints8To9, kPoints8To9};
    // A block's last page has two layers in four records, then an empty record and the total line.
    // The first page of each block has 18 layers in 36 records and no total. The array hides the
    // helper function of the same name, so this test builds its expected text with lines().
    const std::size_t records[4] = {11 + 7 + 36, 11 + 7 + 4 + 2, 11 + 7 + 36, 11 + 7 + 4 + 2};
    for (int i = 0; i < 4; ++i) {
        const auto& page = pages[i];
        ASSERT_EQ(page.size(), records[i]) << "page " << i + 1;
        EXPECT_EQ(std::vector<std::string>(page.begin(), page.begin() + 11), heading);
        EXPECT_EQ(
            std::vector<std::string>(page.begin() + 11, page.begin() + 18),
            lines({titles[i], "", "", "      SETTLEMENT", pointLines[i], "", "           LAYER"}))
            << "page " << i + 1;
    }
    // Layer numbers end in column 15, values in columns 28, 36, ...
    EXPECT_EQ(pages[0][19],
              "              1       10.001  20.001  30.001  40.001  50.001  60.001  70.001");
    // The page that is continued ends on the row of layer 18, without a total line.
    EXPECT_EQ(pages[0].back(),
              "             18       10.018  20.018  30.018  40.018  50.018  60.018  70.018");
    EXPECT_EQ(
        std::vector<std::string>(pages[1].begin() + 18, pages[1].end()),
        lines({"", "             19       10.019  20.019  30.019  40.019  50.019  60.019  70.019",
               "", "             20       10.020  20.020  30.020  40.020  50.020  60.020  70.020",
               "",
               "          TOTAL(In.) 100.250 200.250 300.250 400.250 500.250 600.250 700.250"}));
    EXPECT_EQ(pages[2].back(), "             18       80.018  90.018");
    EXPECT_EQ(std::vector<std::string>(pages[3].begin() + 18, pages[3].end()),
              lines({"", "             19       80.019  90.019", "",
                     "             20       80.020  90.020", "",
                     "          TOTAL(In.) 800.250 900.250"}));
}

// Report and results data file over one stream show where the point records
// fall: each block's records right after its total line.
TEST(ResultTablesTest, PointRecordsFollowEachBlocksTotalLine) {
    // The first block spans two pages here, so the test also shows that its point records wait for
    // the total line and do not appear at the page break after layer 18.
    ResultsFixture f(9, 20);
    std::ostringstream both;
    RecordWriter report(both, 6, "report");
    RecordWriter results(both, 4, "results");
    printSettlementTable(report, results, f.problem, f.results);
    const std::string text = both.str();
    // The text begins with the total line and runs straight into the first two points, so anything
    // written between them would make the search fail. The marker is the position, # 1, not the
    // point number 11.
    const std::string block1End =
        "          TOTAL(In.) 100.250 200.250 300.250 400.250 500.250 600.250 700.250\r\n"
        "#  1\r\n"
        "    1.000000     -0.5000000       100.2500    \r\n"
        "#  2\r\n"
        "    2.000000      -1.000000       200.2500    \r\n";
    const auto total1 = text.find(block1End);
    ASSERT_NE(total1, std::string::npos);
    // The form feed at the end of the pattern shows that the second block's page starts directly
    // after the record of point 7.
    const auto marker7 =
        text.find("\r\n#  7\r\n    7.000000      -3.500000       700.2500    \r\n\f\r\n");
    // npos would pass this comparison, as it is larger than any position, so the check that
    // follows is needed to prove the text was found.
    EXPECT_GT(marker7, total1);
    EXPECT_NE(marker7, std::string::npos);
    // The markers count on through the blocks: the second one starts at # 8, not at # 1 again.
    const std::string end =
        "          TOTAL(In.) 800.250 900.250\r\n"
        "#  8\r\n"
        "    8.000000      -4.000000       800.2500    \r\n"
        "#  9\r\n"
        "    9.000000      -4.500000       900.2500    \r\n";
    // Without this guard a text shorter than the expected ending would wrap the unsigned
    // difference below and make substr throw instead of reporting a failure.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// The layer pages and point blocks at their limits.
struct PageCase {
    int points;
    int layers;
    // Per Table 7 page: the point heading line and the page's last record.
    std::vector<std::pair<const char*, const char*>> pages;
};

// Lets GoogleTest describe a case in words, as in "1 point on 19 layers -> 2 pages of Tables 6 and
// 7". It must stay in the namespace of PageCase to be found.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.points << (c.points == 1 ? " point" : " points") << " on " << c.layers
        << (c.layers == 1 ? " layer" : " layers") << " -> " << c.pages.size()
        << (c.pages.size() == 1 ? " page" : " pages") << " of Tables 6 and 7";
}

class PageLimitTest : public ::testing::TestWithParam<PageCase> {};

// One list of pages serves both tables because they break at the same points and layers. The size
// checks come first, since the loop indexes both page lists by the expected count.
TEST_P(PageLimitTest, Table6And7PagesBreakAtSevenPointsAndEighteenLayers) {
    const PageCase& c = GetParam();
    ResultsFixture f(c.points, c.layers);
    auto table6 = pagesOf(f.table6());
    auto table7 = pagesOf(f.table7());
    ASSERT_EQ(table6.size(), c.pages.size());
    ASSERT_EQ(table7.size(), c.pages.size());
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
        // The mark depends on the page within the table, not within the block: with eight points
        // on one layer, the second block's first page already carries (CONT).
        const char* mark = i == 0 ? "      " : "(CONT)";
        EXPECT_EQ(table6[i][12], "      TABLE 6 = AVERAGE STRESS INCREASE " + std::string(mark));
        EXPECT_EQ(table7[i][11],
                  "      TABLE 7 - COMPUTED SETTLEMENT IN INCHES     " + std::string(mark));
        // Index 16 in Table 6 and 15 in Table 7 are the same heading line; the difference is the
        // record holding 1 in front of the Table 6 heading.
        EXPECT_EQ(table6[i][16], c.pages[i].first) << "page " << i + 1;
        EXPECT_EQ(table7[i][15], c.pages[i].first) << "page " << i + 1;
        EXPECT_EQ(table7[i].back(), c.pages[i].second) << "page " << i + 1;
    }
}

// Each limit is taken at its value and one above. Seven points fit one page and eight need two; 18
// layers keep the total on the first page, while 19 leave the row of layer 18 last there and move
// the total to the second.
INSTANTIATE_TEST_SUITE_P(
    Limits, PageLimitTest,
    ::testing::Values(
        PageCase{
            7,
            1,
            {{kPoints1To7,
              "          TOTAL(In.) 100.250 200.250 300.250 400.250 500.250 600.250 700.250"}}},
        PageCase{8,
                 1,
                 {{kPoints1To7,
                   "          TOTAL(In.) 100.250 200.250 300.250 400.250 500.250 600.250 700.250"},
                  {"       POINT NO.        18      ", "          TOTAL(In.) 800.250"}}},
        PageCase{1, 18, {{"       POINT NO.        11      ", "          TOTAL(In.) 100.250"}}},
        PageCase{1,
                 19,
                 {{"       POINT NO.        11      ", "             18       10.018"},
                  {"       POINT NO.        11      ", "          TOTAL(In.) 100.250"}}}),
    [](const auto& info) {
        // Gives names such as Points8Layers1. They must be unique, so two cases may not share the
        // same pair of counts.
        return "Points" + std::to_string(info.param.points) + "Layers" +
               std::to_string(info.param.layers);
    });

TEST(ResultTablesTest, EighteenAndNineteenLayerPageLengths) {
    ResultsFixture eighteen(1, 18);
    ResultsFixture nineteen(1, 19);
    auto t6 = pagesOf(eighteen.table6());
    ASSERT_EQ(t6.size(), 1u);
    // Eighteen layers fill the page exactly: 19 records before the rows and 2 x 18 = 36 for them.
    // A nineteenth layer starts a page that holds the same 19 and two more.
    EXPECT_EQ(t6[0].size(), 19u + 36u);
    EXPECT_EQ(t6[0].back(), "          17.50        1.018");
    auto t6b = pagesOf(nineteen.table6());
    ASSERT_EQ(t6b.size(), 2u);
    EXPECT_EQ(t6b[1].size(), 19u + 2u);
    EXPECT_EQ(t6b[1].back(), "          18.50        1.019");
    auto t7b = pagesOf(nineteen.table7());
    ASSERT_EQ(t7b.size(), 2u);
    // Table 7 has 18 records before its rows, so the slice begins at the empty record in front of
    // layer 19 and runs to the total line.
    EXPECT_EQ(std::vector<std::string>(t7b[1].begin() + 18, t7b[1].end()),
              lines({"", "             19       10.019", "", "          TOTAL(In.) 100.250"}));
}

// S.I. units, a point whose computation begins at layer 3, a point number and
// values too wide for their fields: whole tables.
TEST(ResultTablesTest, WholeTablesInSIUnitsWithZerosAboveFirstLayerAndOverflow) {
    ResultsFixture f(2, 3, kSICode);
    f.problem.points[0] = {5, 0.0f, 10.0f, 1};
    // Number 100 overflows the two columns of the point heading and prints as asterisks. The last
    // value, 3, is the layer where the computation begins; the rows above it are expected to read
    // 0.000, not blank.
    f.problem.points[1] = {100, -3.5f, 0.25f, 3};
    f.profile.layers[0].centreDepth = 0.5f;
    f.profile.layers[1].centreDepth = 2.0f;
    f.profile.layers[2].centreDepth = 4.25f;
    // Clears what the constructor filled in, so that the values set below are the ones that can
    // appear in the tables.
    f.results = {};
    f.results.averageStressIncrease[0] = {1.5f, 0.75f, 0.125f};
    f.results.averageStressIncrease[1] = {0.0f, 0.0f, 0.333f};
    // 12345.000 needs nine characters in an eight-column field and prints as asterisks in the
    // table.
    f.results.layerSettlement[0] = {3.25f, 1.0f, 12345.0f};
    f.results.layerSettlement[1] = {0.0f, 0.0f, 2.5f};
    // Here the totals do match the layers, 3.25 + 1 + 12345 = 12349.25. The first overflows in the
    // total line, but the results record has room for it and keeps the number.
    f.results.totalSettlement = {12349.25f, 2.5f};

    // The unit M is followed by an extra blank in the column heading, so STRESS starts in the same
    // column as it does with FT.
    const std::string table6 = kPageStart + "1\r\n" + expectedHeading() +
                               records({
                                   "      TABLE 6 = AVERAGE STRESS INCREASE       ",
                                   "",
                                   "",
                                   "      SETTLEMENT",
                                   "       POINT NO.         5      **      ",
                                   "",
                                   "        DEPTH, M                     STRESS, KPA",
                                   "",
                                   "        "
                                   "   0.50"
                                   "     "
                                   "   1.500"
                                   "   0.000",
                                   "",
                                   "        "
                                   "   2.00"
                                   "     "
                                   "   0.750"
                                   "   0.000",
                                   "",
                                   "        "
                                   "   4.25"
                                   "     "
                                   "   0.125"
                                   "   0.333",
                               });
    EXPECT_EQ(f.table6(), table6);

    const std::string table7 = kPageStart + expectedHeading() +
                               records({
                                   "      TABLE 7 - COMPUTED SETTLEMENT IN MILLIMETRES      ",
                                   "",
                                   "",
                                   "      SETTLEMENT",
                                   "       POINT NO.         5      **      ",
                                   "",
                                   "           LAYER",
                                   "",
                                   "             "
                                   " 1"
                                   "     "
                                   "   3.250"
                                   "   0.000",
                                   "",
                                   "             "
                                   " 2"
                                   "     "
                                   "   1.000"
                                   "   0.000",
                                   "",
                                   "             "
                                   " 3"
                                   "     "
                                   "********"
                                   "   2.500",
                                   "",
                                   "          "
                                   "TOTAL(mm) "
                                   "********"
                                   "   2.500",
                               });
    // The points are numbered 5 and 100, yet their records are marked # 1 and # 2, so a point
    // number too wide for its table field does not affect the results data. Nonzero values carry
    // seven significant digits there, and zero takes the exponent form.
    std::string resultsText;
    EXPECT_EQ(f.table7(&resultsText), table7);
    // Free format: a blank, then each real in 15 characters.
    EXPECT_EQ(resultsText, records({
                               "#  1",
                               " "
                               "  0.0000000E+00"
                               "   10.00000    "
                               "   12349.25    ",
                               "#  2",
                               " "
                               "  -3.500000    "
                               "  0.2500000    "
                               "   2.500000    ",
                           }));
}

// Eight points on one layer are the smallest case with a second block, and so with a continued
// title. MILLIMETRES has eleven letters, as many columns as INCHES with its five blanks, so the
// mark starts in the same column in both unit systems.
TEST(ResultTablesTest, SIContinuationTitleHasNoBlankBeforeMark) {
    ResultsFixture f(8, 1, kSICode);
    auto pages = pagesOf(f.table7());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1][11], "      TABLE 7 - COMPUTED SETTLEMENT IN MILLIMETRES(CONT)");
    EXPECT_EQ(pages[1].back(), "          TOTAL(mm)  800.250");
}

TEST(ResultTablesTest, NoPointsPrintNeitherTable) {
    ResultsFixture f(0, 20);
    // The starting text shows that table7 really replaces the string; an empty result then means
    // that no point record was written.
    std::string resultsText = "untouched";
    EXPECT_EQ(f.table6(), "");
    EXPECT_EQ(f.table7(&resultsText), "");
    EXPECT_EQ(resultsText, "");
}

// Without layers Table 6 is empty and Table 7 is each block's total line
// alone, each followed by its block's point records.
TEST(ResultTablesTest, NoLayersPrintOnlyTotalLinesWithTheirPointRecords) {
    // Eight points give two blocks, so the order of total line and point records can be checked
    // across a block change even though no layer page is printed.
    ResultsFixture f(8, 0);
    // Sets the totals back to zero but leaves the points alone, so the records still carry their
    // coordinates, with 0.0000000E+00 as the third value.
    f.results = {};
    EXPECT_EQ(f.table6(), "");
    std::ostringstream both;
    RecordWriter report(both, 6, "report");
    RecordWriter results(both, 4, "results");
    printSettlementTable(report, results, f.problem, f.results);
    const char* const zero = "  0.0000000E+00";
    std::string pointRecords;
    const char* const markers[7] = {"#  1", "#  2", "#  3", "#  4", "#  5", "#  6", "#  7"};
    const char* const coordinates[7] = {
        "   1.000000     -0.5000000    ", "   2.000000      -1.000000    ",
        "   3.000000      -1.500000    ", "   4.000000      -2.000000    ",
        "   5.000000      -2.500000    ", "   6.000000      -3.000000    ",
        "   7.000000      -3.500000    "};
    // Each record is a blank followed by three fields of 15 characters. The coordinates text
    // already holds the first two, and the zero total supplies the third.
    for (int p = 0; p < 7; ++p) {
        pointRecords += records({markers[p], " " + std::string(coordinates[p]) + zero});
    }
    // No page start and no heading are expected. Each block opens with the empty record that
    // belongs to its total line, and the eighth point follows the second total, not the first.
    const std::string expected =
        records(
            {"", "          TOTAL(In.)   0.000   0.000   0.000   0.000   0.000   0.000   0.000"}) +
        pointRecords +
        records({"", "          TOTAL(In.)   0.000", "#  8",
                 " "
                 "   8.000000    "
                 "  -4.000000    "
                 "  0.0000000E+00"});
    EXPECT_EQ(both.str(), expected);
}

}  // namespace
}  // namespace settle
