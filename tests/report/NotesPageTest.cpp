// The notes page: the spread areas as given and the run's warnings, laid out
// by kSpreadAreaRow and kSpreadAreaHead ("6X, I4, 8A16, I12" and its heads),
// each warning one record behind the six blanks of the margin.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "model/Units.h"
#include "report/NotesPage.h"
#include "report/ReportTestSupport.h"
#include "settle/settle.h"

namespace settle {
namespace {

using testing::blanks;
using testing::CapturedFile;
using testing::records;

// The heads over the columns, right-justified in A4, eight A16 and A12, and
// the units: lengths in X to the lower depth, the force in the total load.
const std::string kHeadNames = "      AREA" + blanks(15) + "X" + blanks(15) + "Y" + blanks(12) +
                               "XLEN" + blanks(12) + "YLEN" + blanks(11) + "LEVEL" + blanks(11) +
                               "UPPER" + blanks(11) + "LOWER" + blanks(11) + "TOTAL" + blanks(6) +
                               "SPREAD";
const std::string kHeadSecondLine = "       NO." + blanks(5 * 16) + blanks(11) + "DEPTH" +
                                    blanks(11) + "DEPTH" + blanks(12) + "LOAD" + blanks(6) +
                                    "METHOD";
std::string unitsLine(const std::string& length, const std::string& force) {
    std::string line = blanks(10);
    for (int i = 0; i < 7; ++i) line += blanks(16 - static_cast<int>(length.size())) + length;
    return line + blanks(16 - static_cast<int>(force.size())) + force;
}

// The page as printNotesPage writes it after the report's final page start:
// the heading, the records given, and a page start of its own.
std::string page(std::initializer_list<std::string_view> body) {
    return testing::expectedHeading() + records(body) + "\f\r\n";
}

struct SpreadProblem {
    std::unique_ptr<Problem> problem = std::make_unique<Problem>();

    SpreadProblem(std::int32_t unitSystem, int spreadAreas) {
        testing::setTitle(*problem);
        problem->control.unitSystem = unitSystem;
        // A loaded area with an ID, which Table 5 lists and the page does not.
        problem->control.areaCount = 1;
        problem->areas[0].id.assign("RAFT");
        problem->areas[0].shape = Rectangle;
        problem->areas[0].x = 99.0f;
        problem->control.spreadAreaCount = spreadAreas;
        for (int t = 0; t < spreadAreas; ++t) {
            LoadedArea& a = problem->areas[1 + t];
            a.shape = Spread;
            a.spreadMethod = 2;
        }
    }
    LoadedArea& spread(int t) { return problem->areas[1 + t]; }

