// The adaptively computed grid against the fully computed one: on every
// example and test deck that makes a map, every grid point lies in the same
// band, every cell a contour crosses holds the full grid's settlements at its
// corners, and so the traced bands and contours, the largest settlement and
// the distortion over the span are the full grid's; the map program draws
// the same bytes either way, at any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "MapRunner.h"
#include "ProgramRunner.h"
#include "map/AdaptiveGrid.h"
#include "map/Contours.h"
#include "map/GridFindings.h"
#include "map/SettlementGrid.h"
#include "model/Units.h"
#include "settle/settle.h"

namespace settle {
namespace {

namespace fs = std::filesystem;

// The decks whose loaded areas pass their checks: the ones that make a map.
std::vector<fs::path> mapDecks() {
    std::vector<fs::path> out;
    for (const fs::path& deck : testing::allDecks()) {
        std::ostringstream echo;
        std::ifstream in(deck, std::ios::binary);
        if (passedAreaChecks(*readDeck(in, deck.string(), echo))) out.push_back(deck);
    }
    return out;
}

// Where a value lies among the contour levels, finer than its band: the
// contour lines are drawn at the outer levels too.
using map::levelsAtOrBelow;

bool samePoints(const std::vector<PlanPosition>& a, const std::vector<PlanPosition>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& p, auto& q) {
               return p.x == q.x && p.y == q.y;
           });
}

template <typename Traced>
bool sameTracing(const Traced& a, const Traced& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size()) return false;
        for (std::size_t r = 0; r < a[k].size(); ++r)
            if (!samePoints(a[k][r], b[k][r])) return false;
    }
    return true;
}

// A deck that makes a map, at a grid size.
struct DeckAtSize {
    fs::path deck;
    int size = 0;
};

void PrintTo(const DeckAtSize& d, std::ostream* out) {
    *out << testing::deckName(d.deck) << " at " << d.size << " x " << d.size;
}

// Every map deck at 201 and at 401 points a side, the sizes the README
// vouches for. The cases at 401 compute the full grid of 160801 points and
// carry the ctest label slow (tests/CMakeLists.txt).
std::vector<DeckAtSize> mapDecksAtSizes() {
    std::vector<DeckAtSize> out;
    for (int n : {201, 401})
        for (const fs::path& deck : mapDecks()) out.push_back({deck, n});
    return out;
}

class AdaptiveGridOnDeck : public ::testing::TestWithParam<DeckAtSize> {};

TEST_P(AdaptiveGridOnDeck, DrawsTheFullGridsBandsContoursAndFindings) {
    const auto problem = testing::readMapProblem(testing::readFile(GetParam().deck));
    const PlanBox loaded = map::planExtent(*problem);
    const PlanBox extent = map::withMargin(loaded, map::defaultMargin(*problem, loaded));
    const double span = map::defaultSpan(loaded);
    const double factor = unitsOfCode(problem->control.unitSystem).settlementPerLength;
    const int n = GetParam().size;
    const map::SettlementGrid full = map::computeSettlementGrid(*problem, extent, n, 0);
    const map::SettlementGrid fine =
        map::computeAdaptiveSettlementGrid(*problem, extent, n, span, 0);
    ASSERT_EQ(fine.total.size(), full.total.size());
    ASSERT_EQ(full.computedPoints, n * n);
    EXPECT_GT(fine.computedPoints, 0);
    EXPECT_LE(fine.computedPoints, n * n);

    // The drawing's levels come from the grid's range.
    const auto [fullLow, fullHigh] = std::minmax_element(full.total.begin(), full.total.end());
    const auto [low, high] = std::minmax_element(fine.total.begin(), fine.total.end());
    EXPECT_EQ(*high, *fullHigh);
    const std::vector<double> levels = map::chooseContourLevels(*fullLow, *fullHigh).levels;
    EXPECT_EQ(map::chooseContourLevels(*low, *high).levels, levels);

    int otherBand = 0, otherCorner = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (levelsAtOrBelow(levels, fine.at(i, j)) != levelsAtOrBelow(levels, full.at(i, j)))
                ++otherBand;
            if (i + 1 == n || j + 1 == n) continue;
            const int b = levelsAtOrBelow(levels, full.at(i, j));
            const bool crossed = levelsAtOrBelow(levels, full.at(i + 1, j)) != b ||
                                 levelsAtOrBelow(levels, full.at(i, j + 1)) != b ||
                                 levelsAtOrBelow(levels, full.at(i + 1, j + 1)) != b;
            if (crossed)
                for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
                    if (fine.at(ci, cj) != full.at(ci, cj)) ++otherCorner;
        }
    EXPECT_EQ(otherBand, 0) << "grid points in another band";
    EXPECT_EQ(otherCorner, 0) << "corners of crossed cells not computed";
    EXPECT_TRUE(sameTracing(map::bandRings(fine, levels), map::bandRings(full, levels)));
    EXPECT_TRUE(sameTracing(map::contourLines(fine, levels), map::contourLines(full, levels)));

    const map::GridPeak peak = map::largestSettlement(fine);
    const map::GridPeak fullPeak = map::largestSettlement(full);
    EXPECT_EQ(peak.i, fullPeak.i);
    EXPECT_EQ(peak.j, fullPeak.j);
    EXPECT_EQ(peak.value, fullPeak.value);
    const map::GridDistortion d = map::largestDistortionOverSpan(fine, span, factor);
    const map::GridDistortion fullD = map::largestDistortionOverSpan(full, span, factor);
    EXPECT_EQ(d.value, fullD.value);
    EXPECT_EQ(std::vector({d.i1, d.j1, d.i2, d.j2}),
              std::vector({fullD.i1, fullD.j1, fullD.i2, fullD.j2}));

    std::cout << "[ adaptive ] " << testing::deckName(GetParam().deck) << " at " << n << ": "
              << fine.computedPoints << " of " << n * n << " points computed ("
              << 100.0 * fine.computedPoints / (n * n) << " %)\n";
}

