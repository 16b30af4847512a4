// Contour levels the user chooses (--interval, --levels), the band colours
// (--colours) and the grid as a table (-o GRID.csv): the levels against
// values worked by hand, their reach into the adaptive grid, the palettes'
// luminance against the plan's inks, and the table against the full grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "MapRunner.h"
#include "map/AdaptiveGrid.h"
#include "map/BandPalette.h"
#include "map/GridFindings.h"
#include "map/LevelChoice.h"
#include "map/MapProgram.h"
#include "map/SheetLayout.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::attributeValues;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runMapProgram;

map::LevelChoice listOf(std::vector<double> levels) {
    map::LevelChoice c;
    for (double v : levels) c.levels[c.levelCount++] = v;
    return c;
}

map::LevelChoice intervalOf(double step) {
    map::LevelChoice c;
    c.interval = step;
    return c;
}

TEST(LevelChoiceTest, LevelsOverTheRangeAsWorkedByHand) {
    struct Case {
        const char* why;
        map::LevelChoice choice;
        double low, high;
        std::optional<std::vector<double>> levels;
        int decimals;
    };
    const std::vector<Case> cases = {
        {"multiples of 0.5 from below 0.2 to above 1.7", intervalOf(0.5), 0.2, 1.7,
         std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0}, 1},
        {"a range ending on a multiple ends there", intervalOf(2.5), 2.5, 10.0,
         std::vector<double>{2.5, 5.0, 7.5, 10.0}, 1},
        {"a flat range gets one band of the interval", intervalOf(2.0), 0.0, 0.0,
         std::vector<double>{0.0, 2.0}, 0},
        {"heave and settlement", intervalOf(1.0), -1.5, 0.5,
         std::vector<double>{-2.0, -1.0, 0.0, 1.0}, 0},
        {"0 to 39 thousandths: 40 levels, the most", intervalOf(0.001), 0.0, 0.039,
         std::vector<double>{}, 3},
        {"0 to 39.1 thousandths: 41 levels, refused", intervalOf(0.001), 0.0, 0.0391, std::nullopt,
         0},
        {"a list inside the range gets the range's ends", listOf({10, 20, 30}), 0.0, 50.0,
         std::vector<double>{0.0, 10.0, 20.0, 30.0, 50.0}, 0},
        {"a list around the range is the list", listOf({10, 20, 30}), 12.0, 25.0,
         std::vector<double>{10.0, 20.0, 30.0}, 0},
        {"the ends rounded outwards to the list's decimals", listOf({2.5}), 0.34, 4.01,
         std::vector<double>{0.3, 2.5, 4.1}, 1},
        {"heave below the list rounds down", listOf({-1, 0, 1}), -2.25, 3.0,
         std::vector<double>{-3.0, -1.0, 0.0, 1.0, 3.0}, 0},
        {"one level and every settlement at it", listOf({5}), 5.0, 5.0,
         std::vector<double>{5.0, 6.0}, 0},
    };
    for (const Case& c : cases) {
        const std::optional<map::ContourLevels> got = map::chosenLevels(c.choice, c.low, c.high);
        ASSERT_EQ(got.has_value(), c.levels.has_value()) << c.why;
        if (!got) {
            EXPECT_THROW(map::drawnLevels(c.choice, c.low, c.high), map::TooManyLevels) << c.why;
            continue;
        }
        EXPECT_EQ(got->decimals, c.decimals) << c.why;
        if (c.levels->empty()) {
            ASSERT_EQ(got->levels.size(), 40u) << c.why;
            EXPECT_NEAR(got->levels.back(), 0.039, 1e-12) << c.why;
            continue;
        }
        ASSERT_EQ(got->levels.size(), c.levels->size()) << c.why;
        for (std::size_t k = 0; k < got->levels.size(); ++k)
            EXPECT_NEAR(got->levels[k], (*c.levels)[k], 1e-12) << c.why << " level " << k;
    }
    // Without a choice, the map's own round levels.
    EXPECT_EQ(map::chosenLevels({}, 0.2, 7.9)->levels, map::settlementLevels(0.2, 7.9).levels);
}

