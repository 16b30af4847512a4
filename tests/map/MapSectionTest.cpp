// Sections through the plan and the plan of angular distortion: the command
// line of both, the settlement along a line against the deck's own points and
// the load's symmetry, the stretches of the line over the loaded areas and
// the points beside it by hand, the section's table, the sheets a PDF, an
// SVG and a page get, and the shading of the distortion against its limit on
// a grid worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "MapRunner.h"
#include "map/DistortionPlan.h"
#include "map/MapProgram.h"
#include "map/SectionSheet.h"
#include "map/SettlementGrid.h"
#include "map/SheetRendering.h"

namespace settle {
namespace {

using settle::testing::ProgramRun;
using settle::testing::readMapProblem;
using settle::testing::runMapProgram;

// A tank, a circle 30 M across at the origin, and a square 10 M a side at
// (0, 40) turned by 45 degrees (slope 1), both symmetric about X = 0; points
// at the tank's centre, on the X axis at 7.5 M and on the Y axis at 15 M,
// all from layer 1.
constexpr const char* kDeck =
    "TANK AND TURNED SQUARE ON SOFT CLAY\n"
    "SECTIONS THROUGH THE PLAN\n"
    "2\n"
    "5 3 3 2\n"
    "1   1.5  18.5  1  1.0\n"
    "2   6.0  15.5  2  1.0\n"
    "3  12.0  16.0  2  1.0\n"
    "4  18.0  17.0  2  1.0\n"
    "5  25.0  20.0  3  1.0\n"
    "1 1\n"
    "SAND PAD\n"
    "-0.02\n"
    "2 0\n"
    "SOFT CLAY\n"
    "9.5\n"
    "3 0\n"
    "DENSE GRAVEL\n"
    "-0.004\n"
    "1   0.0   0.0  1\n"
    "2   7.5   0.0  1\n"
    "3   0.0  15.0  1\n"
    "T101\n"
    "2  0.0  0.0  30.0  30.0  0.0  140.0  0.0\n"
    "SQ1\n"
    "1  0.0  40.0  10.0  10.0  1.0  60.0  0.0\n"
    "0\n"
    "1\n";

int mapDeck(const ProgramRun& r, const std::string& arguments) {
    r.write("deck.dat", kDeck);
    return runMapProgram(r, "deck.dat --grid 21 " + arguments, "SOURCE_DATE_EPOCH=0");
}

// The rows of a section's table, each its four values; the header apart.
struct SectionTable {
    std::string header;
    std::vector<std::vector<double>> rows;
    bool crlf = true;
};

SectionTable readSectionTable(const std::string& text) {
    SectionTable t;
    std::size_t at = 0;
    for (bool first = true; at < text.size(); first = false) {
        const std::size_t end = text.find('\n', at);
        std::string row = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (row.empty() || row.back() != '\r') t.crlf = false;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (first) {
            t.header = row;
            continue;
        }
        std::vector<double> values;
        std::istringstream in(row);
        for (std::string field; std::getline(in, field, ',');) values.push_back(std::stod(field));
        t.rows.push_back(values);
    }
    return t;
}

// --- the command line

TEST(MapSectionTest, SectionsAreReadNamedAndCounted) {
    const std::vector<std::string_view> args = {"deck.dat",  "--section",         "-40,0,40,0",
                                                "--section", "0,-4e1,0,40.5,N_1", "--section",
                                                "1,2,3,4"};
    const map::ParsedArguments parsed = map::parseMapArguments(args);
    ASSERT_EQ(parsed.error, "");
    const std::vector<map::SectionLine>& s = parsed.options.sections;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].name, "A");
    EXPECT_EQ(s[0].x1, -40.0);
    EXPECT_EQ(s[0].x2, 40.0);
    EXPECT_EQ(s[1].name, "N_1");
    EXPECT_EQ(s[1].y1, -40.0);
    EXPECT_EQ(s[1].y2, 40.5);
    // Named by their place in the command line.
    EXPECT_EQ(s[2].name, "C");
    EXPECT_EQ(s[2].y2, 4.0);
    EXPECT_FALSE(parsed.options.distortionLimit.has_value());
}