    std::string notes(const std::vector<std::string>& warnings = {}) const {
        CapturedFile report;
        printNotesPage(report.writer, *problem, warnings);
        return report.text();
    }
};

// X 12.5, Y -3.25, 40 by 20, level 0, depths 1.5 and 6, load 2000, method 2.
void giveFirstArea(LoadedArea& a) {
    a.x = 12.5f;
    a.y = -3.25f;
    a.xLength = 40.0f;
    a.yLength = 20.0f;
    a.upperDepth = 1.5f;
    a.lowerDepth = 6.0f;
    a.loading = 2000.0f;
}
const std::string kFirstAreaRow = "         1" + blanks(12) + "12.5" + blanks(11) + "-3.25" +
                                  blanks(14) + "40" + blanks(14) + "20" + blanks(15) + "0" +
                                  blanks(13) + "1.5" + blanks(15) + "6" + blanks(12) + "2000" +
                                  blanks(11) + "2";

TEST(NotesPageTest, NothingToNoteWritesNothing) {
    // No spread areas (a negative count is none) and no warnings: the report
    // ends at the final page start, as it did before the page existed.
    for (const int count : {0, -3}) {
        SpreadProblem f(kUSCode, 0);
        f.problem->control.spreadAreaCount = count;
        EXPECT_EQ(f.notes(), "") << count;
    }
}

TEST(NotesPageTest, SpreadAreasOnlyInUSUnits) {
    SpreadProblem f(kUSCode, 2);
    giveFirstArea(f.spread(0));
    LoadedArea& b = f.spread(1);
    b.x = 40.0f;
    b.xLength = 0.5f;
    b.yLength = 0.25f;
    b.elevation = 3.0f;
    b.lowerDepth = -2.0f;
    b.loading = -150.75f;
    b.spreadMethod = 3;
    const std::string second = "         2" + blanks(14) + "40" + blanks(15) + "0" + blanks(13) +
                               "0.5" + blanks(12) + "0.25" + blanks(15) + "3" + blanks(15) + "0" +
                               blanks(14) + "-2" + blanks(9) + "-150.75" + blanks(11) + "3";
    EXPECT_EQ(f.notes(),
              page({"      NOTES", "", "      SPREAD AREAS AS GIVEN", "", kHeadNames,
                    kHeadSecondLine, unitsLine("FT", "KIPS"), "", kFirstAreaRow, second}));
}

TEST(NotesPageTest, WarningsOnlyInSIUnits) {
    SpreadProblem f(kSICode, 0);
    EXPECT_EQ(f.notes({"first of two", "second: and last"}),
              page({"      NOTES", "", "      WARNINGS", "", "      warning: first of two",
                    "      warning: second: and last"}));
}

TEST(NotesPageTest, SpreadAreasThenWarnings) {
    SpreadProblem f(kSICode, 1);
    giveFirstArea(f.spread(0));
    EXPECT_EQ(f.notes({"only one"}),
              page({"      NOTES", "", "      SPREAD AREAS AS GIVEN", "", kHeadNames,
                    kHeadSecondLine, unitsLine("M", "KN"), "", kFirstAreaRow, "", "      WARNINGS",
                    "", "      warning: only one"}));
}

// A warning keeps its one line, as on the console, however long: the page
// neither cuts nor wraps it, and adds no blank after it.
TEST(NotesPageTest, LongWarningStaysOneRecord) {
    SpreadProblem f(kUSCode, 0);
    std::string longest;
    for (int i = 0; i < 60; ++i) longest += "layer " + std::to_string(i + 1) + ", ";
    longest += "end  ";
    ASSERT_GT(longest.size(), 500u);
    const std::string expected =
        page({"      NOTES", "", "      WARNINGS", "", "      warning: " + longest});
    EXPECT_EQ(f.notes({longest}), expected);
}

// The longest texts of single-precision numbers (15 characters, a negative
// with nine digits and a two-digit exponent) and of integers (11) fill their
// fields but for the blank before them; the largest, the smallest normal and
// the smallest subnormal number, a negative zero and integers beyond 2^24
// print as they read back: 123456790 is stored as 123456792, whose nine
// digits are as few as any text of it takes and nearest to it.
TEST(NotesPageTest, ValuesAtTheEndsOfTheirWidths) {
    SpreadProblem f(kUSCode, 1);
    LoadedArea& a = f.spread(0);
    a.x = -1.00000075e-36f;
    a.y = FLT_MAX;
    a.xLength = FLT_MIN;
    a.yLength = std::numeric_limits<float>::denorm_min();
    a.elevation = -0.0f;
    a.upperDepth = 16777216.0f;
    a.lowerDepth = 123456790.0f;
    a.loading = -3.4028235e+38f;
    a.spreadMethod = std::numeric_limits<std::int32_t>::min();
    const std::string row = "         1" + blanks(1) + "-1.00000075e-36" + blanks(3) +
                            "3.4028235e+38" + blanks(3) + "1.1754944e-38" + blanks(11) + "1e-45" +
                            blanks(14) + "-0" + blanks(8) + "16777216" + blanks(7) + "123456792" +
                            blanks(2) + "-3.4028235e+38" + blanks(1) + "-2147483648";
    const std::vector<std::vector<std::string>> pages = testing::pagesOf("\f\r\n" + f.notes());
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 20u);
    EXPECT_EQ(pages[0][19], row);
    EXPECT_EQ(row.size(), 6u + 4u + 8u * 16u + 12u);
}

// A loaded area and 49 spread areas, the deck's capacity of 50: each spread
// area a row numbered by its position, right-justified in I4.
TEST(NotesPageTest, EverySpreadAreaOfAFullDeckIsARow) {
    SpreadProblem f(kUSCode, 49);
    for (int t = 0; t < 49; ++t) f.spread(t).x = static_cast<float>(t);
    const std::vector<std::vector<std::string>> pages = testing::pagesOf("\f\r\n" + f.notes());
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 19u + 49u);
    for (int t = 0; t < 49; ++t) {
        const std::string& row = pages[0][19 + static_cast<std::size_t>(t)];
        const std::string number = std::to_string(t + 1);
        const std::string x = std::to_string(t);
        EXPECT_EQ(row.substr(0, 26), blanks(10 - static_cast<int>(number.size())) + number +
                                         blanks(16 - static_cast<int>(x.size())) + x);
        EXPECT_EQ(row.size(), 150u) << row;
    }
}