TEST(LevelChoiceTest, CommandLinesTakenAndRefused) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;  // a part of the mistake; empty: taken
    };
    const std::vector<Case> cases = {
        {{"d.dat", "--interval", "2.5"}, ""},
        {{"d.dat", "--levels", "-1,0,2.5"}, ""},
        {{"d.dat", "--levels", "7"}, ""},
        {{"d.dat", "--colours", "grey"}, ""},
        {{"d.dat", "--interval", "0"}, "--interval needs a settlement from 0.01"},
        {{"d.dat", "--interval", "0.009"}, "--interval needs"},
        {{"d.dat", "--interval", "inf"}, "--interval needs"},
        {{"d.dat", "--interval", "2mm"}, "--interval needs"},
        {{"d.dat", "--levels", "3,2"}, "increasing levels, not '2' after '3'"},
        {{"d.dat", "--levels", "1,1"}, "increasing levels"},
        {{"d.dat", "--levels", "1,,2"}, "not ''"},
        {{"d.dat", "--levels", "1,"}, "not ''"},
        {{"d.dat", "--levels", "2e6"}, "--levels needs settlements from -1e+06 to 1e+06"},
        {{"d.dat", "--interval", "1", "--levels", "1"}, "give one"},
        {{"d.dat", "--colours", "red"}, "--colours needs default, safe or grey"},
        {{"d.dat", "--colours"}, "--colours needs a value"},
    };
    for (const Case& c : cases) {
        const map::ParsedArguments p = map::parseMapArguments(c.args);
        if (c.error.empty())
            EXPECT_EQ(p.error, "") << c.args[1];
        else
            EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
    }
    std::vector<std::string> many;
    for (int k = 1; k <= 41; ++k) many.push_back(std::to_string(k));
    auto joined = [](const std::vector<std::string>& items, std::size_t count) {
        std::string text;
        for (std::size_t k = 0; k < count; ++k) text += (k ? "," : "") + items[k];
        return text;
    };
    const std::string forty = joined(many, 40), fortyOne = joined(many, 41);
    const std::vector<std::string_view> ok = {"d.dat", "--levels", forty};
    EXPECT_EQ(map::parseMapArguments(ok).options.levels.levelCount, 40);
    const std::vector<std::string_view> bad = {"d.dat", "--levels", fortyOne};
    EXPECT_NE(map::parseMapArguments(bad).error.find("at most 40"), std::string::npos);
}

// The round levels with the plan's last digit of a settlement as the finest
// step: its multiples, passing over 2.5 times its power of ten (0.25 with
// 0.1, 0.025 with 0.01) for 5; without it, as before.
TEST(LevelChoiceTest, RoundLevelsAreMultiplesOfThePrintedDigit) {
    struct Case {
        double low, high, printed;
        std::vector<double> levels;
        int decimals;
    };
    const std::vector<Case> cases = {
        {0.0, 0.04, 0.1, {0.0, 0.1}, 1},  // a step of 0.005 without the digit
        {0.0, 2.3, 0.1, {0.0, 0.5, 1.0, 1.5, 2.0, 2.5}, 1},
        {0.0, 23.0, 0.1, {0.0, 2.5, 5.0, 7.5, 10.0, 12.5, 15.0, 17.5, 20.0, 22.5, 25.0}, 1},
        {0.0, 0.23, 0.01, {0.0, 0.05, 0.1, 0.15, 0.2, 0.25}, 2},
        {0.0, 2.3, 0.01, {0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5}, 2},
        {0.0, 0.23, 0.0, {0.0, 0.025, 0.05, 0.075, 0.1, 0.125, 0.15, 0.175, 0.2, 0.225, 0.25}, 3},
    };
    for (const Case& c : cases) {
        map::LevelChoice round;
        round.printedStep = c.printed;
        const std::optional<map::ContourLevels> got = map::chosenLevels(round, c.low, c.high);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->decimals, c.decimals) << c.high << " by " << c.printed;
        ASSERT_EQ(got->levels.size(), c.levels.size()) << c.high << " by " << c.printed;
        for (std::size_t k = 0; k < c.levels.size(); ++k)
            EXPECT_NEAR(got->levels[k], c.levels[k], 1e-12) << c.high << " by " << c.printed;
    }
}

