// The grid of the settlement map: its points are settlement points computed
// exactly as the run computes them, whatever batch or thread they fall in; a
// symmetric problem gives a symmetric grid; contour levels are round and the
// bands cover the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "AreaFixtures.h"
#include "MapRunner.h"
#include "ProgramRunner.h"
#include "input/DeckReader.h"
#include "map/Contours.h"
#include "map/GridFindings.h"
#include "map/SettlementGrid.h"
#include "map/SheetText.h"
#include "model/Units.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"
#include "run/Run.h"

namespace settle {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Problem> readProblem(const std::string& text) {
    return testing::readMapProblem(text);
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
    EXPECT_EQ(peak.value, map::computeDeckRun(*problem)->settlement.totalSettlement[0]);
}

// A point's total must not depend on which other points share its batch, on
// its position in the batch, nor on the thread that computes it.
TEST(MapGridTest, DeckPointsOnTheGridKeepTheirTotalsInAnyBatchAndThread) {
    const auto problem = exampleProblem("mat-on-layered-clay");
    const SettlementResults deck = map::computeDeckRun(*problem)->settlement;
    std::vector<PlanPosition> locations;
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
    const PlanBox extent = map::withMargin(map::planExtent(*problem),
                                           map::defaultMargin(*problem, map::planExtent(*problem)));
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
    const PlanBox e = map::planExtent(p);
    EXPECT_NEAR(e.xMin, -15.0 / std::sqrt(2.0), 1e-9);
    EXPECT_DOUBLE_EQ(e.xMax, 54.0);
    EXPECT_DOUBLE_EQ(e.yMin, -32.0);
    EXPECT_DOUBLE_EQ(e.yMax, 40.0);
    const auto corners = planOutline(p.areas[0]).corners;
    EXPECT_NEAR(corners[1].x, 10.0 / std::sqrt(2.0) + 5.0 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(corners[1].y, 10.0 / std::sqrt(2.0) - 5.0 / std::sqrt(2.0), 1e-9);
}

// --- the default margin

// A 2 x 2 ft footing on the origin loaded by `loading` ksf, no settlement
// points, over `profile` (its layer records, then its compressibilities) as
// `counts` gives them.
std::string footingDeck(const std::string& counts, const std::string& profile,
                        const std::string& loading) {
    return "FOOTING FOR THE MAP'S MARGIN\n\n1\n" + counts + "\n" + profile +
           "F1\n1 0.0 0.0 2.0 2.0 0.0 " + loading + " 0.0\n0\n1\n";
}

// Clay all the way down to 200 ft: the bowl of a small footing fades within a
// few footing widths, far short of half the depth (100 ft).
const std::string kDeepClay = footingDeck("4 1 0 1",
                                          "1 10.0 110.0 1 1.0\n"
                                          "2 40.0 110.0 1 1.0\n"
                                          "3 100.0 115.0 1 1.0\n"
                                          "4 200.0 120.0 1 1.0\n"
                                          "1 0\nCLAY\n5.0\n",
                                          "4.0");
// Only a clay layer from 50 to 60 ft compresses: its stress from the footing
// spreads over a width like its depth, so the settlement at half the depth
// (30 ft) out is still near half the settlement under the footing (by
// Boussinesq's point load at 55 ft, (1 + (31 / 55)^2)^-2.5 = 0.50).
const std::string kDeepSeam = footingDeck("2 2 0 1",
                                          "1 50.0 120.0 1 1.0\n"
                                          "2 60.0 110.0 2 1.0\n"
                                          "1 0\nSAND\n0.0\n2 0\nCLAY\n10.0\n",
                                          "4.0");

// The margin's border places, 32 a side, corner to corner.
std::vector<float> borderSettlements(const Problem& problem, double margin) {
    const PlanBox b = map::withMargin(map::planExtent(problem), margin);
    std::vector<PlanPosition> places;
    for (int k = 0; k < 32; ++k) {
        const double tx = b.xMin + (b.xMax - b.xMin) * k / 31.0;
        const double ty = b.yMin + (b.yMax - b.yMin) * k / 31.0;
        places.insert(places.end(), {{tx, b.yMin}, {tx, b.yMax}, {b.xMin, ty}, {b.xMax, ty}});
    }
    return map::computeSettlementsAt(problem, places, 0);
}

float largestMagnitude(const std::vector<float>& values) {
    float m = 0.0f;
    for (float v : values) m = std::max(m, std::abs(v));
    return m;
}

TEST(MapMarginTest, AFastFadingBowlGetsTheLeastRungAtWhichItsBorderIsATwentieth) {
    const auto problem = readProblem(kDeepClay);
    const PlanBox loaded = map::planExtent(*problem);
    ASSERT_DOUBLE_EQ(map::defaultMargin(*problem, loaded), 100.0);
    const double margin = map::fadedMargin(*problem, loaded, {}, 3);
    EXPECT_LT(margin, 100.0);
    // A rung: a quarter of the 2 ft side (0.5) times 1.25 to a whole power.
    const double rungs = std::log(margin / 0.5) / std::log(1.25);
    ASSERT_NEAR(rungs, std::round(rungs), 1e-9);
    const float centre =
        map::computeSettlementsAt(*problem, std::vector<PlanPosition>{{0, 0}}, 1)[0];
    ASSERT_GT(centre, 0.1f);
    EXPECT_LE(largestMagnitude(borderSettlements(*problem, margin)), centre / 20.0);
    // The rung below does not fade enough; the bowl is wider than the first.
    ASSERT_GE(std::round(rungs), 1.0);
    EXPECT_GT(largestMagnitude(borderSettlements(*problem, margin / 1.25)), centre / 20.0);
}

TEST(MapMarginTest, ASlowBowlKeepsHalfTheDepthAndNothingSettlingTheFirstRung) {
    struct Case {
        std::string deck;
        double margin;
    };
    const Case cases[] = {
        {kDeepSeam, 30.0},  // half of 60 ft
        {footingDeck("4 1 0 1",
                     "1 10.0 110.0 1 1.0\n2 40.0 110.0 1 1.0\n3 100.0 115.0 1 1.0\n"
                     "4 200.0 120.0 1 1.0\n1 0\nCLAY\n5.0\n",
                     "0.0"),
         0.5},  // a quarter of the 2 ft side
    };
    for (const Case& c : cases) {
        const auto problem = readProblem(c.deck);
        EXPECT_DOUBLE_EQ(map::fadedMargin(*problem, map::planExtent(*problem), {}, 0), c.margin);
    }
    // The seam's border at the rung below the cap is far above a twentieth.
    const auto seam = readProblem(kDeepSeam);
    const float centre = map::computeSettlementsAt(*seam, std::vector<PlanPosition>{{0, 0}}, 1)[0];
    ASSERT_GT(centre, 0.0f);
    EXPECT_GT(largestMagnitude(borderSettlements(*seam, 29.0)), centre / 20.0);
}

// The deck's points count among the settlements the border is measured by: a
// point's total ten times the footing's lets the border settle more, one a
// tenth of it changes nothing.
TEST(MapMarginTest, TheDecksPointTotalsCountInTheLargestSettlement) {
    const auto problem = readProblem(kDeepClay);
    const PlanBox loaded = map::planExtent(*problem);
    const double alone = map::fadedMargin(*problem, loaded, {}, 0);
    const float centre =
        map::computeSettlementsAt(*problem, std::vector<PlanPosition>{{0, 0}}, 1)[0];
    const float small[] = {0.1f * centre};
    EXPECT_EQ(map::fadedMargin(*problem, loaded, small, 0), alone);
    const float large[] = {-10.0f * centre};  // a heave counts by its size
    const double measured = map::fadedMargin(*problem, loaded, large, 0);
    EXPECT_LT(measured, alone);
    EXPECT_LE(largestMagnitude(borderSettlements(*problem, measured)), -large[0] / 20.0);
}

TEST(MapMarginTest, TheMarginGivenOverridesTheDefault) {
    const auto problem = readProblem(kDeepClay);
    for (const auto& [margin, side] : {std::pair{"--margin 7", 16.0}, std::pair{"", 0.0}}) {
        testing::ProgramRun r;
        r.write("deck.dat", kDeepClay);
        ASSERT_EQ(testing::runMapProgram(r, std::string("deck.dat -o grid.csv --grid 2 ") + margin),
                  0)
            << r.read("map-console.txt");
        // The first row's first point is the grid's corner (xMin, yMin).
        const std::string table = r.read("grid.csv");
        const std::size_t row = table.find('\n') + 1;
        const double x = std::stod(table.substr(row));
        // The table prints single precision.
        if (side > 0.0)
            EXPECT_NEAR(-2.0 * x, side, 1e-5);
        else
            EXPECT_NEAR(-x - 1.0, map::fadedMargin(*problem, map::planExtent(*problem), {}, 0),
                        1e-5);
    }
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

// Twice the signed area of a ring: positive counterclockwise.
double signedArea(const map::Ring& ring) {
    double twice = 0.0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const auto& a = ring[k];
        const auto& b = ring[(k + 1) % ring.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// The band's area: rings run with the band on their left, so holes count
// negative.
double bandArea(const std::vector<map::Ring>& rings) {
    double area = 0.0;
    for (const auto& ring : rings) area += signedArea(ring);
    return area;
}

map::SettlementGrid gridOf(int size, const std::function<float(int, int)>& value) {
    map::SettlementGrid grid;
    grid.size = size;
    grid.extent = {0, double(size - 1), 0, double(size - 1)};
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) grid.total.push_back(value(i, j));
    return grid;
}

// Settlement rising along X: each band is one strip, one ring of four
// corners, whose width follows from the levels; each contour is one straight
// line, run with the higher settlement on its left.
TEST(MapContourTest, StripsAlongOneAxisAreOneRingPerBandAndOneLinePerLevel) {
    const auto grid = gridOf(11, [](int i, int) { return float(i); });
    const std::vector<double> levels = {0.0, 2.5, 4.0, 7.5, 10.0};
    const auto bands = map::bandRings(grid, levels);
    ASSERT_EQ(bands.size(), 4u);
    const double widths[] = {2.5, 1.5, 3.5, 2.5};
    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(bands[k].size(), 1u) << "band " << k;
        EXPECT_EQ(bands[k][0].size(), 4u) << "band " << k;
        EXPECT_NEAR(bandArea(bands[k]), widths[k] * 10.0, 1e-9) << "band " << k;
    }
    const auto lines = map::contourLines(grid, levels);
    ASSERT_EQ(lines.size(), levels.size());
    ASSERT_EQ(lines[1].size(), 1u);
    ASSERT_EQ(lines[1][0].size(), 2u);
    EXPECT_DOUBLE_EQ(lines[1][0][0].x, 2.5);
    EXPECT_DOUBLE_EQ(lines[1][0][0].y, 10.0);  // downwards: higher X on the left
    EXPECT_DOUBLE_EQ(lines[1][0][1].x, 2.5);
    EXPECT_DOUBLE_EQ(lines[1][0][1].y, 0.0);
    EXPECT_TRUE(lines[0].empty());  // nothing lies below the first level
}

// A single raised grid point: the upper band is a diamond through the
// mid-points of its four sides, and the lower band the square with that
// diamond as a hole; the contour runs round it closed.
TEST(MapContourTest, ARaisedPointLeavesAHoleInTheBandAround) {
    const auto grid = gridOf(5, [](int i, int j) { return i == 2 && j == 2 ? 10.0f : 0.0f; });
    const std::vector<double> levels = {0.0, 5.0, 10.0};
    const auto bands = map::bandRings(grid, levels);
    ASSERT_EQ(bands.size(), 2u);
    ASSERT_EQ(bands[1].size(), 1u);
    EXPECT_EQ(bands[1][0].size(), 4u);
    EXPECT_NEAR(bandArea(bands[1]), 0.5, 1e-12);  // diagonals of 1
    ASSERT_EQ(bands[0].size(), 2u);
    EXPECT_NEAR(bandArea(bands[0]), 16.0 - 0.5, 1e-12);
    const auto lines = map::contourLines(grid, levels);
    ASSERT_EQ(lines[1].size(), 1u);
    ASSERT_EQ(lines[1][0].size(), 5u);
    EXPECT_EQ(lines[1][0].front().x, lines[1][0].back().x);
    EXPECT_EQ(lines[1][0].front().y, lines[1][0].back().y);
}

// A saddle cell (0, 10, 0, 10 round its corners, mean 5): at a level up to
// the mean the high corners join through the middle, so the contours cut off
// the low corners; above the mean they cut off the high corners. Lines of
// different levels thus never cross.
TEST(MapContourTest, SaddleCellsAreResolvedByTheMeanOfTheCorners) {
    map::SettlementGrid grid;
    grid.size = 2;
    grid.extent = {0, 1, 0, 1};
    grid.total = {0.0f, 10.0f, 10.0f, 0.0f};  // (0,0) (1,0) / (0,1) (1,1)
    auto ends = [](const map::Polyline& l) {
        std::vector<std::pair<double, double>> e = {{l.front().x, l.front().y},
                                                    {l.back().x, l.back().y}};
        std::sort(e.begin(), e.end());
        return e;
    };
    using Ends = std::vector<std::pair<double, double>>;
    const auto atMean = map::contourLines(grid, {5.0});
    ASSERT_EQ(atMean[0].size(), 2u);
    std::vector<Ends> got = {ends(atMean[0][0]), ends(atMean[0][1])};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<Ends>{{{0.0, 0.5}, {0.5, 0.0}}, {{0.5, 1.0}, {1.0, 0.5}}}));
    const auto aboveMean = map::contourLines(grid, {6.0});
    ASSERT_EQ(aboveMean[0].size(), 2u);
    got = {ends(aboveMean[0][0]), ends(aboveMean[0][1])};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<Ends>{{{0.0, 0.6}, {0.4, 1.0}}, {{0.6, 0.0}, {1.0, 0.4}}}));
    // The band between 5 and 6 is then one ring reaching all four sides.
    const auto bands = map::bandRings(grid, {0.0, 5.0, 6.0, 10.0});
    EXPECT_EQ(bands[1].size(), 1u);
    EXPECT_NEAR(bandArea(bands[1]), 1.0 - 2 * 0.125 - 2 * 0.08, 1e-9);
}

