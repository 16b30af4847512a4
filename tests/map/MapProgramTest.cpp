// The settlement-map program run as a user runs it: its point totals against
// the main program's Table 7 and results data file, its diagnostics and exit
// statuses against the main program's, its command line, and its SVG as XML
// and as a picture in a real browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "MapRunner.h"
#include "map/MapProgram.h"
#include "map/SheetRendering.h"
#include "map/SvgMap.h"
#include "record/RecordWriter.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::allDecks;
using settle::testing::attributeValues;
using settle::testing::chromiumCommand;
using settle::testing::classTexts;
using settle::testing::deckName;
using settle::testing::findChromium;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runMapProgram;
using settle::testing::words;

// Table 7's total lines: 10X, A10, then 7F8.3, read by columns so that
// values filling their whole field still come apart.
std::vector<std::string> table7Totals(const std::string& report) {
    std::vector<std::string> totals;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 20 || line.substr(0, 10) != std::string(10, ' ')) continue;
        const std::string label = line.substr(10, 10);
        if (label != "TOTAL(In.)" && label != "TOTAL(mm) ") continue;
        for (std::size_t at = 20; at + 8 <= line.size(); at += 8) {
            const auto w = words(line.substr(at, 8));
            totals.push_back(w.empty() ? std::string() : w[0]);
        }
    }
    return totals;
}

// The third value of each point data record, the record after "# p".
std::vector<std::string> resultsFileTotals(const std::string& results) {
    std::vector<std::string> totals;
    std::istringstream in(results);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("# ", 0) == 0 && std::getline(in, line)) {
            const auto w = words(line);
            totals.push_back(w.size() == 3 ? w[2] : "?");
        }
    return totals;
}

// The label of each settlement point marker that has one, "NUMBER: TOTAL",
// by point number.
std::map<int, std::string> markerLabelTotals(const std::string& svg) {
    std::map<int, std::string> totals;
    for (const std::string& label : classTexts(svg, "point-label"))
        totals[std::stoi(label)] = label.substr(label.find(": ") + 2);
    return totals;
}

std::string lastConsoleLine(const std::string& console) {
    std::string body = console;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    const std::size_t start = body.find_last_of('\n');
    return start == std::string::npos ? body : body.substr(start + 1);
}

class MapDeckTest : public ::testing::TestWithParam<fs::path> {};

// The main program's console line for loaded areas that failed their
// checks, as the map says it: its text between "warning: " and what the
// main program does about it.
std::string mapLineForFailedChecks(const std::string& mainLine) {
    const std::string start = "warning: ";
    const std::string end = ": nothing is computed, and the report lists these areas";
    if (mainLine.rfind(start, 0) != 0 || mainLine.size() < start.size() + end.size() ||
        mainLine.compare(mainLine.size() - end.size(), end.size(), end) != 0)
        return "(not the main program's line for failed checks: " + mainLine + ")";
    return "settlement-map: " +
           mainLine.substr(start.size(), mainLine.size() - start.size() - end.size()) +
           "; no map written\r\n";
}