TEST(MapSectionTest, BadSectionsAreRefusedInOneLine) {
    const std::string form =
        "--section needs X1,Y1,X2,Y2 or X1,Y1,X2,Y2,NAME, the ends' coordinates in the deck's "
        "length unit, not '";
    struct Case {
        const char* text;
        std::string error;
    };
    for (const Case& c : {
             Case{"1,2,3", form + "1,2,3'"},
             Case{"1,2,3,4,A,B", form + "1,2,3,4,A,B'"},
             Case{"1,2,,4", form + "1,2,,4'"},
             Case{"x,2,3,4", form + "x,2,3,4'"},
             Case{"1,2,3,inf", form + "1,2,3,inf'"},
             Case{"nan,2,3,4", form + "nan,2,3,4'"},
             Case{"1,2,3,4 ", form + "1,2,3,4 '"},
             Case{"1e999,0,0,0", form + "1e999,0,0,0'"},
             Case{"5,5,5,5",
                  "--section '5,5,5,5': the line's ends are one place; a section "
                  "needs two"},
             Case{"0,0,1,1,",
                  "--section '0,0,1,1,': a section's name is 1 to 8 letters, digits, "
                  "- or _, not ''"},
             Case{"0,0,1,1,a/b",
                  "--section '0,0,1,1,a/b': a section's name is 1 to 8 letters, "
                  "digits, - or _, not 'a/b'"},
             Case{"0,0,1,1,NINECHARS",
                  "--section '0,0,1,1,NINECHARS': a section's name is 1 to "
                  "8 letters, digits, - or _, not 'NINECHARS'"},
         }) {
        const std::vector<std::string_view> args = {"deck.dat", "--section", c.text};
        EXPECT_EQ(map::parseMapArguments(args).error, c.error) << c.text;
    }
    // A name twice, a ninth section, no value.
    const std::vector<std::string_view> twice = {"deck.dat", "--section", "0,0,1,0", "--section",
                                                 "0,0,0,1,A"};
    EXPECT_EQ(map::parseMapArguments(twice).error,
              "--section 0,0,0,1,A: another section is named A");
    std::vector<std::string_view> nine = {"deck.dat"};
    for (int k = 0; k < 9; ++k) nine.insert(nine.end(), {"--section", "0,0,1,1"});
    EXPECT_EQ(map::parseMapArguments(nine).error, "--section 0,0,1,1: at most 8 sections");
    const std::vector<std::string_view> bare = {"deck.dat", "--section"};
    EXPECT_EQ(map::parseMapArguments(bare).error, "--section needs a value");
}

TEST(MapSectionTest, BadSectionIsStatusTwoAndTouchesNothing) {
    ProgramRun r;
    r.write("map.svg", "earlier map");
    EXPECT_EQ(mapDeck(r, "-o map.svg --section 1,1,1,1"), 2);
    EXPECT_EQ(r.read("map-console.txt"),
              "settlement-map: --section '1,1,1,1': the line's ends are one place; a section "
              "needs two; try --help\n");
    EXPECT_EQ(r.read("map.svg"), "earlier map");
}

// A section's table that would be the deck is refused before anything is
// written; the deck stays, and no earlier map is left standing.
TEST(MapSectionTest, SectionTableOverTheDeckIsRefused) {
    ProgramRun r;
    r.write("map-section-A.csv", kDeck);
    r.write("map.svg", "earlier map");
    EXPECT_EQ(runMapProgram(r, "map-section-A.csv -o map.svg --grid 11 --section -30,0,30,0",
                            "SOURCE_DATE_EPOCH=0"),
              1);
    EXPECT_NE(r.read("map-console.txt")
                  .find("open failure, map file map-section-A.csv (the input deck, unit 5)"),
              std::string::npos)
        << r.read("map-console.txt");
    EXPECT_EQ(r.read("map-section-A.csv"), kDeck);
    EXPECT_FALSE(std::filesystem::exists(r.path("map.svg")));
}

