// The settlement map at a time (--consolidation FILE --time T): its command
// line, a consolidation file that cannot be read, the map at a late time
// against the final map, and at an intermediate time the points and the grid
// against the consolidation engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MapRunner.h"
#include "map/MapProgram.h"
#include "map/SettlementGrid.h"
#include "map/SheetText.h"
#include "map/TitleBlock.h"
#include "settle/settle.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::attributeValues;
using settle::testing::classTexts;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runMapProgram;

const fs::path kTankDeck = fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat";

// The tank's five layers (S.I., times in years): the sand pad and the gravel
// drain freely, the three clay layers between them consolidate (c_v 2
// M**2/YEAR), drained at both faces; no secondary compression, no drains,
// the tank applied at time 0. Its times hold 0.5 and 2 years.
const std::string kTankConsolidation = R"(* TANK T-101 ON SOFT CLAY
UNITS 2
TIME YEARS
TIMES 0.5 2 10
BOTTOM DRAINED
LAYER 1 FREE
LAYER 2 CLAY 2.0
LAYER 3 CLAY 2.0
LAYER 4 CLAY 2.0
LAYER 5 FREE
)";

// The same with secondary compression in the clay (C_alpha_eps 0.05 %) from
// 0.1 years.
std::string withSecondaryCompression(std::string file) {
    for (std::size_t at = file.find("CLAY 2.0\n"); at != std::string::npos;
         at = file.find("CLAY 2.0\n", at))
        file.replace(at, 9, "CLAY 2.0 0.05 0.1\n");
    return file;
}

// A deck read and computed as the library computes it, with its
// consolidation file read for it.
struct TimeRun {
    std::unique_ptr<settle::Run> run;
    ConsolidationData data;
};

TimeRun computeTimeRun(const ProgramRun& r, const std::string& deck, const std::string& file) {
    std::ostringstream echo, log;
    TimeRun t;
    t.run = readDeck(r.path(deck), echo);
    compute(*t.run, log);
    std::vector<std::string> warnings;
    t.data = readConsolidationFile(r.path(file), *t.run, warnings);
    return t;
}

// Erases every `piece` from a text.
std::string erased(std::string text, const std::string& piece) {
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
    return text;
}

// The drawing at a time without what only such a drawing states: " AT T"
// after its headings, the two lines of the findings that name the time and
// the file and, on the page, the note of the time and of the CSV tables.
std::string withoutTheTime(std::string drawing, const std::string& time, const std::string& file) {
    drawing = erased(drawing, " AT " + time);
    drawing = erased(drawing, "<br>Settlements at " + time + " by the consolidation file " + file);
    drawing = erased(drawing, ", of the final settlements");
    for (const std::string& note :
         {"Settlements at " + time + " by the consolidation file", file}) {
        const std::size_t end = drawing.find(">" + note + "</text>\n");
        if (end == std::string::npos) continue;
        const std::size_t start = drawing.rfind("<text ", end);
        drawing.erase(start, end + note.size() + 9 - start);
    }
    return drawing;
}

// A drawing without the places of the schedule's lines, which the two lines
// of the findings about the time move down: the lines themselves stay.
std::string withoutSchedulePlaces(std::string drawing) {
    const std::size_t start = drawing.find("<g class=\"point-schedule\"");
    const std::size_t end = drawing.find("</g>", start);
    if (start == std::string::npos) return drawing;
    std::string schedule = drawing.substr(start, end - start);
    for (std::size_t at = schedule.find(" y=\""); at != std::string::npos;
         at = schedule.find(" y=\"", at))
        schedule.erase(at, schedule.find('"', at + 4) + 1 - at);
    return drawing.replace(start, end - start, schedule);
}

// --- the command line