// Every deck through both programs: the map's point totals are the main
// program's, to the printed digit of Table 7 and to the seven digits of the
// results data file; a deck that ends the main program early ends the map
// the same way. Loaded areas that fail their checks end the main program
// orderly (status 0, the listing in the report) but are the map's failure:
// status 1, the same areas named in one line, no map.
TEST_P(MapDeckTest, PointTotalsAndOutcomeEqualTheMainProgram) {
    ProgramRun r;
    r.writeNames();
    r.write("deck.dat", readFile(GetParam()));
    const int mainStatus = r.run();
    const bool checksFailed = mainStatus == 0 && r.read("results.dat").empty();
    const int mapStatus = runMapProgram(r, "deck.dat -o map.svg --grid 21");
    ASSERT_EQ(mapStatus, checksFailed ? 1 : mainStatus) << r.read("map-console.txt");
    const std::string report = r.read("report.txt");
    const std::vector<std::string> table7 = table7Totals(report);

    if (mainStatus != 0) {
        EXPECT_EQ(lastConsoleLine(r.read("map-console.txt")), lastConsoleLine(r.console()));
        EXPECT_FALSE(r.exists("map.svg"));
        return;
    }
    if (checksFailed) {
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(r.read("map-console.txt"), mapLineForFailedChecks(lastConsoleLine(r.console())));
        EXPECT_FALSE(r.exists("map.svg"));
        return;
    }
    ASSERT_TRUE(r.exists("map.svg")) << r.read("map-console.txt");
    const std::string svg = r.read("map.svg");
    // Every point is in the schedule: in its rows, in order, or past the
    // room the panel has named below them; each point's hover text gives
    // its total. A label left out for want of room is the only difference on
    // the plan.
    const std::vector<std::string> rows = classTexts(svg, "schedule-total");
    ASSERT_LE(rows.size(), table7.size());
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), table7.begin()));
    EXPECT_EQ(classTexts(svg, "schedule-rest").empty(), rows.size() == table7.size());
    for (const std::string& total : table7)
        EXPECT_NE(svg.find(": total settlement " + total + " "), std::string::npos) << total;
    const auto labels = markerLabelTotals(svg);
    EXPECT_EQ(labels.empty(), table7.empty());
    // A label gives Table 7's total rounded to 0.1 MM or 0.01 IN., halves
    // away from zero.
    const bool si = svg.find("SETTLEMENT IN MILLIMETRES (MM)") != std::string::npos;
    const auto rounded = [&](const std::string& printed) {
        const long long thousandths = std::llround(std::stod(printed) * 1000.0);
        const long long unit = si ? 100 : 10;
        const long long n = (std::llabs(thousandths) + unit / 2) / unit;
        char text[32];
        std::snprintf(text, sizeof text, "%s%lld.%0*lld", thousandths < 0 && n > 0 ? "-" : "",
                      n / (si ? 10 : 100), si ? 1 : 2, n % (si ? 10 : 100));
        return std::string(text);
    };
    const std::vector<std::string> numbers = attributeValues(svg, "data-number");
    ASSERT_EQ(numbers.size(), table7.size());
    for (std::size_t p = 0; p < numbers.size(); ++p) {
        const auto label = labels.find(std::stoi(numbers[p]));
        if (label != labels.end()) {
            EXPECT_EQ(label->second, rounded(table7[p])) << "point " << numbers[p];
        }
    }

    std::vector<std::string> mapTotals;
    for (const std::string& total : attributeValues(svg, "data-total"))
        mapTotals.push_back(words(freeFormatReal(std::stof(total)))[0]);
    EXPECT_EQ(mapTotals, resultsFileTotals(r.read("results.dat")));
}

INSTANTIATE_TEST_SUITE_P(Decks, MapDeckTest, ::testing::ValuesIn(allDecks()),
                         [](const auto& info) { return deckName(info.param); });

// A well-formedness check by a real XML parser; prints the root's tag.
std::string parseXml(const fs::path& file, int& status) {
    const fs::path out = file.parent_path() / "xml-check.txt";
    const std::string command =
        "python3 -c \"import sys, xml.etree.ElementTree as E; "
        "print(E.parse(sys.argv[1]).getroot().tag)\" '" +
        file.string() + "' > '" + out.string() + "' 2>&1";
    status = settle::testing::exitStatus(std::system(command.c_str()));
    return readFile(out);
}

const std::string kAwkwardTitleDeck =
    "TANK & PUMP HOUSE <NORTH> \"A\" 'B' \xE9\x01 END\n"
    "SECOND LINE WITH ]]> AND &amp;\n"
    "2\n"
    "1 1 1 2\n"
    "1 10.0 18.0 1 1.0\n"
    "1 0\n"
    "CLAY <SOFT> & SILTY\n"
    "1.5\n"
    "7 0.0 0.0 1\n"
    "T<1\n"
    "2 0.0 0.0 12.0 0.0 0.0 50.0 0.0\n"
    "A&B\n"
    "1 10.0 0.0 4.0 6.0 0.3 80.0 0.0\n"
    "0\n"
    "1\n";

TEST(MapSvgTest, ParsesAsXmlAndRefersToNothingOutside) {
    ProgramRun r;
    r.write("deck.dat", kAwkwardTitleDeck);
    ASSERT_EQ(runMapProgram(r, "deck.dat -o map.svg --grid 31"), 0) << r.read("map-console.txt");
    int status = -1;
    const std::string root = parseXml(r.path("map.svg"), status);
    ASSERT_EQ(status, 0) << root;
    EXPECT_EQ(root, "{http://www.w3.org/2000/svg}svg\n");

    const std::string svg = r.read("map.svg");
    for (const char* outside : {"href", "url(", "@import", "<image", "<script", "<foreignObject"})
        EXPECT_EQ(svg.find(outside), std::string::npos) << outside;
    // The Latin-1 e acute as its letter in UTF-8, the control byte as '?'.
    EXPECT_NE(svg.find("TANK &amp; PUMP HOUSE &lt;NORTH&gt; &quot;A&quot; &apos;B&apos; "
                       "\xC3\xA9? END"),
              std::string::npos);
    EXPECT_NE(svg.find(">T&lt;1<"), std::string::npos);   // the circle's ID
    EXPECT_NE(svg.find(">A&amp;B<"), std::string::npos);  // the rectangle's ID
    EXPECT_NE(svg.find("MILLIMETRES"), std::string::npos);
    EXPECT_NE(svg.find(">X (M)<"), std::string::npos);
}