TEST(MapSectionTest, DistortionLimitIsOneOverNOrADecimal) {
    struct Case {
        const char* text;
        double n;
        std::string error;
    };
    const std::string form =
        "--distortion-limit needs an angular distortion 1/N, e.g. 1/300, not '";
    const std::string positive = ": an angular distortion limit is 1/N with N a positive number";
    for (const Case& c : {
             Case{"1/500", 500.0, ""},
             Case{"0.002", 500.0, ""},
             Case{"2/1000", 500.0, ""},
             Case{"1/333.5", 333.5, ""},
             Case{"1/0", 0.0, "--distortion-limit '1/0': N of 1/N is zero"},
             Case{"0", 0.0, "--distortion-limit '0'" + positive},
             Case{"-1/500", 0.0, "--distortion-limit '-1/500'" + positive},
             Case{"1/inf", 0.0, "--distortion-limit '1/inf'" + positive},
             Case{"1/", 0.0, form + "1/'"},
             Case{"1/500/2", 0.0, form + "1/500/2'"},
             Case{"one/500", 0.0, form + "one/500'"},
             Case{"", 0.0, form + "'"},
         }) {
        const std::vector<std::string_view> args = {"deck.dat", "--distortion-limit", c.text};
        const map::ParsedArguments parsed = map::parseMapArguments(args);
        EXPECT_EQ(parsed.error, c.error) << c.text;
        if (c.error.empty()) {
            EXPECT_EQ(parsed.options.distortionLimit.value_or(0.0), c.n);
        }
    }
    EXPECT_EQ(map::limitRatio(500.0), "1/500");
    EXPECT_EQ(map::limitRatio(1000.0 / 3.0), "1/333.333");
}

// --- along the line

// Along a line through the tank's centre, which passes through point 1 at
// its middle place and point 2 at place 125, the settlement is the points'
// own, also on a line along the Y axis; the areas make it symmetric about
// the centre.
TEST(MapSectionTest, SettlementAlongTheLineIsThePointsOwnAndSymmetric) {
    ProgramRun r;
    ASSERT_EQ(mapDeck(r, "-o map.svg --section -30,0,30,0 --section 0,-30,0,30,N"), 0)
        << r.read("map-console.txt");
    const SectionTable a = readSectionTable(r.read("map-section-A.csv"));
    const SectionTable n = readSectionTable(r.read("map-section-N.csv"));
    ASSERT_EQ(a.rows.size(), 201u);
    ASSERT_EQ(n.rows.size(), 201u);

    const std::unique_ptr<Problem> problem = readMapProblem(kDeck);
    const std::unique_ptr<settle::Run> run = map::computeDeckRun(*problem);
    const auto& totals = run->settlement.totalSettlement;
    // Place 100 is (0, 0), place 125 is (7.5, 0): 60 M in 200 steps.
    EXPECT_EQ(a.rows[100][1], 0.0);
    EXPECT_EQ(a.rows[125][1], 7.5);
    EXPECT_EQ(static_cast<float>(a.rows[100][3]), totals[0]);
    EXPECT_EQ(static_cast<float>(a.rows[125][3]), totals[1]);
    EXPECT_EQ(static_cast<float>(n.rows[100][3]), totals[0]);

    for (std::size_t k = 0; k <= 100; ++k) {
        const double v = a.rows[k][3];
        EXPECT_NEAR(a.rows[200 - k][3], v, 1e-5 * std::abs(v) + 1e-6) << k;
    }
    // Deepest at the centre, shallower towards the ends.
    EXPECT_GT(a.rows[100][3], a.rows[50][3]);
    EXPECT_GT(a.rows[50][3], a.rows[0][3]);
}

TEST(MapSectionTest, TableRowsAreDistanceXYAndSettlement) {
    ProgramRun r;
    ASSERT_EQ(mapDeck(r, "-o map.csv --section 10,-20,-30,10,Q"), 0) << r.read("map-console.txt");
    const std::string text = r.read("map-section-Q.csv");
    const SectionTable t = readSectionTable(text);
    EXPECT_EQ(t.header, "distance (M),x (M),y (M),settlement (MM)");
    EXPECT_TRUE(t.crlf);
    EXPECT_NE(text.find("(MM)\r\n0,10,-20,"), std::string::npos) << text.substr(0, 80);
    ASSERT_EQ(t.rows.size(), 201u);
    // A 3-4-5 line, 50 M long: a quarter of a metre a place.
    for (std::size_t k = 0; k < t.rows.size(); ++k) {
        ASSERT_EQ(t.rows[k].size(), 4u);
        EXPECT_NEAR(t.rows[k][0], 0.25 * double(k), 1e-12);
        EXPECT_NEAR(t.rows[k][1], 10.0 - 0.2 * double(k), 1e-5);
        EXPECT_NEAR(t.rows[k][2], -20.0 + 0.15 * double(k), 1e-5);
        EXPECT_GE(t.rows[k][3], 0.0);
    }
    EXPECT_EQ(t.rows.back()[0], 50.0);
    EXPECT_EQ(t.rows.back()[1], -30.0);
    EXPECT_EQ(t.rows.back()[2], 10.0);
    EXPECT_NE(r.read("map-console.txt")
                  .find("settlement-map: section Q written to map-section-Q.csv\r\n"),
              std::string::npos)
        << r.read("map-console.txt");
}