// On a real grid the bands cover it exactly once: their areas add up to the
// grid's, whatever the rings' shapes and holes.
TEST(MapContourTest, BandsOfAnExampleCoverTheGridOnce) {
    const auto problem = exampleProblem("mat-on-layered-clay");
    const PlanBox extent = map::withMargin(map::planExtent(*problem),
                                           map::defaultMargin(*problem, map::planExtent(*problem)));
    const map::SettlementGrid grid = map::computeSettlementGrid(*problem, extent, 61, 0);
    const auto [lo, hi] = std::minmax_element(grid.total.begin(), grid.total.end());
    const map::ContourLevels c = map::chooseContourLevels(*lo, *hi, 10);
    const auto bands = map::bandRings(grid, c.levels);
    double total = 0.0;
    int nonEmpty = 0;
    for (const auto& band : bands) {
        const double area = bandArea(band);
        EXPECT_GE(area, -1e-9);
        total += area;
        nonEmpty += band.empty() ? 0 : 1;
    }
    EXPECT_NEAR(total, 60.0 * 60.0, 1e-6);
    EXPECT_GE(nonEmpty, 5);
}

// --- findings

// A step of 12 in. at X = 5 ft on a grid of 1 ft spacing: over a span of
// 2 ft the largest distortion is 1 ft / 2 ft, straight across the step.
TEST(MapFindingsTest, DistortionOverASpanIsTheDifferenceOverTheDistanceOfThePair) {
    auto grid = gridOf(11, [](int i, int) { return i >= 5 ? 12.0f : 0.0f; });
    const map::GridDistortion d = map::largestDistortionOverSpan(grid, 2.0, 12.0);
    EXPECT_DOUBLE_EQ(d.value, 0.5);
    EXPECT_DOUBLE_EQ(d.distance, 2.0);
    EXPECT_EQ(std::abs(d.i2 - d.i1), 2);
    EXPECT_EQ(d.j1, d.j2);
    EXPECT_TRUE(std::min(d.i1, d.i2) == 3 || std::min(d.i1, d.i2) == 4);
    // Over 4 ft, the closest pair across the step that counts as a span apart
    // (within half a spacing) is 3 ft along X and 2 ft along Y.
    const map::GridDistortion four = map::largestDistortionOverSpan(grid, 4.0, 12.0);
    EXPECT_DOUBLE_EQ(four.distance, std::sqrt(13.0));
    EXPECT_DOUBLE_EQ(four.value, 1.0 / std::sqrt(13.0));
    const map::GridPeak peak = map::largestSettlement(grid);
    EXPECT_EQ(peak.i, 5);
    EXPECT_EQ(peak.j, 0);
}