// What the map shows of a deck: its title lines, every area outline in its
// kind, every settlement point, the findings and the legend.
TEST(MapSvgTest, ShowsTheDecksAreasPointsTitleAndFindings) {
    ProgramRun r;
    r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "mat-on-layered-clay.dat"));
    ASSERT_EQ(runMapProgram(r, "deck.dat -o map.svg --grid 41"), 0);
    const std::string svg = r.read("map.svg");
    const std::string deck = r.read("deck.dat");
    const std::string title = deck.substr(0, deck.find_first_of("\r\n"));
    EXPECT_NE(svg.find(">" + title + "<"), std::string::npos);
    auto count = [&svg](const std::string& s) {
        std::size_t n = 0;
        for (std::size_t at = svg.find(s); at != std::string::npos; at = svg.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<polygon class=\"rectangle\""), 5u);
    EXPECT_EQ(count("<g class=\"settlement-point\""), 10u);
    EXPECT_EQ(count("<title>Settlement point "), 10u);  // shown on hovering
    EXPECT_EQ(count("class=\"largest-settlement\""), 1u);
    EXPECT_EQ(count("class=\"largest-distortion\""), 1u);
    EXPECT_EQ(count("class=\"largest-point-distortion\""), 1u);
    EXPECT_NE(svg.find("Largest settlement on the grid: "), std::string::npos);
    // The plan of areas and points is 100 ft across: a span of 10 ft.
    EXPECT_NE(svg.find("Angular distortion over a span of 10.00 FT: 1/"), std::string::npos);
    EXPECT_NE(svg.find("Angular distortion between settlement points:"), std::string::npos);
    EXPECT_NE(svg.find("INCHES (IN.)"), std::string::npos);
    EXPECT_NE(svg.find(" FT</text>"), std::string::npos);  // the scale bar's length
    // Bands as one path each, traced as rings; lines joined per level.
    const std::size_t bands = count("<path class=\"band\"");
    EXPECT_GE(bands, 3u);
    EXPECT_EQ(count("<title>Total settlement "), bands);
    EXPECT_EQ(count("fill-rule=\"evenodd\""), 1u);
    EXPECT_GE(count("<path data-level="), bands - 1);
}

TEST(MapSvgTest, SpreadAreasAreDashedAtTheirPlanSize) {
    ProgramRun r;
    r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "fill-by-spread-areas.dat"));
    ASSERT_EQ(runMapProgram(r, "deck.dat -o map.svg --grid 21"), 0);
    const std::string svg = r.read("map.svg");
    EXPECT_NE(svg.find("<polygon class=\"spread\" stroke-dasharray="), std::string::npos);
    EXPECT_NE(svg.find(">SPREAD 1<"), std::string::npos);
}

// --- the command line