// The warning records of a report's notes page, without the page's margin.
std::vector<std::string> notesWarnings(const std::string& report) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& p : testing::pagesOf(report)) {
        if (p.size() < 12 || p[11] != "      NOTES") continue;
        bool warnings = false;
        for (std::size_t r = 12; r < p.size(); ++r) {
            if (warnings && !p[r].empty()) lines.push_back(p[r].substr(6));
            warnings = warnings || p[r] == "      WARNINGS";
        }
    }
    return lines;
}

std::vector<std::string> consoleWarnings(const std::string& console) {
    std::vector<std::string> lines;
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("warning: ")) lines.push_back(line);
    }
    return lines;
}

// A whole run: the deck's warning (layer 2 numbered 3), the run's (point 2
// below the last layer) and the warning about how the spread area's line was
// read (a null value), which the page leaves out. The spread area's upper
// depth is the null value's 0; its method the deck's 1.
TEST(NotesPageTest, ProgramPageHoldsTheConsoleWarningsButHowALineWasRead) {
    testing::ProgramRun r;
    r.writeNames();
    r.write("deck.dat",
            "NOTES PAGE\nWARNINGS AND A SPREAD AREA\n1\n2 1 2 0\n1 10.0 120.0 1 1.0\n"
            "3 30.0 110.0 1 1.0\n1 0\nCLAY\n1.0\n1 0.0 0.0 1\n2 40.0 0.0 3\n1\n1\n"
            "1 0.0 0.0 40.0 20.0 0.0 ,, 6.0 2000.0\n");
    ASSERT_EQ(r.run(), 0) << r.console();
    const std::string layer =
        "warning: soil layer 2 (line 6) is numbered 3: the layer records are out of sequence "
        "from here (a layer record left out or repeated?); layers are taken in the order of "
        "the deck";
    const std::string slip =
        "warning: spread area 1 (line 14): a null value (nothing between two commas, or r*) "
        "leaves the upper depth at 0";
    const std::string point =
        "warning: settlement point 2 (line 11) begins at layer 3, below the last layer 2: its "
        "settlement is 0";
    EXPECT_EQ(consoleWarnings(r.console()), (std::vector<std::string>{layer, slip, point}));

    const std::string row = "         1" + blanks(15) + "0" + blanks(15) + "0" + blanks(14) + "40" +
                            blanks(14) + "20" + blanks(15) + "0" + blanks(15) + "0" + blanks(15) +
                            "6" + blanks(12) + "2000" + blanks(11) + "1";
    const std::string expected =
        "\f\r\n" +
        testing::expectedHeading("      NOTES PAGE" + blanks(58),
                                 "        WARNINGS AND A SPREAD AREA" + blanks(42)) +
        records({"      NOTES", "", "      SPREAD AREAS AS GIVEN", "", kHeadNames, kHeadSecondLine,
                 unitsLine("FT", "KIPS"), "", row, "", "      WARNINGS", "", "      " + layer,
                 "      " + point}) +
        "\f\r\n";
    const std::string report = r.read("report.txt");
    ASSERT_GT(report.size(), expected.size());
    EXPECT_EQ(report.substr(report.size() - expected.size()), expected);
}

// Every shipped deck computed by the library: the page's warnings are the
// library's writeWarnings lines, in their order, and a report without them
// and without spread areas has no notes page.
TEST(NotesPageTest, LibraryPageHoldsTheWarningsOfEveryShippedDeck) {
    std::vector<std::filesystem::path> decks;
    for (const auto& e : std::filesystem::directory_iterator(SETTLE_DECKS_DIR))
        decks.push_back(e.path() / "deck.dat");
    for (const auto& e : std::filesystem::directory_iterator(SETTLE_EXAMPLES_DIR))
        if (e.path().extension() == ".dat") decks.push_back(e.path());
    for (const std::filesystem::path& deck : decks) {
        std::ostringstream echo, log, console, report, results;
        const std::unique_ptr<settle::Run> run = readDeck(deck, echo);
        if (!passedAreaChecks(*run)) continue;
        compute(*run, log);
        writeWarnings(*run, console);
        writeOutputs(*run, report, results);
        const std::vector<std::string> warnings = consoleWarnings(console.str());
        EXPECT_EQ(notesWarnings(report.str()), warnings) << deck;
        const bool notes = report.str().find("\r\n      NOTES\r\n") != std::string::npos;
        EXPECT_EQ(notes, !warnings.empty() || run->problem.control.spreadAreaCount > 0) << deck;
    }
}

}  // namespace
}  // namespace settle