// Under a load edge the settlement from layer 1 jumps, so the steepest step
// between neighbours grows with every refinement; over a stated span the
// figure settles: the examples at 101 and 401 agree within a few per cent
// (the spread area's band edges, which cross the span's pairs, are the
// slowest: 1/52 at 101 against 1/55 at 401 and 801).
TEST(MapFindingsTest, DistortionOverASpanConvergesAsTheGridIsRefined) {
    for (const char* name : {"tank-on-soft-clay", "mat-on-layered-clay", "fill-by-spread-areas"}) {
        const auto problem = exampleProblem(name);
        const PlanBox loaded = map::planExtent(*problem);
        const PlanBox extent = map::withMargin(loaded, map::defaultMargin(*problem, loaded));
        const double span = map::defaultSpan(loaded);
        const double factor = unitsOfCode(problem->control.unitSystem).settlementPerLength;
        const double coarse =
            map::largestDistortionOverSpan(map::computeSettlementGrid(*problem, extent, 101, 0),
                                           span, factor)
                .value;
        const double fine = map::largestDistortionOverSpan(
                                map::computeSettlementGrid(*problem, extent, 401, 0), span, factor)
                                .value;
        ASSERT_GT(fine, 0.0) << name;
        EXPECT_NEAR(coarse / fine, 1.0, 0.06) << name << ": " << coarse << " vs " << fine;
    }
}