// The line over the areas and beside the points, by hand: the circle of
// radius 15 from 15 to 45 along a line from X = -30; the square turned by
// 45 degrees, its corners 5 sqrt 2 from its centre on the line Y = 40; the
// points within a twentieth of 60 M (3, rounded down to 2.5 M).
TEST(MapSectionTest, CrossingsAndNearPointsByHand) {
    const std::unique_ptr<Problem> problem = readMapProblem(kDeck);
    const std::unique_ptr<settle::Run> run = map::computeDeckRun(*problem);
    const map::SectionLine alongX{-30.0, 0.0, 30.0, 0.0, "A"};
    const std::vector<map::AreaCrossing> x = map::sectionCrossings(*problem, alongX);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0].area, 0);
    EXPECT_NEAR(x[0].from, 15.0, 1e-9);
    EXPECT_NEAR(x[0].to, 45.0, 1e-9);

    const map::SectionLine overSquare{-20.0, 40.0, 20.0, 40.0, "B"};
    const std::vector<map::AreaCrossing> sq = map::sectionCrossings(*problem, overSquare);
    ASSERT_EQ(sq.size(), 1u);
    EXPECT_EQ(sq[0].area, 1);
    EXPECT_NEAR(sq[0].from, 20.0 - 5.0 * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(sq[0].to, 20.0 + 5.0 * std::sqrt(2.0), 1e-5);
    // Past the square's corner, and touching the circle only: no crossing.
    EXPECT_TRUE(map::sectionCrossings(*problem, {-20.0, 48.0, 20.0, 48.0, "C"}).empty());
    EXPECT_TRUE(map::sectionCrossings(*problem, {-20.0, 15.0, 20.0, 15.0, "D"}).empty());

    EXPECT_EQ(map::sectionReach(60.0), 2.5);
    EXPECT_EQ(map::sectionReach(200.0), 10.0);
    const std::vector<map::PointNearSection> near =
        map::pointsNearSection(*problem, run->settlement, alongX, map::sectionReach(60.0));
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].point, 0);
    EXPECT_EQ(near[0].along, 30.0);
    EXPECT_EQ(near[1].point, 1);
    EXPECT_EQ(near[1].along, 37.5);
    EXPECT_EQ(near[1].total, run->settlement.totalSettlement[1]);
    // Point 3, at (0, 15), is 14 M off a line at Y = 1: shown within 14.
    const map::SectionLine offset{-30.0, 1.0, 30.0, 1.0, "E"};
    EXPECT_EQ(map::pointsNearSection(*problem, run->settlement, offset, 13.9).size(), 2u);
    const std::vector<map::PointNearSection> wide =
        map::pointsNearSection(*problem, run->settlement, offset, 14.0);
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_NEAR(wide[2].off, 14.0, 1e-12);
}

// --- the sheets