// The two options go together, and the time has its range; each mistake is
// one line, status 2, before the deck is read (it does not exist here), and
// no file is touched.
TEST(MapTimeCommandLineTest, EachMistakeIsOneLineAndTouchesNoFile) {
    ProgramRun r;
    const std::string old = "<svg>an earlier map</svg>\n";
    r.write("map.svg", old);
    const std::string range =
        "--time needs a time over 0 and up to 1e+09 in the consolidation "
        "file's time unit, not ";
    struct Case {
        std::string arguments;
        std::string mistake;
    };
    for (const Case& c : {
             Case{"missing.dat --time 2",
                  "--time needs --consolidation FILE, the deck's "
                  "consolidation file"},
             Case{"missing.dat --consolidation c.dat",
                  "--consolidation needs --time T, the time to map"},
             Case{"missing.dat --consolidation", "--consolidation needs a value"},
             Case{"missing.dat --consolidation '' --time 2", "--consolidation needs a file name"},
             Case{"missing.dat --consolidation c.dat --time", "--time needs a value"},
             Case{"missing.dat --consolidation c.dat --time 0", range + "'0'"},
             Case{"missing.dat --consolidation c.dat --time -1", range + "'-1'"},
             Case{"missing.dat --consolidation c.dat --time 1000000001", range + "'1000000001'"},
             Case{"missing.dat --consolidation c.dat --time 1e400", range + "'1e400'"},
             Case{"missing.dat --consolidation c.dat --time nan", range + "'nan'"},
             Case{"missing.dat --consolidation c.dat --time inf", range + "'inf'"},
             Case{"missing.dat --consolidation c.dat --time 2y", range + "'2y'"},
             Case{"missing.dat --consolidation c.dat --time ''", range + "''"},
             // The time's mistake before the missing file is noticed.
             Case{"--time 0 missing.dat", range + "'0'"},
         }) {
        EXPECT_EQ(runMapProgram(r, c.arguments), map::kUsageStatus) << c.arguments;
        EXPECT_EQ(r.read("map-console.txt"), "settlement-map: " + c.mistake + "; try --help\n")
            << c.arguments;
        EXPECT_EQ(r.read("map-out.txt"), "") << c.arguments;
        EXPECT_EQ(r.read("map.svg"), old) << c.arguments;
        EXPECT_FALSE(r.exists("missing.dat")) << c.arguments;
        EXPECT_FALSE(r.exists("c.dat")) << c.arguments;
    }
}

TEST(MapTimeCommandLineTest, TheEndsOfTheRangeAreTakenAndStatedInTheHelp) {
    for (const auto& [text, time] : {std::pair{"1e9", 1.0e9}, {"0.5", 0.5}, {"1e-300", 1e-300}}) {
        const std::vector<std::string_view> args = {"deck.dat", "--time", text, "--consolidation",
                                                    "c.dat"};
        const auto parsed = map::parseMapArguments(args);
        EXPECT_EQ(parsed.error, "") << text;
        EXPECT_EQ(parsed.options.time, time) << text;
        EXPECT_EQ(parsed.options.consolidation, "c.dat") << text;
    }
    const auto none = map::parseMapArguments(std::vector<std::string_view>{"deck.dat"});
    EXPECT_FALSE(none.options.time.has_value());
    EXPECT_EQ(none.options.consolidation, "");
    EXPECT_NE(map::mapUsage().find("[--consolidation FILE --time T]"), std::string_view::npos);
    EXPECT_NE(map::mapUsage().find("  --time T       map the settlement at time T instead of the "
                                   "final settlement,\n"
                                   "                 over 0 and up to 1e+09 in the consolidation "
                                   "file's time unit"),
              std::string_view::npos);
}

// A time as the sheet states it: no exponent while the number is short.
TEST(MapTimeCommandLineTest, TimesAreStatedInTheirFewestDigits) {
    struct Case {
        double time;
        TimeUnit unit;
        std::string text;
    };
    for (const Case& c :
         {Case{30.0, TimeUnit::Days, "30 DAYS"}, Case{2.5, TimeUnit::Years, "2.5 YEARS"},
          Case{0.1, TimeUnit::Years, "0.1 YEARS"}, Case{1.0e6, TimeUnit::Years, "1000000 YEARS"},
          Case{1.0e9, TimeUnit::Days, "1000000000 DAYS"},
          Case{1.25e-7, TimeUnit::Days, "0.000000125 DAYS"},
          Case{1e-300, TimeUnit::Years, "1e-300 YEARS"}})
        EXPECT_EQ(map::timeText(c.time, c.unit), c.text) << c.time;
}

// --- a consolidation file that cannot be read

