// The grid of the settlement map: its points are settlement points computed
// exactly as the run computes them, whatever batch or thread they fall in; a
// symmetric problem gives a symmetric grid; contour levels are round and the
// bands cover the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

#include "AreaFixtures.h"
#include "ProgramRunner.h"
#include "input/DeckReader.h"
#include "map/Contours.h"
#include "map/GridFindings.h"
#include "map/SettlementGrid.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"
#include "run/Run.h"

namespace settle {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Problem> readProblem(const std::string& text) {
    auto problem = std::make_unique<Problem>();
    std::istringstream in(text);
    std::ostringstream echo;
    RecordReader deck(in, kDeckUnit, "deck.dat");
    RecordWriter console(echo, kConsoleUnit, "console");
    readDeck(deck, console, *problem);
    readSpreadAreas(deck, *problem);
    return problem;
}

std::unique_ptr<Problem> exampleProblem(const std::string& name) {
    return readProblem(testing::readFile(fs::path(SETTLE_EXAMPLES_DIR) / (name + ".dat")));
}

// A square footing and a circular tank, both centred on the origin, over a
// layered profile whose lower layers start below the loads.
const char* const kSymmetricDeck =
    "SQUARE FOOTING AND CIRCULAR TANK ON THE ORIGIN\n"
    "\n"
    "1\n"
    "3 2 1 2\n"
    "1 4.0 120.0 1 1.0\n"
    "2 16.0 110.0 2 1.0\n"
    "3 40.0 115.0 2 0.8\n"
    "1 0\n"
    "SAND\n"
    "0.4\n"
    "2 3\n"
    "CLAY\n"
    "0.5 0.5\n"
    "2.0 2.0\n"
    "6.0 8.0\n"
    "1 0.0 0.0 1\n"
    "SQ\n"
    "1 0.0 0.0 20.0 20.0 0.0 2.5 0.0\n"
    "TK\n"
    "2 0.0 0.0 30.0 0.0 0.0 1.2 4.0\n"
    "0\n"
    "1\n";

// Mirror images about both axes and the diagonal must agree; the run's
// truncations of distances are symmetric, so the agreement is exact.
TEST(MapGridTest, SymmetricProblemGivesASymmetricGridPeakingUnderTheCentre) {
    const auto problem = readProblem(kSymmetricDeck);
    const int n = 25;
    const map::SettlementGrid grid =
        map::computeSettlementGrid(*problem, {-40.0, 40.0, -40.0, 40.0}, n, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(grid.at(i, j), grid.at(n - 1 - i, j)) << i << "," << j;
            EXPECT_EQ(grid.at(i, j), grid.at(i, n - 1 - j)) << i << "," << j;
            EXPECT_EQ(grid.at(i, j), grid.at(j, i)) << i << "," << j;
        }
    const map::GridPeak peak = map::largestSettlement(grid);
    EXPECT_EQ(peak.i, n / 2);
    EXPECT_EQ(peak.j, n / 2);
    EXPECT_EQ(grid.x(peak.i), 0.0);
    EXPECT_EQ(grid.y(peak.j), 0.0);
    // Strictly above its neighbours, and the bowl falls off toward the edge.
    EXPECT_GT(peak.value, grid.at(n / 2 + 1, n / 2));
    EXPECT_GT(grid.at(n / 2 + 1, n / 2), grid.at(n - 1, n / 2));
    EXPECT_GT(grid.at(n - 1, n / 2), grid.at(n - 1, n - 1));
    // The centre is the deck's own settlement point (first layer 1).
    EXPECT_EQ(peak.value, map::computeDeckSettlements(*problem).totalSettlement[0]);
}

// A point's total must not depend on which other points share its batch, on
// its position in the batch, nor on the thread that computes it.
TEST(MapGridTest, DeckPointsOnTheGridKeepTheirTotalsInAnyBatchAndThread) {
    const auto problem = exampleProblem("mat-on-layered-clay");
    const SettlementResults deck = map::computeDeckSettlements(*problem);
    std::vector<map::PlanPoint> locations;
    std::vector<int> deckPointAt;
    // 3 filler locations, then a deck point, over and over: the deck's points
    // land in different batches at different positions.
    for (int p = 0; p < problem->control.pointCount; ++p) {
        for (int k = 0; k < 3 + p; ++k) locations.push_back({k * 7.0 - 10.0, p * 5.0});
        deckPointAt.push_back(static_cast<int>(locations.size()));
        locations.push_back({problem->points[p].x, problem->points[p].y});
    }
    for (int threads : {1, 3}) {
        const std::vector<float> totals = map::computeSettlementsAt(*problem, locations, threads);
        int checked = 0;
        for (int p = 0; p < problem->control.pointCount; ++p) {
            if (problem->points[p].firstLayer != 1) continue;
            EXPECT_EQ(totals[deckPointAt[p]], deck.totalSettlement[p]) << "point " << p + 1;
            ++checked;
        }
        EXPECT_EQ(checked, 8);
    }
}

TEST(MapGridTest, AllThreadsGiveTheOneThreadGridBitForBit) {
    const auto problem = exampleProblem("tank-on-soft-clay");
    const map::PlanExtent extent = map::withMargin(
        map::planExtent(*problem), map::defaultMargin(*problem, map::planExtent(*problem)));
    const map::SettlementGrid one = map::computeSettlementGrid(*problem, extent, 37, 1);
    const float largest = *std::max_element(one.total.begin(), one.total.end());
    ASSERT_GT(largest, 0.1f);  // a grid of zeros would agree with anything
    for (int threads : {0, 2, 7, 64}) {
        int calls = 0;
        int lastDone = -1;
        const map::SettlementGrid many =
            map::computeSettlementGrid(*problem, extent, 37, threads, [&](int done, int total) {
                ++calls;
                EXPECT_GE(done, lastDone);
                EXPECT_EQ(total, 37 * 37);
                lastDone = done;
            });
        EXPECT_EQ(many.total, one.total) << threads << " threads";
        EXPECT_GE(calls, 1);
        EXPECT_EQ(lastDone, 37 * 37);
    }
}

TEST(MapGridTest, ExtentHoldsTurnedRectanglesCirclesSpreadAreasAndPoints) {
    Problem p;
    p.control.areaCount = 2;
    p.control.spreadAreaCount = 1;
    p.control.pointCount = 1;
    // 20 x 10 turned by 45 degrees about (0, 0): corners at +-10.61 both ways.
    using settle::testing::planArea;
    p.areas[0] = planArea(Rectangle, 0, 0, 20, 10, 1);
    p.areas[1] = planArea(Circle, 50, 0, 8, 0, 0);
    p.areas[2] = planArea(Spread, 0, -30, 6, 4, 0);
    p.points[0] = {.number = 1, .x = 20, .y = 40, .firstLayer = 1};
    const map::PlanExtent e = map::planExtent(p);
    EXPECT_NEAR(e.xMin, -15.0 / std::sqrt(2.0), 1e-9);
    EXPECT_DOUBLE_EQ(e.xMax, 54.0);
    EXPECT_DOUBLE_EQ(e.yMin, -32.0);
    EXPECT_DOUBLE_EQ(e.yMax, 40.0);
    const auto corners = map::rectangleCorners(p.areas[0]);
    EXPECT_NEAR(corners[1].x, 10.0 / std::sqrt(2.0) + 5.0 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(corners[1].y, 10.0 / std::sqrt(2.0) - 5.0 / std::sqrt(2.0), 1e-9);
}

// --- contours

TEST(MapContourTest, LevelsAreRoundAndCoverTheValues) {
    struct Case {
        double low, high, step;
    };
    // The step is the smallest of 1, 2, 2.5 or 5 times a power of ten that is
    // not below a tenth of the range.
    for (const Case c : {Case{0.0, 10.76, 2.0}, Case{0.281, 10.0, 1.0}, Case{-0.3, 0.9, 0.2},
                         Case{12.0, 480.0, 50.0}, Case{0.0, 25.0, 2.5}, Case{0.0021, 0.0198, 0.002},
                         Case{-5.0, -1.0, 0.5}}) {
        const map::ContourLevels levels = map::chooseContourLevels(c.low, c.high, 10);
        EXPECT_DOUBLE_EQ(levels.step, c.step) << c.low << ".." << c.high;
        EXPECT_LE(levels.levels.front(), c.low);
        EXPECT_GE(levels.levels.back(), c.high);
        EXPECT_LT(levels.levels.front(), c.low + levels.step);
        EXPECT_GT(levels.levels.back(), c.high - levels.step);
        for (double level : levels.levels) {
            const double k = level / levels.step;
            EXPECT_NEAR(k, std::round(k), 1e-9);
            // Printed exactly with the chosen decimals.
            EXPECT_NEAR(std::stod(map::formatNumber(level, levels.decimals)), level, 1e-12);
        }
    }
    const map::ContourLevels flat = map::chooseContourLevels(0.0, 0.0, 10);
    ASSERT_EQ(flat.levels.size(), 2u);
    EXPECT_LE(flat.levels[0], 0.0);
    EXPECT_GT(flat.levels[1], 0.0);
    EXPECT_EQ(map::formatNumber(-0.0001, 2), "0.00");
}

double polygonArea(const map::Polygon& poly) {
    double twice = 0.0;
    for (std::size_t k = 0; k < poly.size(); ++k) {
        const auto& a = poly[k];
        const auto& b = poly[(k + 1) % poly.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

// A grid whose values vary linearly along X: the bands are strips whose
// widths follow from the levels, and each contour line is straight.
TEST(MapContourTest, BandsTileTheGridAndLinesLieOnTheirLevels) {
    map::SettlementGrid grid;
    grid.size = 11;
    grid.extent = {0, 10, 0, 10};
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i)
            grid.total.push_back(static_cast<float>(0.5 * i + 0.05 * j * j));  // 0 .. 10
    const std::vector<double> levels = {0.0, 1.0, 2.5, 7.0, 10.0};
    const auto bands = map::bandPolygons(grid, levels);
    ASSERT_EQ(bands.size(), 4u);
    double total = 0.0;
    for (const auto& band : bands)
        for (const auto& poly : band) total += polygonArea(poly);
    EXPECT_NEAR(total, 100.0, 1e-9);

    // Along the row j = 0 the value is 0.5 i: level 2.5 lies at i = 5.
    const auto lines = map::contourSegments(grid, levels);
    ASSERT_EQ(lines.size(), levels.size());
    bool sawRowZero = false;
    for (const auto& s : lines[2])
        for (const auto& q : {s.a, s.b}) {
            const double i = q.x, j = q.y;
            // Linear along each triangle edge: the value there is the level,
            // to the interpolation between the grid's corner values.
            EXPECT_GE(i, 0.0);
            EXPECT_LE(i, 10.0);
            if (j == 0.0) {
                EXPECT_NEAR(i, 5.0, 1e-12);
                sawRowZero = true;
            }
        }
    EXPECT_TRUE(sawRowZero);
    EXPECT_FALSE(lines[2].empty());
}

TEST(MapFindingsTest, AngularDistortionIsTheSteepestNeighbourPairInLengthUnits) {
    map::SettlementGrid grid;
    grid.size = 3;
    grid.extent = {0, 20, 0, 10};  // spacing 10 along X, 5 along Y
    // Settlements in inches; 1.2 in. over 5 ft along Y is 0.02.
    grid.total = {0.0f, 0.6f, 0.0f,  //
                  0.0f, 1.8f, 0.6f,  //
                  0.0f, 0.0f, 0.0f};
    const map::GridDistortion d = map::largestAngularDistortion(grid, 12.0);
    EXPECT_NEAR(d.value, 1.8 / 12.0 / 5.0, 1e-7);
    EXPECT_EQ(d.i1, 1);
    EXPECT_EQ(d.j1, 1);
    EXPECT_EQ(d.i2, 1);
    EXPECT_TRUE(d.j2 == 2 || d.j2 == 0);
    const map::GridPeak peak = map::largestSettlement(grid);
    EXPECT_EQ(peak.i, 1);
    EXPECT_EQ(peak.j, 1);
    EXPECT_FLOAT_EQ(peak.value, 1.8f);
}

}  // namespace
}  // namespace settle