// An interval or a level the plan cannot print (no multiple of its last
// digit) is named; one it prints passes.
TEST(LevelChoiceTest, LevelsFinerThanThePlanPrintsAreNamed) {
    struct Case {
        map::LevelChoice choice;
        double printed;
        const char* unit;
        std::string mistake;
    };
    const std::vector<Case> cases = {
        {intervalOf(0.25), 0.1, "MM",
         "--interval 0.25 prints finer than the plan's settlements, which are to 0.1 MM: give a "
         "multiple of 0.1"},
        {intervalOf(0.25), 0.01, "IN.", ""},
        {intervalOf(0.5), 0.1, "MM", ""},
        {intervalOf(0.005), 0.01, "IN.",
         "--interval 0.005 prints finer than the plan's settlements, which are to 0.01 IN.: give "
         "a multiple of 0.01"},
        {listOf({37.5, 100, 250}), 0.1, "MM", ""},
        {listOf({-1, 0.05, 2}), 0.1, "MM",
         "--levels 0.05 prints finer than the plan's settlements, which are to 0.1 MM: give a "
         "multiple of 0.1"},
        {{}, 0.1, "MM", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map::levelsFinerThanPrinted(c.choice, c.printed, c.unit), c.mistake) << c.mistake;
}

// The relative luminance of WCAG 2 at known colours, then every band colour
// of the safe and grey palettes: lighter for less settlement all the way,
// and standing apart from every ink of the plan's lines and marks.
TEST(BandPaletteTest, SafeAndGreyBandsKeepTheLinesVisible) {
    EXPECT_DOUBLE_EQ(map::relativeLuminance({255, 255, 255}), 1.0);
    EXPECT_DOUBLE_EQ(map::relativeLuminance({0, 0, 0}), 0.0);
    // 128/255 linearised: ((0.50196 + 0.055) / 1.055)^2.4 = 0.21586.
    EXPECT_NEAR(map::relativeLuminance({128, 128, 128}), 0.21586, 1e-5);
    // The default ramp is ColorBrewer's YlOrRd from end to end.
    EXPECT_EQ(map::colourText(map::paletteColour(map::Palette::Default, 0.0)), "#ffffcc");
    EXPECT_EQ(map::colourText(map::paletteColour(map::Palette::Default, 1.0)), "#800026");

    const std::vector<std::string> inks = {map::kInk,     map::kAreaInk,    map::kSpanInk,
                                           map::kPairInk, map::kContourInk, "#000000"};
    for (const map::Palette palette : {map::Palette::Safe, map::Palette::Grey}) {
        double previous = 2.0;
        for (int s = 0; s <= 200; ++s) {
            const map::Rgb band = map::paletteColour(palette, s / 200.0);
            const double l = map::relativeLuminance(band);
            EXPECT_LT(l, previous) << "step " << s;
            previous = l;
            for (const std::string& ink : inks)
                EXPECT_GE(std::abs(l - map::relativeLuminance(map::colourOfText(ink))),
                          map::kLineBandLuminance)
                    << ink << " at step " << s;
            if (palette == map::Palette::Grey) {
                EXPECT_EQ(band.r, band.g);
                EXPECT_EQ(band.g, band.b);
            }
        }
    }
}

const fs::path kTank = fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat";

// A level the round levels never hold must still be followed by the adaptive
// grid: every point in the band of the full grid under the chosen levels.
TEST(LevelChoiceTest, ChosenLevelsReachTheAdaptiveGrid) {
    const auto problem = testing::readMapProblem(readFile(kTank));
    const PlanBox loaded = map::planExtent(*problem);
    const PlanBox extent = map::withMargin(loaded, map::defaultMargin(*problem, loaded));
    const int n = 61;
    const map::SettlementGrid full = map::computeSettlementGrid(*problem, extent, n, 0);
    for (const map::LevelChoice& choice : {listOf({37.3, 211.7, 333.3}), intervalOf(17.0)}) {
        const map::SettlementGrid fine = map::computeAdaptiveSettlementGrid(
            *problem, extent, n, map::defaultSpan(loaded), 0, {}, nullptr, choice);
        EXPECT_LT(fine.computedPoints, n * n);
        const auto [low, high] = std::minmax_element(full.total.begin(), full.total.end());
        const std::vector<double> levels = map::drawnLevels(choice, *low, *high).levels;
        int blended = 0;
        for (std::size_t k = 0; k < full.total.size(); ++k) {
            blended += fine.blended[k];
            if (!fine.blended[k]) {
                EXPECT_EQ(fine.total[k], full.total[k]) << k;
            }
            EXPECT_EQ(map::levelsAtOrBelow(levels, map::drawnSettlement(fine.total[k])),
                      map::levelsAtOrBelow(levels, map::drawnSettlement(full.total[k])))
                << "point " << k;
        }
        EXPECT_EQ(blended, n * n - fine.computedPoints);
    }
}

// The lines of the CSV table, without their CR LF ends (each checked).
std::vector<std::string> csvLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos);
        if (end == std::string::npos) break;
        EXPECT_EQ(text.substr(at, end - at).find('\n'), std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(MapLevelsProgramTest, ChosenLevelsAndColoursReachTheDrawing) {
    ProgramRun r;
    r.write("deck.dat", readFile(kTank));
    const std::string date = "SOURCE_DATE_EPOCH=0";
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 21 -o plain.svg", date), 0);
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 21 --colours default -o same.svg", date), 0);
    EXPECT_EQ(r.read("plain.svg"), r.read("same.svg"));

    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 21 --levels 37.5,100,250 -o l.svg", date), 0);
    const std::string svg = r.read("l.svg");
    const std::vector<std::string> lows = attributeValues(svg, "data-low");
    const std::vector<std::string> lines = attributeValues(svg, "data-level");
    for (const std::string level : {"37.5", "100.0", "250.0"}) {
        EXPECT_NE(std::find(lows.begin(), lows.end(), level), lows.end()) << level;
        EXPECT_NE(std::find(lines.begin(), lines.end(), level), lines.end()) << level;
    }
    // Every contour line at a chosen level or an edge beyond them.
    for (const std::string& level : lines) {
        const double v = std::stod(level);
        EXPECT_TRUE(v < 37.5 || v > 250.0 || level == "37.5" || level == "100.0" ||
                    level == "250.0")
            << level;
    }

    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 21 --colours grey -o g.svg", date), 0);
    int bands = 0;
    const std::string g = r.read("g.svg");
    for (std::size_t at = g.find("class=\"band\" fill=\"#"); at != std::string::npos;
         at = g.find("class=\"band\" fill=\"#", at + 1), ++bands) {
        const std::string hex = g.substr(at + 20, 6);
        EXPECT_TRUE(hex.substr(0, 2) == hex.substr(2, 2) && hex.substr(2, 2) == hex.substr(4, 2))
            << hex;
    }
    EXPECT_GT(bands, 2);
}

TEST(MapLevelsProgramTest, RefusalsTouchNoFile) {
    ProgramRun r;
    r.write("deck.dat", readFile(kTank));
    const std::vector<std::string> refused = {
        "--interval 0",    "--levels 5,4",      "--levels ''",
        "--colours pink",  "--interval 0.001",  "--interval 5 --full-grid",  // tank: over 400 mm
        "--interval 0.25", "--levels 10,12.25",  // finer than the plan's 0.1 MM
    };
    for (const std::string output : {"map.svg", "grid.csv"}) {
        r.write(output, "earlier\n");
        for (const std::string& args : refused) {
            EXPECT_EQ(runMapProgram(r, "deck.dat --grid 11 " + args + " -o " + output), 2) << args;
            const std::string console = r.read("map-console.txt");
            EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
            EXPECT_NE(console.find("; try --help\n"), std::string::npos) << console;
            EXPECT_EQ(r.read(output), "earlier\n") << args;
        }
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(r.dir()))
        if (e.path().filename().string().front() == '.') left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty());
}