INSTANTIATE_TEST_SUITE_P(EveryMapDeck, AdaptiveGridOnDeck, ::testing::ValuesIn(mapDecksAtSizes()),
                         [](const auto& info) {
                             return testing::deckName(info.param.deck) + "_at_" +
                                    std::to_string(info.param.size);
                         });

TEST(AdaptiveGridTest, SameGridAtAnyNumberOfThreads) {
    const auto problem = testing::readMapProblem(
        testing::readFile(fs::path(SETTLE_DECKS_DIR) / "thirty-areas" / "deck.dat"));
    const PlanBox loaded = map::planExtent(*problem);
    const PlanBox extent = map::withMargin(loaded, map::defaultMargin(*problem, loaded));
    const map::SettlementGrid one =
        map::computeAdaptiveSettlementGrid(*problem, extent, 161, map::defaultSpan(loaded), 1);
    ASSERT_LT(one.computedPoints, 161 * 161);  // some points blended, or this shows nothing
    for (int threads : {2, 5, 0}) {
        int lastDone = -1, lastTotal = 0;
        const map::SettlementGrid many = map::computeAdaptiveSettlementGrid(
            *problem, extent, 161, map::defaultSpan(loaded), threads, [&](int done, int total) {
                EXPECT_GE(done, lastDone);
                lastDone = done;
                lastTotal = total;
            });
        EXPECT_EQ(many.total, one.total) << threads << " threads";
        EXPECT_EQ(many.computedPoints, one.computedPoints) << threads << " threads";
        EXPECT_EQ(lastDone, 161 * 161);
        EXPECT_EQ(lastTotal, 161 * 161);
    }
}

// The whole drawing, from the program: the same bytes with and without
// --full-grid, the page of profiles included, at 201 points a side.
TEST(AdaptiveGridTest, ProgramDrawsTheSameFileAsWithTheFullGrid) {
    testing::ProgramRun r;
    r.write("deck.dat",
            testing::readFile(fs::path(SETTLE_EXAMPLES_DIR) / "mat-on-layered-clay.dat"));
    for (const char* name : {"map.svg", "page.html"}) {
        const std::string out = std::string(" --grid 201 -o ") + name;
        ASSERT_EQ(testing::runMapProgram(r, "deck.dat --threads 3 --full-grid" + out,
                                         "SOURCE_DATE_EPOCH=0"),
                  0);
        const std::string full = r.read(name);
        ASSERT_EQ(testing::runMapProgram(r, "deck.dat --threads 2" + out, "SOURCE_DATE_EPOCH=0"),
                  0);
        EXPECT_TRUE(r.read(name) == full) << name << " differs from the full grid's";
    }
}