// Every mistake on the command line is one line naming it, status 2, before
// the deck is read (here it does not exist, which would be status 1) and
// with no file touched (an earlier map at the output stays). A value outside
// the range --help states is such a mistake, also one the computation could
// not take (a margin of 1e300).
TEST(MapCommandLineTest, EachMistakeIsOneLineAndTouchesNoFile) {
    ProgramRun r;
    const std::string old = "<svg>an earlier map</svg>\n";
    r.write("map.svg", old);
    struct Case {
        std::string arguments;
        std::string mistake;
    };
    for (const Case& c : {
             Case{"", "no input deck given"},
             Case{"-o map.svg --grid 11", "no input deck given"},
             Case{"missing.dat other.dat", "only one deck, please: 'other.dat'"},
             Case{"missing.dat --colour", "unknown option '--colour'"},
             Case{"-x missing.dat", "unknown option '-x'"},
             Case{"missing.dat -o", "-o needs a value"},
             Case{"missing.dat -o ''", "-o needs a file name"},
             // A drawing of another kind would get SVG under its name (PDF
             // and PNG sheets: MapSheetTest).
             Case{"missing.dat -o plan.dwg",
                  std::string("-o plan.dwg: the map is written as ") +
                      (settle::map::canRenderSheets() ? "SVG, PDF, PNG, DXF" : "SVG, DXF") +
                      " or as an HTML page (a name ending .html), not as .dwg; name it .svg and "
                      "convert it"},
             Case{"missing.dat --grid", "--grid needs a value"},
             Case{"missing.dat --grid 1", "--grid needs a whole number from 2 to 1001, not '1'"},
             Case{"missing.dat --grid 1002",
                  "--grid needs a whole number from 2 to 1001, not '1002'"},
             Case{"missing.dat --grid 5x", "--grid needs a whole number from 2 to 1001, not '5x'"},
             Case{"missing.dat --grid ''", "--grid needs a whole number from 2 to 1001, not ''"},
             Case{"missing.dat --threads -2",
                  "--threads needs a whole number from 0 to 1002001, not '-2'"},
             Case{"missing.dat --threads 1002002",
                  "--threads needs a whole number from 0 to 1002001, not '1002002'"},
             Case{"missing.dat --threads 99999999999",
                  "--threads needs a whole number from 0 to 1002001, not '99999999999'"},
             Case{"missing.dat --threads 2.5",
                  "--threads needs a whole number from 0 to 1002001, not '2.5'"},
             Case{"missing.dat --margin -1", "--margin needs a length from 0 to 100000, not '-1'"},
             Case{"missing.dat --margin 100000.5",
                  "--margin needs a length from 0 to 100000, not '100000.5'"},
             Case{"missing.dat --margin 1e300",
                  "--margin needs a length from 0 to 100000, not '1e300'"},
             Case{"missing.dat --margin 1e400",
                  "--margin needs a length from 0 to 100000, not '1e400'"},
             Case{"missing.dat --margin nan",
                  "--margin needs a length from 0 to 100000, not 'nan'"},
             Case{"missing.dat --margin inf",
                  "--margin needs a length from 0 to 100000, not 'inf'"},
             Case{"missing.dat --span 0", "--span needs a length from 0.01 to 100000, not '0'"},
             Case{"missing.dat --span 0.0099",
                  "--span needs a length from 0.01 to 100000, not '0.0099'"},
             Case{"missing.dat --span 100001",
                  "--span needs a length from 0.01 to 100000, not '100001'"},
             Case{"missing.dat --span inf", "--span needs a length from 0.01 to 100000, not 'inf'"},
             // The first mistake is the one named.
             Case{"--grid 1 --margin -1 missing.dat",
                  "--grid needs a whole number from 2 to 1001, not '1'"},
         }) {
        EXPECT_EQ(runMapProgram(r, c.arguments), map::kUsageStatus) << c.arguments;
        EXPECT_EQ(r.read("map-console.txt"), "settlement-map: " + c.mistake + "; try --help\n")
            << c.arguments;
        EXPECT_EQ(r.read("map-out.txt"), "") << c.arguments;
        EXPECT_EQ(r.read("map.svg"), old) << c.arguments;
        EXPECT_FALSE(r.exists("missing.dat")) << c.arguments;
    }
}

// The ends of each range are taken, and --help states each range as the
// mistakes do.
TEST(MapCommandLineTest, TheEndsOfEachRangeAreTakenAndStatedInTheHelp) {
    struct Case {
        std::string_view option;
        std::string_view value;
        std::function<double(const map::MapOptions&)> taken;
        double expected;
        std::string help;  // the option's line in --help
    };
    const std::string_view usage = map::mapUsage();
    for (const Case& c : {
             Case{"--grid", "2", [](const auto& o) { return o.gridSize; }, 2.0,
                  "--grid N       grid points along each side, from 2 to 1001"},
             Case{"--grid", "1001", [](const auto& o) { return o.gridSize; }, 1001.0, ""},
             Case{"--threads", "0", [](const auto& o) { return o.threads; }, 0.0,
                  "--threads T    threads for the grid, from 0 to 1002001"},
             Case{"--threads", "1002001", [](const auto& o) { return o.threads; }, 1002001.0, ""},
             Case{"--margin", "0", [](const auto& o) { return o.margin.value_or(-1.0); }, 0.0,
                  "--margin M     margin around the loaded areas, from 0 to 100000"},
             Case{"--margin", "100000", [](const auto& o) { return o.margin.value_or(-1.0); },
                  100000.0, ""},
             Case{"--span", "0.01", [](const auto& o) { return o.span.value_or(-1.0); }, 0.01,
                  "--span L       span of the grid's angular distortion, from 0.01 to 100000"},
             Case{"--span", "100000", [](const auto& o) { return o.span.value_or(-1.0); }, 100000.0,
                  ""},
         }) {
        const std::vector<std::string_view> args = {"deck.dat", c.option, c.value};
        const auto parsed = map::parseMapArguments(args);
        EXPECT_EQ(parsed.error, "") << c.option << " " << c.value;
        EXPECT_EQ(c.taken(parsed.options), c.expected) << c.option << " " << c.value;
        if (!c.help.empty()) {
            EXPECT_NE(usage.find("  " + c.help), std::string_view::npos) << c.help;
        }
    }
}