// A consolidation file that does not exist, cannot be opened or breaks a
// rule is the reader's fatal diagnostic on unit 11, status 1, and no map is
// left at the output (an earlier one is removed, as after any failure). An
// output that is the consolidation file is refused and the file kept.
TEST(MapTimeFileTest, AFileThatCannotBeReadIsTheReadersDiagnosticAndLeavesNoMap) {
    ProgramRun r;
    r.write("deck.dat", readFile(kTankDeck));
    fs::create_directories(r.path("folder.dat"));
    // Layer 6 where the deck has five.
    std::string sixLayers = kTankConsolidation;
    sixLayers += "LAYER 6 FREE\n";
    r.write("six-layers.dat", sixLayers);
    std::ostringstream echo;
    const std::unique_ptr<settle::Run> deck = readDeck(r.path("deck.dat"), echo);
    for (const std::string file : {"missing.dat", "folder.dat", "six-layers.dat"}) {
        std::string diagnostic;
        try {
            std::vector<std::string> warnings;
            readConsolidationFile(r.path(file), *deck, warnings);
        } catch (const Error& e) {
            // Named as the map's command line names it, from the run's folder.
            diagnostic = erased(e.diagnostic(), r.dir().string() + "/");
        }
        ASSERT_NE(diagnostic.find("unit 11"), std::string::npos) << file << ": " << diagnostic;
        r.write("map.svg", "<svg>an earlier map</svg>\n");
        EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 --consolidation " + file + " --time 2"), 1)
            << file;
        EXPECT_EQ(r.read("map-console.txt"), diagnostic + "\r\n") << file;
        EXPECT_FALSE(r.exists("map.svg")) << file;
    }
    EXPECT_FALSE(r.exists("missing.dat"));
    for (const auto& e : fs::directory_iterator(r.dir()))
        EXPECT_NE(e.path().filename().string().front(), '.') << "a temporary map is left";

    r.write("tank.con", kTankConsolidation);
    for (const std::string output : {"tank.con", "./tank.con"}) {
        EXPECT_EQ(
            runMapProgram(r, "deck.dat --grid 5 --consolidation tank.con --time 2 -o " + output),
            1);
        EXPECT_EQ(r.read("map-console.txt"), "severe (30): open failure, map file " + output +
                                                 " (the consolidation file, unit 11)\r\n");
        EXPECT_EQ(r.read("tank.con"), kTankConsolidation);
    }
}

// --- the map at a time

// Late, with no secondary compression, the excess pore pressure is gone
// everywhere and the settlement at the time is the final settlement; so it
// is at any time when no layer consolidates, which the file is warned of on
// the console. The drawing and the page are then the final ones in every
// value, but for the statement of the time and the file.
TEST(MapTimeTest, WhenAllIsConsolidatedTheMapIsTheFinalMap) {
    ProgramRun r;
    r.write("deck.dat", readFile(kTankDeck));
    r.write("tank.con", kTankConsolidation);
    std::string allFree = kTankConsolidation;
    for (std::size_t at = allFree.find("CLAY 2.0"); at != std::string::npos;
         at = allFree.find("CLAY 2.0"))
        allFree.replace(at, 8, "FREE");
    r.write("free.con", allFree);
    std::ostringstream echo;
    const std::unique_ptr<settle::Run> deck = readDeck(r.path("deck.dat"), echo);
    struct Case {
        std::string file, time, stated;
    };
    for (const Case& c :
         {Case{"tank.con", "1e6", "1000000 YEARS"}, Case{"free.con", "0.5", "0.5 YEARS"}}) {
        std::vector<std::string> warnings;
        readConsolidationFile(r.path(c.file), *deck, warnings);
        std::string warned;
        for (const std::string& w : warnings) warned += erased(w, r.dir().string() + "/") + "\r\n";
        EXPECT_EQ(warned.empty(), c.file == "tank.con") << warned;
        for (const std::string output : {"map.svg", "page.html"}) {
            SCOPED_TRACE(c.file + " " + output);
            ASSERT_EQ(
                runMapProgram(r, "deck.dat --grid 41 -o final-" + output, "SOURCE_DATE_EPOCH=0"), 0)
                << r.read("map-console.txt");
            ASSERT_EQ(runMapProgram(r,
                                    "deck.dat --grid 41 --consolidation " + c.file + " --time " +
                                        c.time + " -o at-" + output,
                                    "SOURCE_DATE_EPOCH=0"),
                      0)
                << r.read("map-console.txt");
            const std::string console = r.read("map-console.txt");
            EXPECT_EQ(console.substr(0, warned.size()), warned);
            EXPECT_EQ(console.find("warning", warned.size()), std::string::npos) << console;
            const std::string at = r.read("at-" + output);
            EXPECT_NE(at.find("PLAN - TOTAL SETTLEMENT AT " + c.stated + " IN MILLIMETRES (MM)"),
                      std::string::npos);
            EXPECT_NE(
                at.find(">SETTLEMENT MAP - TOTAL SETTLEMENT AT " + c.stated + " IN MILLIMETRES<"),
                std::string::npos);
            EXPECT_NE(at.find(">" + c.file + "</text>"), std::string::npos);
            EXPECT_EQ(withoutSchedulePlaces(withoutTheTime(at, c.stated, c.file)),
                      withoutSchedulePlaces(r.read("final-" + output)));
        }
    }
}