TEST(MapFindingsTest, PointPairsAreRankedByDifferenceOverDistance) {
    Problem p;
    p.control.pointCount = 4;
    p.points[0] = {.number = 1, .x = 0, .y = 0, .firstLayer = 1};
    p.points[1] = {.number = 2, .x = 10, .y = 0, .firstLayer = 1};
    p.points[2] = {.number = 3, .x = 0, .y = 5, .firstLayer = 1};
    p.points[3] = {.number = 4, .x = 0, .y = 5, .firstLayer = 1};  // at point 3: no pair
    SettlementResults r;
    r.totalSettlement[0] = 1.2f;  // in.
    r.totalSettlement[1] = 0.6f;
    r.totalSettlement[2] = 0.0f;
    r.totalSettlement[3] = 0.3f;
    const auto pairs = map::largestPointPairDistortions(p, r, 12.0, 3);
    ASSERT_EQ(pairs.size(), 3u);
    // 1-3: 0.1 ft over 5 ft; 1-4: 0.075 ft over 5 ft; 1-2: 0.05 ft over 10 ft.
    EXPECT_NEAR(pairs[0].value, 0.02, 1e-9);
    EXPECT_EQ(pairs[0].first, 0);
    EXPECT_EQ(pairs[0].second, 2);
    EXPECT_NEAR(pairs[1].value, 0.015, 1e-9);
    EXPECT_EQ(pairs[1].second, 3);
    EXPECT_NEAR(pairs[2].value, 0.005, 1e-9);
    EXPECT_EQ(pairs[2].second, 1);
    EXPECT_DOUBLE_EQ(pairs[2].distance, 10.0);
    EXPECT_EQ(map::distortionRatio(pairs[0].value), "1/50");
    EXPECT_EQ(map::distortionRatio(0.0), "none");
}

TEST(MapFindingsTest, DefaultSpanIsARoundTenthOfThePlan) {
    EXPECT_DOUBLE_EQ(map::defaultSpan({-15, 15, -15, 15}), 2.5);  // 3 -> 2.5
    EXPECT_DOUBLE_EQ(map::defaultSpan({0, 100, 0, 40}), 10.0);
    EXPECT_DOUBLE_EQ(map::defaultSpan({0, 47, 0, 60}), 5.0);  // 6 -> 5
    EXPECT_DOUBLE_EQ(map::defaultSpan({0, 0.8, 0, 0.1}), 0.05);
}

}  // namespace
}  // namespace settle