TEST(MapCommandLineTest, OptionsAreTaken) {
    const std::vector<std::string_view> args = {"--grid", "51",       "deck.dat", "-o",
                                                "x.svg",  "--margin", "12.5",     "--threads",
                                                "3",      "--span",   "7.5",      "--full-grid"};
    const auto parsed = map::parseMapArguments(args);
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.fullGrid);
    EXPECT_FALSE(
        map::parseMapArguments(std::vector<std::string_view>{"deck.dat"}).options.fullGrid);
    EXPECT_EQ(parsed.options.deck, "deck.dat");
    EXPECT_EQ(parsed.options.output, "x.svg");
    EXPECT_EQ(parsed.options.gridSize, 51);
    EXPECT_EQ(parsed.options.margin, 12.5);
    EXPECT_EQ(parsed.options.threads, 3);
    EXPECT_EQ(parsed.options.span, 7.5);
    EXPECT_FALSE(map::isPageName("x.svg"));
    EXPECT_TRUE(map::isPageName("site.html"));
    EXPECT_TRUE(map::isPageName("SITE.HTM"));
}

TEST(MapCommandLineTest, UsageStatusHelpAndMissingDeckFromTheProgram) {
    ProgramRun r;
    EXPECT_EQ(runMapProgram(r, "--grid 0 deck.dat"), 2);
    EXPECT_EQ(r.read("map-console.txt"),
              "settlement-map: --grid needs a whole number from 2 to 1001, not '0'; try --help\n");
    EXPECT_FALSE(r.exists("map.svg"));

    // The whole usage is for --help, on the standard output, then the
    // guide's place: a program of a build folder has no installed guide
    // beside it.
    EXPECT_EQ(runMapProgram(r, "--help"), 0);
    EXPECT_EQ(r.read("map-out.txt"),
              std::string(map::mapUsage()) +
                  "\nDocumentation: README.md and docs/ in the program's source\n");
    EXPECT_EQ(r.read("map-out.txt").rfind("usage: settlement-map DECK", 0), 0u);
    EXPECT_EQ(r.read("map-console.txt"), "");

    EXPECT_EQ(runMapProgram(r, "--version"), 0);
    EXPECT_EQ(r.read("map-out.txt"), "settlement-map " SETTLE_VERSION "\n");
    EXPECT_EQ(r.read("map-console.txt"), "");

    // As in the main program, a missing deck is not found and not created.
    EXPECT_EQ(runMapProgram(r, "missing.dat"), 1);
    EXPECT_EQ(r.read("map-console.txt"),
              "severe (29): file not found, unit 5, file missing.dat\r\n");
    EXPECT_FALSE(r.exists("missing.dat"));
}