// A circle 30 across loaded with q on one layer 20 thick with one F-P slope
// (mv 0.0002 per pressure unit): at most 20 * 1000 * 0.0002 q MM below its
// centre in S.I. units (0.4 MM at 0.1 KPA), 20 * 12 * 0.0002 q IN. in U.S.
// units (0.048 IN. at 1 KSF).
std::string circleDeck(int unitSystem, const std::string& q) {
    return "A CIRCLE ON ONE LAYER\nONE F-P SLOPE\n" + std::to_string(unitSystem) +
           "\n1 1 1 1\n1 20.0 " + (unitSystem == 2 ? "18.0" : "120.0") +
           " 1 1.0\n1 1\nLINEAR\n-0.02\n1 0.0 0.0 1\nC1\n"
           "2 0.0 0.0 30.0 30.0 0.0 " +
           q + " 0.0\n0\n1\n";
}

// The contour levels of a map of small settlements (below 0.4 MM, below
// 0.048 IN., where the round levels alone would step by 0.05 and 0.005) are
// multiples of the plan's last digit and print no digit beyond it: the
// bands, the lines and their labels. An interval of 0.25 is taken in inches
// and refused in millimetres.
TEST(MapLevelsProgramTest, ContourLabelsPrintNoFinerThanThePlan) {
    struct Case {
        int unitSystem;
        const char* q;
        double printed;
        int decimals;
    };
    for (const Case& c : {Case{2, "0.1", 0.1, 1}, Case{1, "1.0", 0.01, 2}}) {
        SCOPED_TRACE(c.unitSystem);
        ProgramRun r;
        r.write("deck.dat", circleDeck(c.unitSystem, c.q));
        ASSERT_EQ(runMapProgram(r, "deck.dat --grid 21 -o map.svg"), 0)
            << r.read("map-console.txt");
        const std::string svg = r.read("map.svg");
        std::vector<std::string> printed = attributeValues(svg, "data-level");
        EXPECT_GE(printed.size(), 2u);
        for (const char* name : {"data-low", "data-high"})
            for (const std::string& v : attributeValues(svg, name)) printed.push_back(v);
        const std::vector<std::string> labels = settle::testing::classTexts(svg, "contour-label");
        EXPECT_FALSE(labels.empty());
        printed.insert(printed.end(), labels.begin(), labels.end());
        for (const std::string& v : printed) {
            const std::size_t point = v.find('.');
            EXPECT_EQ(point == std::string::npos ? 0u : v.size() - point - 1,
                      static_cast<std::size_t>(c.decimals))
                << v;
            const double multiple = std::stod(v) / c.printed;
            EXPECT_NEAR(multiple, std::round(multiple), 1e-9) << v;
        }
        const int status = runMapProgram(r, "deck.dat --grid 11 --interval 0.25 -o quarter.svg");
        if (c.unitSystem == 1) {
            EXPECT_EQ(status, 0) << r.read("map-console.txt");
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(r.read("map-console.txt"),
                      "settlement-map: --interval 0.25 prints finer than the plan's settlements, "
                      "which are to 0.1 MM: give a multiple of 0.1; try --help\n");
            EXPECT_FALSE(r.exists("quarter.svg"));
        }
    }
}