int pdfPages(const ProgramRun& r, const std::string& name) {
    const std::string command =
        "pdfinfo '" + r.path(name).string() + "' > '" + r.path("pdfinfo.txt").string() + "'";
    if (std::system(command.c_str()) != 0) return -1;
    const std::string info = r.read("pdfinfo.txt");
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

TEST(MapSectionTest, PdfHoldsTheSectionsAndTheDistortionAsPages) {
    if (!map::canRenderSheets()) GTEST_SKIP() << "no renderer of PDF sheets in this build";
    if (std::system("command -v pdfinfo > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no pdfinfo (Debian's poppler-utils)";
    struct Case {
        std::string arguments;
        int pages;
    };
    for (const Case& c :
         {Case{"", 1}, Case{"--section -30,0,30,0", 2},
          Case{"--section -30,0,30,0 --section 0,-30,0,30", 3}, Case{"--distortion-limit 1/500", 2},
          Case{"--section -30,0,30,0 --distortion-limit 0.002", 3}}) {
        ProgramRun r;
        ASSERT_EQ(mapDeck(r, "-o map.pdf " + c.arguments), 0) << r.read("map-console.txt");
        EXPECT_EQ(pdfPages(r, "map.pdf"), c.pages) << c.arguments;
        // No sheet beside a PDF, the tables always.
        EXPECT_FALSE(std::filesystem::exists(r.path("map-section-A.svg")));
        EXPECT_FALSE(std::filesystem::exists(r.path("map-distortion.svg")));
        EXPECT_EQ(std::filesystem::exists(r.path("map-section-A.csv")),
                  c.arguments.find("--section") != std::string::npos);
    }
}

TEST(MapSectionTest, SvgHasItsSheetsBesideItAndAPageAfterTheMap) {
    ProgramRun r;
    ASSERT_EQ(mapDeck(r,
                      "-o site.svg --section -30,0,30,0 --section -20,40,20,40,SQ "
                      "--distortion-limit 1/500"),
              0)
        << r.read("map-console.txt");
    const std::string map = r.read("site.svg");
    // The lines on the plan, named at both ends.
    EXPECT_EQ(testing::classTexts(map, "section-end"),
              (std::vector<std::string>{"A", "A&apos;", "SQ", "SQ&apos;"}));
    const std::string a = r.read("site-section-A.svg");
    EXPECT_EQ(a.rfind("<?xml", 0), 0u);
    EXPECT_NE(a.find("class=\"settlement-map section-sheet\""), std::string::npos);
    EXPECT_NE(a.find("data-area=\"T101\""), std::string::npos);
    EXPECT_NE(r.read("site-section-SQ.svg").find("data-area=\"SQ1\""), std::string::npos);
    const std::string d = r.read("site-distortion.svg");
    EXPECT_EQ(testing::classTexts(d, "distortion-limit"),
              (std::vector<std::string>{"LIMIT 1/500"}));

    ProgramRun page;
    ASSERT_EQ(mapDeck(page, "-o site.html --section -30,0,30,0 --distortion-limit 1/500"), 0)
        << page.read("map-console.txt");
    const std::string html = page.read("site.html");
    std::size_t sheets = 0;
    for (std::size_t at = html.find("<section class=\"sheet\">"); at != std::string::npos;
         at = html.find("<section class=\"sheet\">", at + 1))
        ++sheets;
    EXPECT_EQ(sheets, 3u);
    EXPECT_LT(html.find("section-sheet"), html.find("distortion-sheet"));
    EXPECT_TRUE(std::filesystem::exists(page.path("site-section-A.csv")));
    EXPECT_FALSE(std::filesystem::exists(page.path("site-section-A.svg")));
}

// The worst pair of the plan is the map's, exactly one span apart.
TEST(MapSectionTest, DistortionPlanMarksTheSpanPairOneSpanApart) {
    ProgramRun r;
    ASSERT_EQ(mapDeck(r, "-o map.svg --span 5 --distortion-limit 1/500"), 0)
        << r.read("map-console.txt");
    const std::string d = r.read("map-distortion.svg");
    const std::string key = "class=\"largest-distortion\" data-value=\"";
    const std::size_t at = d.find(key);
    ASSERT_NE(at, std::string::npos);
    double value = 0.0, distance = 0.0;
    ASSERT_EQ(std::sscanf(d.c_str() + at,
                          "class=\"largest-distortion\" data-value=\"%lf\" "
                          "data-distance=\"%lf\"",
                          &value, &distance),
              2);
    EXPECT_NEAR(distance, 5.0, 1e-5);
    const std::string map = r.read("map.svg");
    const std::size_t begin = at + key.size();
    EXPECT_NE(map.find(key + d.substr(begin, d.find('"', begin) - begin) + "\""),
              std::string::npos);
    EXPECT_NE(d.find(map::distortionRatio(value) + " OVER 5.00 M"), std::string::npos);
}

// The plan's panel in words: the limit, the three shades against it, and
// how many grid points lie in each, counted here from the grid table of the
// same run (its values exact) at the span the plan states.
TEST(MapSectionTest, DistortionPanelStatesTheShadesAndTheirCounts) {
    ProgramRun r;
    const std::string options = "--full-grid --margin 10 --span 2.5 ";
    ASSERT_EQ(mapDeck(r, options + "-o map.svg --distortion-limit 1/500"), 0)
        << r.read("map-console.txt");
    ASSERT_EQ(mapDeck(r, options + "-o grid.csv"), 0) << r.read("map-console.txt");
    map::SettlementGrid grid;
    grid.size = 21;
    std::istringstream table(r.read("grid.csv"));
    std::string row;
    std::getline(table, row);
    std::vector<double> xs, ys;
    while (std::getline(table, row)) {
        std::istringstream fields(row);
        std::string x, y, v;
        std::getline(fields, x, ',');
        std::getline(fields, y, ',');
        std::getline(fields, v, ',');
        xs.push_back(std::stod(x));
        ys.push_back(std::stod(y));
        grid.total.push_back(std::stof(v));
    }
    ASSERT_EQ(grid.total.size(), 441u);
    grid.extent = {xs.front(), xs.back(), ys.front(), ys.back()};
    int beyond = 0, half = 0;
    for (double v : map::distortionAtGridPoints(grid, 2.5, 1000.0)) {
        const map::DistortionShade shade = map::distortionShade(v, 1.0 / 500.0);
        beyond += shade == map::DistortionShade::BeyondLimit;
        half += shade == map::DistortionShade::UpToLimit;
    }
    EXPECT_GT(beyond, 0);
    EXPECT_GT(half, 0);
    const std::string d = r.read("map-distortion.svg");
    for (const std::string& line :
         {std::string("ANGULAR DISTORTION"), std::string("OVER A SPAN OF 2.50 M"),
          std::string("LIMIT 1/500"), std::string("FLATTER THAN 1/1000 (HALF)"),
          std::string("1/1000 TO 1/500"), std::string("STEEPER THAN 1/500"),
          "Grid points beyond the limit: " + std::to_string(beyond) + " of 441",
          "from half to the limit: " + std::to_string(half),
          std::string("The largest is beyond the limit.")})
        EXPECT_NE(d.find(">" + line + "</text>"), std::string::npos) << line;
}

// --- the shading against the limit

TEST(MapSectionTest, ShadeAgainstTheLimit) {
    using map::DistortionShade;
    const double limit = 1.0 / 500.0;
    struct Case {
        double value;
        DistortionShade shade;
    };
    for (const Case& c :
         {Case{0.0, DistortionShade::BelowHalf}, Case{0.000999, DistortionShade::BelowHalf},
          Case{0.001, DistortionShade::UpToLimit}, Case{0.0015, DistortionShade::UpToLimit},
          Case{limit, DistortionShade::UpToLimit}, Case{0.0020001, DistortionShade::BeyondLimit},
          Case{0.5, DistortionShade::BeyondLimit}})
        EXPECT_EQ(map::distortionShade(c.value, limit), c.shade) << c.value;
}

// A 5 x 5 grid one metre apart, its settlement 10 x^2 MM: a span of 1 M
// pairs each point with its neighbours along X (the difference 10 (2i + 1)
// MM for the pair from column i), along Y (none) and diagonally (the same
// difference over sqrt 2, less). Column by column the largest of the pairs a
// point is an end of: 0.01, 0.03, 0.05, 0.07, 0.07; against 1/16 (0.0625):
// below half, below half, up to the limit, beyond, beyond.
TEST(MapSectionTest, DistortionAtGridPointsByHand) {
    map::SettlementGrid grid;
    grid.extent = {0.0, 4.0, 0.0, 4.0};
    grid.size = 5;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) grid.total.push_back(10.0f * float(i * i));
    const std::vector<double> at = map::distortionAtGridPoints(grid, 1.0, 1000.0);
    ASSERT_EQ(at.size(), 25u);
    const double column[5] = {0.01, 0.03, 0.05, 0.07, 0.07};
    using map::DistortionShade;
    const DistortionShade shade[5] = {DistortionShade::BelowHalf, DistortionShade::BelowHalf,
                                      DistortionShade::UpToLimit, DistortionShade::BeyondLimit,
                                      DistortionShade::BeyondLimit};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            const double v = at[static_cast<std::size_t>(j * 5 + i)];
            EXPECT_NEAR(v, column[i], 1e-12) << i << ", " << j;
            EXPECT_EQ(map::distortionShade(v, 1.0 / 16.0), shade[i]) << i << ", " << j;
        }
}

}  // namespace
}  // namespace settle