// Loaded areas that fail their checks leave nothing to draw: a failure, in
// one line naming the areas as the main program names them, and, as after
// any run that draws no map, an earlier map is removed (through a link, the
// link's file; the link stays). The deck: areas 2 and 5 have shape code 3,
// and every area but the first stands at 5.0, inside the one layer (0 to
// 10).
TEST(MapCommandLineTest, LoadedAreasThatFailTheirChecksAreAFailure) {
    ProgramRun r;
    r.write("deck.dat", readFile(fs::path(SETTLE_DECKS_DIR) / "checks-fail" / "deck.dat"));
    fs::create_directories(r.path("maps"));
    fs::create_symlink("maps/site.svg", r.path("link.svg"));
    const std::string line =
        "settlement-map: loaded areas failed their checks: shape code not 1 or 2 in areas 2 "
        "(E2), 5 (E5); level not on a layer boundary in areas 2 (E2), 3 (E3), 4 (E4), 5 (E5), 6 "
        "(E6), 7 (E7), 8 (E8), 9 (E9), 10 (E10), 11 (E11), 12 (E12); no map written\r\n";
    for (const auto& [output, file] : {std::pair<std::string, std::string>{"map.svg", "map.svg"},
                                       {"site.html", "site.html"},
                                       {"link.svg", "maps/site.svg"}}) {
        r.write(file, "<svg>an earlier map</svg>\n");
        EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 -o " + output), 1) << output;
        EXPECT_EQ(r.read("map-console.txt"), line) << output;
        EXPECT_FALSE(r.exists(file)) << output;
    }
    EXPECT_TRUE(fs::is_symlink(r.path("link.svg")));
}

TEST(MapCommandLineTest, UnwritableMapFileIsAFatalDiagnostic) {
    ProgramRun r;
    r.write("deck.dat", kAwkwardTitleDeck);
    EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 -o no-such-folder/map.svg"), 1);
    EXPECT_EQ(r.read("map-console.txt"),
              "severe (30): open failure, map file no-such-folder/map.svg\r\n");
}

// The progress line belongs on a terminal only; the program is given the
// answer by isatty, so a run to a file shows none.
TEST(MapCommandLineTest, ProgressOnlyWhenAskedFor) {
    ProgramRun r;
    r.write("deck.dat", kAwkwardTitleDeck);
    map::MapOptions options;
    options.deck = r.path("deck.dat").string();
    options.output = r.path("map.svg").string();
    options.gridSize = 31;
    std::ostringstream withProgress;
    ASSERT_EQ(map::runMap(options, withProgress, true), 0);
    EXPECT_NE(withProgress.str().find("COMPUTING SETTLEMENT MAP 100% (961 of 961 grid points)"),
              std::string::npos)
        << withProgress.str();
    std::ostringstream without;
    ASSERT_EQ(map::runMap(options, without, false), 0);
    EXPECT_EQ(without.str(), "settlement-map: map written to " + options.output + "\r\n");

    EXPECT_EQ(runMapProgram(r, "deck.dat --grid 31"), 0);
    EXPECT_EQ(r.read("map-console.txt").find("COMPUTING"), std::string::npos);
}

// --- the picture in a real browser

// Renders an SVG file to a PNG of the given size in headless Chromium.
int renderToPng(const std::string& chromium, const ProgramRun& r, const std::string& svg,
                const std::string& png, int width, int height) {
    const fs::path profile = r.path("profile-" + png);
    fs::create_directories(profile);
    std::string command = chromiumCommand(chromium, profile);
    command += " --hide-scrollbars --window-size=" + std::to_string(width) + "," +
               std::to_string(height) + " --screenshot='" + r.path(png).string() + "' 'file://" +
               r.path(svg).string() + "' > '" + r.path(png + ".log").string() + "' 2>&1";
    return settle::testing::exitStatus(std::system(command.c_str()));
}

bool isPng(const std::string& bytes) {
    return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

TEST(MapRenderTest, RendersInHeadlessChromiumAsAPictureNotABlank) {
    const std::string chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << settle::testing::kNoChromium;
    ProgramRun r;
    r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "mat-on-layered-clay.dat"));
    ASSERT_EQ(runMapProgram(r, "deck.dat -o map.svg"), 0);
    // A sheet of the same size holding only a white background, for comparison.
    r.write("blank.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"420mm\" height=\"297mm\">"
            "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/></svg>\n");
    // A3 landscape at 96 pixels to the inch.
    ASSERT_EQ(renderToPng(chromium, r, "map.svg", "map.png", 1588, 1123), 0)
        << r.read("map.png.log");
    ASSERT_EQ(renderToPng(chromium, r, "blank.svg", "blank.png", 1588, 1123), 0)
        << r.read("blank.png.log");
    const std::string map = r.read("map.png");
    const std::string blank = r.read("blank.png");
    ASSERT_TRUE(isPng(map)) << r.read("map.png.log");
    ASSERT_TRUE(isPng(blank)) << r.read("blank.png.log");
    // Compressed, a page of one colour is small; bands, lines and lettering
    // are not.
    EXPECT_GT(map.size(), 8 * blank.size()) << map.size() << " vs blank " << blank.size();
}

}  // namespace
}  // namespace settle