TEST(MapLevelsProgramTest, GridTableHoldsEveryPointAsComputedOrBlended) {
    ProgramRun r;
    r.write("deck.dat", readFile(kTank));
    const int n = 61;
    // The margin at its most, half the depth of the tank's profile, so that
    // the grid's extent is known here.
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 61 --margin 12.5 --full-grid -o full.csv"), 0);
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 61 --margin 12.5 -o fine.CSV"), 0);
    EXPECT_FALSE(r.exists("map.svg"));
    const std::vector<std::string> full = csvLines(r.read("full.csv"));
    const std::vector<std::string> fine = csvLines(r.read("fine.CSV"));
    ASSERT_EQ(full.size(), static_cast<std::size_t>(n * n + 1));
    ASSERT_EQ(fine.size(), full.size());
    EXPECT_EQ(full[0], "x (M),y (M),settlement (MM),point");
    EXPECT_EQ(fine[0], full[0]);

    const auto problem = testing::readMapProblem(readFile(kTank));
    const PlanBox loaded = map::planExtent(*problem);
    const PlanBox extent = map::withMargin(loaded, map::defaultMargin(*problem, loaded));
    int blended = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::size_t row = static_cast<std::size_t>(j * n + i + 1);
            std::istringstream a(full[row]), b(fine[row]);
            std::string ax, ay, av, ak, bx, by, bv, bk;
            std::getline(a, ax, ','), std::getline(a, ay, ','), std::getline(a, av, ',');
            std::getline(a, ak);
            std::getline(b, bx, ','), std::getline(b, by, ','), std::getline(b, bv, ',');
            std::getline(b, bk);
            // Row by row from the lowest y, along x, on the extent's grid.
            EXPECT_DOUBLE_EQ(std::stod(ax), map::gridCoordinate(extent.xMin, extent.xMax, i, n));
            EXPECT_DOUBLE_EQ(std::stod(ay), map::gridCoordinate(extent.yMin, extent.yMax, j, n));
            EXPECT_EQ(bx, ax);
            EXPECT_EQ(by, ay);
            EXPECT_EQ(ak, "computed");
            ASSERT_TRUE(bk == "computed" || bk == "blended") << bk;
            // A computed point reads back to the full grid's value itself.
            if (bk == "computed") {
                EXPECT_EQ(std::stof(bv), std::stof(av)) << fine[row];
            } else {
                ++blended;
            }
        }
    EXPECT_GT(blended, 0);
    EXPECT_LT(blended, n * n);

    // Like the map: a failed run leaves no earlier table.
    r.write("bad.dat", "not a deck\n");
    EXPECT_EQ(runMapProgram(r, "bad.dat -o full.csv"), 1);
    EXPECT_FALSE(r.exists("full.csv"));
}

}  // namespace
}  // namespace settle