// At an intermediate time every settlement point's total on the drawing (its
// marker's data, the schedule and the page) and each layer's compression on
// the page are the engine's settlement of that point at that time, primary
// and secondary, which lies between nothing and the final settlement. The
// engine is asked for that time alone, as the map asks; given the file's
// times it takes other steps, and comes within the scheme's fineness.
TEST(MapTimeTest, AtAnIntermediateTimeThePointsAreTheEnginesSettlements) {
    ProgramRun r;
    r.write("deck.dat", readFile(kTankDeck));
    r.write("tank.con", withSecondaryCompression(kTankConsolidation));
    const TimeRun t = computeTimeRun(r, "deck.dat", "tank.con");
    ConsolidationData twoYears = t.data;
    twoYears.times[0] = 2.0;
    twoYears.timeCount = 1;
    const ConsolidationResults engine = consolidate(*t.run, twoYears);
    const ConsolidationResults fileTimes = consolidate(*t.run, t.data);
    ASSERT_EQ(fileTimes.times[1], 2.0);
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 21 --consolidation tank.con --time 2 -o page.html"),
              0)
        << r.read("map-console.txt");
    const std::string page = r.read("page.html");
    EXPECT_NE(page.find("TOTAL SETTLEMENT AT 2 YEARS"), std::string::npos);
    EXPECT_NE(page.find("SETTLEMENT POINTS AT 2 YEARS"), std::string::npos);

    std::vector<std::string> totals, exactTotals, compressions;
    int between = 0, secondary = 0;
    const Problem& problem = t.run->problem;
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const float total = engine.total[engine.at(0, p)];
        const float final = t.run->settlement.totalSettlement[p];
        if (total > 0.0f && total < final) ++between;
        EXPECT_NEAR(total, fileTimes.total[fileTimes.at(1, p)], 1e-5 * final) << "point " << p;
        totals.push_back(map::tableSettlement(total));
        exactTotals.push_back(map::exact(total));
        for (int l = 0; l < problem.control.layerCount; ++l) {
            const int k = engine.at(0, p, l);
            if (engine.secondary[k] > 0.0f) ++secondary;
            compressions.push_back(
                map::field(double(engine.primary[k]) + double(engine.secondary[k]), 8, 3));
        }
    }
    EXPECT_GE(between, 1) << "the time is not intermediate";
    EXPECT_GE(secondary, 1) << "no secondary compression at the time";
    EXPECT_EQ(classTexts(page, "schedule-total"), totals);
    EXPECT_EQ(attributeValues(page, "data-total"), exactTotals);
    EXPECT_EQ(classTexts(page, "total-settlement"), totals);  // the profiles' tables
    EXPECT_EQ(classTexts(page, "compression"), compressions);
}

// The grid's points at a time, batch by batch on several threads, are the
// engine's settlements of settlement points at the same places from layer
// 1: the deck's points of first layer 1, given in many batches and in
// another order.
TEST(MapTimeTest, GridPointsAtATimeAreTheEnginesSettlementsOfPointsThere) {
    ProgramRun r;
    r.write("deck.dat", readFile(kTankDeck));
    r.write("tank.con", withSecondaryCompression(kTankConsolidation));
    const TimeRun t = computeTimeRun(r, "deck.dat", "tank.con");
    const ConsolidationResults engine = consolidate(*t.run, t.data);
    const Problem& problem = t.run->problem;
    std::vector<PlanPosition> locations;
    std::vector<float> expected;
    for (int copy = 0; copy < 12; ++copy)
        for (int p = problem.control.pointCount - 1; p >= 0; --p) {
            if (problem.points[p].firstLayer != 1) continue;
            locations.push_back({problem.points[p].x, problem.points[p].y});
            expected.push_back(engine.total[engine.at(0, p)]);
        }
    ASSERT_GT(locations.size(), 50u);
    const ConsolidationData atHalfYear = map::atSingleTime(t.data, 0.5);
    EXPECT_EQ(map::computeSettlementsAt(problem, locations, 3, {}, {}, &atHalfYear), expected);
}

}  // namespace
}  // namespace settle
