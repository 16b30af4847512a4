// The map's sheets of three sizes and the sheet file of the title block:
// each layout's measures against its paper and its least lettering, the
// file's fields and its mistakes, located, and what the title block then
// states.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "MapRunner.h"
#include "map/Labels.h"
#include "map/MapProgram.h"
#include "map/SheetInfo.h"
#include "map/SheetLayout.h"
#include "map/SvgWriting.h"

namespace settle {
namespace {

using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runMapProgram;

const std::filesystem::path kTank =
    std::filesystem::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat";

// --- the layouts

// ISO 216 landscape: A4 297 x 210, A3 420 x 297, A1 841 x 594 mm; capitals
// (0.729 of DejaVu Sans's size) at least 2.5 mm on A4 and A3, 3.5 mm on A1.
TEST(MapSheetLayoutTest, EachSheetIsItsPaperWithLegibleLettering) {
    struct Case {
        map::SheetSize size;
        std::string_view name;
        double width, height, leastCap;
    };
    for (const Case& c : {Case{map::SheetSize::A4, "A4", 297.0, 210.0, 2.5},
                          Case{map::SheetSize::A3, "A3", 420.0, 297.0, 2.5},
                          Case{map::SheetSize::A1, "A1", 841.0, 594.0, 3.5}}) {
        SCOPED_TRACE(std::string(c.name));
        const map::SheetLayout s = map::sheetLayout(c.size);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(map::sheetSizeNamed(c.name), c.size);
        EXPECT_DOUBLE_EQ(s.width, c.width);
        EXPECT_DOUBLE_EQ(s.height, c.height);
        for (double size : {s.letters.small, s.letters.text, s.letters.label, s.letters.title,
                            s.letters.heading, s.letters.planHeading})
            EXPECT_GE(size * 0.729, c.leastCap) << size;
        // The frame 20 mm from the left edge, 10 from the others.
        EXPECT_DOUBLE_EQ(s.frameLeft, 20.0);
        EXPECT_DOUBLE_EQ(s.frameRight, c.width - 10.0);
        EXPECT_DOUBLE_EQ(s.frameBottom, c.height - 10.0);
        // Plan space, panel and title block one beside or below the other,
        // inside the frame; a lead that keeps lines of text apart.
        EXPECT_GT(s.planLeft, s.frameLeft);
        EXPECT_LT(s.planRight, s.panelLeft);
        EXPECT_LT(s.panelLeft, s.panelX);
        EXPECT_LT(s.panelRight, s.frameRight);
        EXPECT_GT(s.planTop, s.planHeadingBaseline);
        EXPECT_LT(s.planBottom, s.scaleBarTop);
        EXPECT_LT(s.scaleBarTop, s.titleBlockTop);
        EXPECT_DOUBLE_EQ(s.titleBlockTop + 4.0 * s.titleRow, s.frameBottom);
        EXPECT_GE(s.lead, (map::kAscent + map::kDescent) * s.letters.text);
    }
    // A1 is A3's layout at its larger lettering: a plan space larger than
    // twice A3's each way.
    const map::SheetLayout a3 = map::sheetLayout(map::SheetSize::A3);
    const map::SheetLayout a1 = map::sheetLayout(map::SheetSize::A1);
    EXPECT_GT(a1.planRight - a1.planLeft, 2.0 * (a3.planRight - a3.planLeft));
    EXPECT_GT(a1.planBottom - a1.planTop, 2.0 * (a3.planBottom - a3.planTop));
    for (std::string_view bad : {"a3", "A5", "", "A3 ", "A0"})
        EXPECT_FALSE(map::sheetSizeNamed(bad).has_value()) << bad;
}

// A character is measured once however many bytes it takes: "é" in UTF-8
// (two bytes) and in Latin-1 (one) as wide as each other, and as "M" + 137
// thousandths (1000 against 863).
TEST(MapSheetLayoutTest, TextWidthCountsCharactersNotBytes) {
    EXPECT_DOUBLE_EQ(map::textWidth("\xC3\xA9", 10.0), map::textWidth("\xE9", 10.0));
    EXPECT_NEAR(map::textWidth("\xC3\xA9", 10.0) - map::textWidth("M", 10.0), 0.137 * 10.0 * 1.03,
                1e-12);
}

// Lettering too wide for its room is narrowed to it, keeping its height: a
// transform that narrows it about its anchor, each character at its place.
TEST(MapSheetLayoutTest, TextTooWideIsNarrowedToItsRoom) {
    std::ostringstream out;
    const std::string s = "ABCD";
    const double wide = map::textWidth(s, 3.5);
    const map::Box b = map::text(out, 100.0, 50.0, s, {3.5}, wide / 2.0);
    EXPECT_DOUBLE_EQ(b.left, 100.0);
    EXPECT_DOUBLE_EQ(b.right, 100.0 + wide / 2.0);
    // x' = 0.5 x + 50 keeps the left end at 100.
    EXPECT_NE(out.str().find("transform=\"matrix(0.5000 0 0 1 50.0000 0)\""), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("font-size=\"3.50\""), std::string::npos);
    EXPECT_NE(out.str().find("<tspan x=\"100.00\">A</tspan>"), std::string::npos) << out.str();
    // A text that fits is set as it is.
    std::ostringstream fits;
    map::text(fits, 100.0, 50.0, s, {3.5}, wide + 1.0);
    EXPECT_NE(fits.str().find(">ABCD</text>"), std::string::npos) << fits.str();
}

// Each sheet takes the tank's plan (70 m by 55 m with its margin) at the
// largest round scale its plan space holds, not A3's scaled: A4's space is
// 121.75 by 110.9 mm (70 000 / 121.75 = 575: 1:600), A3's 244.75 by 197.9
// (286: 1:300), A1's 607.65 by 463.3 (115.2 across, 118.7 down: 1:125).
TEST(MapSheetLayoutTest, EachSheetTakesThePlanAtItsOwnScale) {
    struct Case {
        std::string sheet, size, scale;
    };
    for (const Case& c :
         {Case{"A4", "width=\"297.00mm\" height=\"210.00mm\" viewBox=\"0 0 297.00 210.00\"",
               "1:600"},
          Case{"A3", "width=\"420.00mm\" height=\"297.00mm\" viewBox=\"0 0 420.00 297.00\"",
               "1:300"},
          Case{"A1", "width=\"841.00mm\" height=\"594.00mm\" viewBox=\"0 0 841.00 594.00\"",
               "1:125"}}) {
        SCOPED_TRACE(c.sheet);
        ProgramRun r;
        r.write("deck.dat", readFile(kTank));
        ASSERT_EQ(runMapProgram(r, "deck.dat -o map.svg --grid 11 --sheet " + c.sheet), 0)
            << r.read("map-console.txt");
        const std::string svg = r.read("map.svg");
        EXPECT_NE(svg.find(c.size), std::string::npos);
        EXPECT_NE(svg.find(">SCALE " + c.scale + " (" + c.sheet + ")<"), std::string::npos);
        EXPECT_NE(svg.find(">" + c.scale + " ON " + c.sheet + " LANDSCAPE<"), std::string::npos);
    }
}

// --- the sheet file

TEST(MapSheetInfoTest, FieldsAreReadFromKeyValueLines) {
    map::SheetInfo info;
    const std::string text =
        "\xEF\xBB\xBF# title block of SM-101\r\n"
        "project: Harbour Tank Farm\r\n"
        "\n"
        "Client :  Estuary Storage Ltd  \n"
        "job: J-2041\n"
        "drawing: SM-101\n"
        "revision: A 2026-12-01 first issue\n"
        "revision: B 2027-01-02 issued for checking\n"
        "drawn: A. B\xFCrger\n"            // Latin-1
        "checked: K. \xC3\x98stergaard\n"  // UTF-8
        "approved:\n"
        "sheet: 1 of 3";
    ASSERT_EQ(map::parseSheetInfo(text, "info.txt", info), "");
    EXPECT_EQ(info.project, "Harbour Tank Farm");
    EXPECT_EQ(info.client, "Estuary Storage Ltd");
    EXPECT_EQ(info.job, "J-2041");
    EXPECT_EQ(info.drawing, "SM-101");
    EXPECT_EQ(info.drawn, "A. B\xC3\xBCrger");
    EXPECT_EQ(info.checked, "K. \xC3\x98stergaard");
    EXPECT_EQ(info.approved, "");
    EXPECT_EQ(info.sheet, "1 of 3");
    ASSERT_EQ(info.revisionCount, 2);
    EXPECT_EQ(info.revisions[0].mark, "A");
    EXPECT_EQ(info.revisions[0].date, "2026-12-01");
    EXPECT_EQ(info.revisions[0].description, "first issue");
    EXPECT_EQ(info.revisions[1].mark, "B");
    EXPECT_EQ(info.revisions[1].description, "issued for checking");
}

TEST(MapSheetInfoTest, MistakesAreLocatedByLine) {
    const std::string sixty(60, 'x');
    struct Case {
        std::string text;
        std::string error;
    };
    for (const Case& c : {
             Case{"project: P\nengineer: Q\n",
                  "f.txt:2: unknown key 'engineer' (project, client, job, drawing, revision, "
                  "drawn, checked, approved, sheet)"},
             Case{"# note\n\nproject P\n", "f.txt:3: no colon: a line is 'key: value'"},
             Case{"client: " + sixty + "\n", ""},
             Case{"client: " + sixty + "y\n",
                  "f.txt:1: the value of 'client' is over 60 characters"},
             Case{"job: 1\njob: 2\n", "f.txt:2: 'job' given again (first on line 1)"},
             Case{"revision:\n", "f.txt:1: a revision needs its mark: 'revision: B DATE WHAT'"},
             Case{"revision: A\nrevision: B\nrevision: C\nrevision: D\nrevision: E\n"
                  "revision: F\nrevision: G\n",
                  "f.txt:7: more than 6 revisions"},
             Case{"project: a\tb\x01\n", "f.txt:1: a control character in the value of 'project'"},
         }) {
        SCOPED_TRACE(c.text);
        map::SheetInfo info;
        EXPECT_EQ(map::parseSheetInfo(c.text, "f.txt", info), c.error);
    }
    // Sixty characters of two bytes each are sixty characters.
    std::string accented;
    for (int k = 0; k < 60; ++k) accented += "\xC3\xA9";
    map::SheetInfo info;
    EXPECT_EQ(map::parseSheetInfo("client: " + accented + "\n", "f.txt", info), "");
    EXPECT_EQ(map::parseSheetInfo("client: " + accented + "e\n", "f.txt", info),
              "f.txt:1: the value of 'client' is over 60 characters");
}

// The command line takes the sheet's size and the sheet file's name.
TEST(MapSheetInfoTest, CommandLineTakesSheetAndSheetInfo) {
    const std::vector<std::string_view> args = {"deck.dat", "--sheet", "A1", "--sheet-info",
                                                "info.txt"};
    const map::ParsedArguments parsed = map::parseMapArguments(args);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.sheet, "A1");
    EXPECT_EQ(parsed.options.sheetInfo, "info.txt");
    EXPECT_EQ(map::parseMapArguments(std::vector<std::string_view>{"deck.dat"}).options.sheet,
              "A3");
    for (const char* bad : {"A5", "a4", ""}) {
        const std::vector<std::string_view> wrong = {"deck.dat", "--sheet", bad};
        EXPECT_EQ(map::parseMapArguments(wrong).error,
                  std::string("--sheet needs A4, A3 or A1, not '") + bad + "'");
    }
    const std::vector<std::string_view> empty = {"deck.dat", "--sheet-info", ""};
    EXPECT_EQ(map::parseMapArguments(empty).error, "--sheet-info needs a file name");
}

// A bad or missing sheet file is a located diagnostic and status 1, and no
// map is left at the output (an earlier one removed).
TEST(MapSheetInfoTest, BadSheetFileWritesNoMap) {
    struct Case {
        std::string file;  // empty: none written; "/": a folder of that name
        std::string diagnostic;
    };
    for (const Case& c : {Case{"project: P\nstamp: Q\n", "info.txt:2: unknown key 'stamp'"},
                          Case{"", "info.txt: the sheet file cannot be read (No such file"},
                          Case{"/", "info.txt: the sheet file cannot be read (it is a folder)"}}) {
        SCOPED_TRACE(c.diagnostic);
        ProgramRun r;
        r.write("deck.dat", readFile(kTank));
        r.write("map.svg", "an earlier map");
        if (c.file == "/")
            std::filesystem::create_directory(r.path("info.txt"));
        else if (!c.file.empty())
            r.write("info.txt", c.file);
        EXPECT_EQ(runMapProgram(r, "deck.dat -o map.svg --grid 11 --sheet-info info.txt"), 1);
        EXPECT_NE(r.read("map-console.txt").find("settlement-map: " + c.diagnostic),
                  std::string::npos)
            << r.read("map-console.txt");
        EXPECT_FALSE(r.exists("map.svg"));
    }
}

// The title block, of the map's sheet and of its section and distortion
// sheets, states the sheet file's fields, the deck's file name and its
// titles as UTF-8: the deck's title in Latin-1 converted.
TEST(MapSheetInfoTest, TitleBlockStatesTheSheetFile) {
    ProgramRun r;
    std::string deck = readFile(kTank);
    deck.replace(0, 4, "Caf\xE9");  // "OIL " in Latin-1
    r.write("tank.dat", deck);
    r.write("info.txt",
            "project: Harbour \xE2\x80\x94 Phase 2\nclient: Estuary & Co\njob: J-2041\n"
            "drawing: SM-101\nrevision: A 2026-12-01 first issue\n"
            "revision: B 2027-01-02 issued for checking\ndrawn: AB\nchecked: CD\n"
            "approved: EF\nsheet: 1 of 3\n");
    ASSERT_EQ(runMapProgram(r,
                            "tank.dat -o map.svg --grid 11 --sheet-info info.txt --section "
                            "-40,0,40,0 --distortion-limit 1/500",
                            "SOURCE_DATE_EPOCH=0"),
              0)
        << r.read("map-console.txt");
    const std::string svg = r.read("map.svg");
    // The map's sheet and its further sheets alike.
    for (const char* name : {"map.svg", "map-section-A.svg", "map-distortion.svg"}) {
        SCOPED_TRACE(name);
        const std::string sheet = r.read(name);
        for (const std::string& s :
             {std::string(">Harbour \xE2\x80\x94 Phase 2<"), std::string(">Estuary &amp; Co<"),
              std::string(">J-2041<"), std::string(">SM-101<"), std::string(">1 of 3<"),
              std::string(">AB<"), std::string(">CD<"), std::string(">EF<"),
              std::string(">tank.dat<"), std::string("Caf\xC3\xA9")})
            EXPECT_NE(sheet.find(s), std::string::npos) << s;
    }
    for (const std::string& s : {std::string(">issued for checking<"), std::string(">2026-12-01<"),
                                 std::string(">1:300 ON A3 LANDSCAPE<")})
        EXPECT_NE(svg.find(s), std::string::npos) << s;
    // The revision cell holds the latest revision's mark.
    const std::size_t cell = svg.find(">REVISION</text>");
    ASSERT_NE(cell, std::string::npos);
    EXPECT_NE(svg.find(">B</text>", cell), std::string::npos);
    EXPECT_EQ(svg.find("Caf?"), std::string::npos);
}

}  // namespace
}  // namespace settle