// At 1001 on the full-capacity deck, the point (394, 521) lies 0.008 in. above
// a level, a step of a spread area away from the crossed cells beside it,
// with every neighbour below the level: a single-point island, found by
// evaluating the whole grid. Blended, it fell below the level. A window
// around it, evaluated point by point, against the adaptive grid: some
// fifty thousand points of the full-capacity deck, labelled slow. Too slow
// under the sanitizers, which the plain build covers.
TEST(AdaptiveGridTest, FindsAPointPastASpreadStepAt1001) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a grid of a million points under the sanitizers";
#endif
    const auto problem = testing::readMapProblem(
        testing::readFile(fs::path(SETTLE_DECKS_DIR) / "full-capacity" / "deck.dat"));
    const PlanBox loaded = map::planExtent(*problem);
    const PlanBox extent = map::withMargin(loaded, map::defaultMargin(*problem, loaded));
    constexpr int n = 1001;
    const map::SettlementGrid fine =
        map::computeAdaptiveSettlementGrid(*problem, extent, n, map::defaultSpan(loaded), 0);
    const auto [low, high] = std::minmax_element(fine.total.begin(), fine.total.end());
    const std::vector<double> levels = map::chooseContourLevels(*low, *high).levels;

    constexpr int i0 = 384, i1 = 404, j0 = 511, j1 = 531;
    std::vector<PlanPosition> window;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) window.push_back({fine.x(i), fine.y(j)});
    const std::vector<float> full = map::computeSettlementsAt(*problem, window, 0);
    auto at = [&](int i, int j) {
        return full[static_cast<std::size_t>((j - j0) * (i1 - i0 + 1) + i - i0)];
    };
    ASSERT_NE(std::find(levels.begin(), levels.end(), 5.0), levels.end());
    ASSERT_GT(at(394, 521), 5.0f);  // the island, above the level 5.0
    ASSERT_LT(at(394, 520), 5.0f);
    ASSERT_LT(at(394, 522), 5.0f);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            EXPECT_EQ(levelsAtOrBelow(levels, fine.at(i, j)), levelsAtOrBelow(levels, at(i, j)))
                << "point (" << i << ", " << j << ")";
            if (i == i1 || j == j1) continue;
            const int b = levelsAtOrBelow(levels, at(i, j));
            if (levelsAtOrBelow(levels, at(i + 1, j)) != b ||
                levelsAtOrBelow(levels, at(i, j + 1)) != b ||
                levelsAtOrBelow(levels, at(i + 1, j + 1)) != b) {
                for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
                    EXPECT_EQ(fine.at(ci, cj), at(ci, cj)) << "corner (" << ci << ", " << cj << ")";
            }
        }
}

// At 1001 on the thirty-area deck the full grid's largest distortion over the
// span lies between (755, 753) and (787, 800) (found by evaluating the whole
// grid); blended, the second point settled 0.0005 in. less and a pair 7 rows
// off came out largest. Too slow under the sanitizers, as above.
TEST(AdaptiveGridTest, LargestDistortionAt1001IsBetweenComputedPoints) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a grid of a million points under the sanitizers";
#endif
    const auto problem = testing::readMapProblem(
        testing::readFile(fs::path(SETTLE_DECKS_DIR) / "thirty-areas" / "deck.dat"));
    const PlanBox loaded = map::planExtent(*problem);
    const PlanBox extent = map::withMargin(loaded, map::defaultMargin(*problem, loaded));
    const double span = map::defaultSpan(loaded);
    const map::SettlementGrid fine =
        map::computeAdaptiveSettlementGrid(*problem, extent, 1001, span, 0);
    const map::GridDistortion d = map::largestDistortionOverSpan(
        fine, span, unitsOfCode(problem->control.unitSystem).settlementPerLength);
    EXPECT_EQ(std::vector({d.i1, d.j1, d.i2, d.j2}), std::vector({755, 753, 787, 800}));
    const std::vector<PlanPosition> ends = {{fine.x(755), fine.y(753)}, {fine.x(787), fine.y(800)}};
    const std::vector<float> computed = map::computeSettlementsAt(*problem, ends, 0);
    EXPECT_EQ(fine.at(755, 753), computed[0]);
    EXPECT_EQ(fine.at(787, 800), computed[1]);
}

}  // namespace
}  // namespace settle
