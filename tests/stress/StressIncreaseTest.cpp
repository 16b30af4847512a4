#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "AreaFixtures.h"
#include "record/Failure.h"
#include "stress/CircleInfluence.h"
#include "stress/CircleReference.h"
#include "stress/StressIncrease.h"

namespace settle {
namespace {

// A problem with the given sample depths (one layer per two samples) and
// settlement points; areas are appended by the tests.
struct StressRun {
    Problem problem;
    std::vector<float> sampleDepth;
    StressIncreases stress{};
    std::ostringstream logText;
    RecordWriter log{logText, 7, "log.txt"};

    StressRun(std::vector<float> depths, std::vector<SettlementPoint> points)
        : sampleDepth(std::move(depths)) {
        problem.control.layerCount = static_cast<int>(sampleDepth.size() - 1) / 2;
        problem.control.pointCount = static_cast<int>(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) problem.points[i] = points[i];
        // Anything left from before must not survive the computation.
        for (auto& row : stress) row.fill(99.0f);
    }

    LoadedArea& add(LoadedArea area) {
        Problem& p = problem;
        if (area.shape == Spread)
            ++p.control.spreadAreaCount;
        else
            ++p.control.areaCount;
        p.areas[p.totalAreaCount() - 1] = area;
        return p.areas[p.totalAreaCount() - 1];
    }

    void run() { computeStressIncreases(problem, sampleDepth, stress, log); }
};

using settle::testing::pointAt;

LoadedArea rectangle(float x, float y, float xLength, float yLength, float loading,
                     float elevation = 0.0f) {
    LoadedArea a = settle::testing::planArea(Rectangle, x, y, xLength, yLength);
    a.id.assign("R");
    a.loading = loading;
    a.elevation = elevation;
    return a;
}

LoadedArea circle(float x, float y, float diameter, float loading, float elevation = 0.0f) {
    LoadedArea a = rectangle(x, y, diameter, 0.0f, loading, elevation);
    a.id.assign("C");
    a.shape = Circle;
    return a;
}

LoadedArea spread(std::int32_t method, float upper, float lower, float xLength, float yLength,
                  float load, float elevation = 0.0f) {
    LoadedArea a;
    a.shape = Spread;
    a.spreadMethod = method;
    a.upperDepth = upper;
    a.lowerDepth = lower;
    a.xLength = xLength;
    a.yLength = yLength;
    a.loading = load;
    a.elevation = elevation;
    return a;
}

// truncate5(value) x loading, the contribution of one area to one sample.
double contribution(double value, double loading) {
    return std::trunc(value * 100000.0) * static_cast<double>(0.00001f) * loading;
}

TEST(StressIncreaseTest, SquareLoadBelowItsCentre) {
    // 2.0 on a 2 x 2 square at the top of a layer from 0 to 2. At depth 0 the
    // surface value 1 counts as 0.99999997 (100000 times the float 0.00001),
    // stored as 2.0; at depth 1, 2 x 0.70088; at depth 2 four quarters of
    // C(0.5, 0.5) = 0.084027: 0.33610, stored as 0.6722.
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0)});
    s.add(rectangle(0, 0, 2, 2, 2.0f));
    s.run();
    EXPECT_EQ(s.stress[0][0], 2.0f);
    EXPECT_EQ(s.stress[0][1], 1.40176f);
    EXPECT_EQ(s.stress[0][2], static_cast<float>(33610 * static_cast<double>(0.00001f) * 2.0));
    EXPECT_EQ(s.stress[0][3], 0.0f);  // beyond the samples: zeroed, untouched
}

TEST(StressIncreaseTest, EverySumIsRoundedToSingle) {
    // 2^24 x 0.99999997 is stored as 2^24; adding 0.99999997 twice leaves it
    // there, where a sum kept in double would reach 2^24 + 2.
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0)});
    s.add(rectangle(0, 0, 2, 2, 16777216.0f));
    s.add(rectangle(0, 0, 2, 2, 1.0f));
    s.add(rectangle(0, 0, 2, 2, 1.0f));
    s.run();
    EXPECT_EQ(s.stress[0][0], 16777216.0f);
}

TEST(StressIncreaseTest, FiveDecimalStepIsTheSinglePrecisionHundredThousandth) {
    // (2^24 + 2) x 0.99999997 is stored as 2^24 + 2. Adding 1 x 0.99999997
    // stays below the midpoint 2^24 + 3 and rounds back down; with an exact
    // 0.00001 the sum would be the midpoint itself and round to 2^24 + 4.
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0)});
    s.add(rectangle(0, 0, 2, 2, 16777218.0f));
    s.add(rectangle(0, 0, 2, 2, 1.0f));
    s.run();
    EXPECT_EQ(s.stress[0][0], 16777218.0f);
}

TEST(StressIncreaseTest, OppositeLoadingsAddAlgebraically) {
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0)});
    s.add(rectangle(0, 0, 2, 2, 2.0f));
    s.add(rectangle(0, 0, 2, 2, -3.0f));
    s.run();
    const float first = static_cast<float>(contribution(0.70088, 2.0));
    EXPECT_EQ(s.stress[0][1], static_cast<float>(first + contribution(0.70088, -3.0)));
    EXPECT_NEAR(s.stress[0][1], -0.70088f, 1e-6f);
}

TEST(StressIncreaseTest, SamplesAboveAnAreaGetNothing) {
    // A square at depth 2 below a point: samples 0 and 1 lie above it, sample
    // 2 at its level gets the surface value, sample 3 (depth 3) 0.70088 x q.
    StressRun s({0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {pointAt(0, 0)});
    s.add(rectangle(0, 0, 2, 2, 1.0f, 2.0f));
    s.run();
    EXPECT_EQ(s.stress[0][0], 0.0f);
    EXPECT_EQ(s.stress[0][1], 0.0f);
    EXPECT_EQ(s.stress[0][2], static_cast<float>(contribution(1.0, 1.0)));
    EXPECT_EQ(s.stress[0][3], static_cast<float>(contribution(0.70088, 1.0)));
}

TEST(StressIncreaseTest, CirclePlanDistanceSnapsToTheRim) {
    // Radius 2, the point 2.000005 from the centre: taken as on the rim, so at
    // the circle's level it gets exactly the rim value 0.5 (unsnapped the
    // point would lie outside, where the value at the level is 0).
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(2.000005f, 0), pointAt(2, 0)});
    s.add(circle(0, 0, 4, 10.0f));
    s.run();
    EXPECT_EQ(s.stress[0][0], static_cast<float>(contribution(0.5, 10.0)));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.stress[0][k], s.stress[1][k]) << "sample " << k;
    EXPECT_EQ(s.stress[0][2], static_cast<float>(contribution(circleInfluence(2, 2, 2), 10.0)));
}

TEST(StressIncreaseTest, SampleJustBelowACircleCountsAsAtItsLevel) {
    // 0.000004 below the level is taken as z = 0: on the rim exactly 0.5,
    // where z = 4e-6 would give a value that truncates to 0.49999.
    StressRun s({0.000004f, 1.0f, 2.0f}, {pointAt(1, 0)});
    s.add(circle(0, 0, 2, 1.0f));
    s.run();
    EXPECT_EQ(s.stress[0][0], static_cast<float>(contribution(0.5, 1.0)));
    EXPECT_LT(std::trunc(circleInfluence(1, 1, 0.000004f) * 100000.0), 50000.0);
}

TEST(StressIncreaseTest, CircleValuesTruncatedAndLoaded) {
    // Radius 1 at the top, the point 0.5 from the centre, depths 0.5 and 1:
    // 0.839566 and 0.562224 count as 0.83956 and 0.56222.
    StressRun s({0.0f, 0.5f, 1.0f}, {pointAt(0.3f, 0.4f)});
    s.add(circle(0, 0, 2, 3.0f));
    s.run();
    EXPECT_EQ(s.stress[0][0], static_cast<float>(contribution(1.0, 3.0)));
    EXPECT_EQ(s.stress[0][1], static_cast<float>(83956 * static_cast<double>(0.00001f) * 3.0));
    EXPECT_EQ(s.stress[0][2], static_cast<float>(56222 * static_cast<double>(0.00001f) * 3.0));
}

TEST(StressIncreaseTest, SpreadLoadBelowItsOrigin) {
    // Method 1, lower depth 10, a 2 x 2 area with a total load of 100 at the
    // top: depth 20 gives 1/144 -> 0.00694 x 100 = 0.694; depth 40,
    // 1/(32 x 32) -> 0.00097 x 100; depth 0 lies at the area's level.
    StressRun s({0.0f, 20.0f, 40.0f}, {pointAt(0, 0)});
    s.add(spread(1, 0, 10, 2, 2, 100.0f));
    s.run();
    EXPECT_EQ(s.stress[0][0], 0.0f);
    EXPECT_EQ(s.stress[0][1], 0.694f);
    EXPECT_EQ(s.stress[0][2], static_cast<float>(97 * static_cast<double>(0.00001f) * 100.0));
}

TEST(StressIncreaseTest, SpreadAreaAtOrBelowTheDeepestSampleAddsNothingButLogs) {
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0)});
    s.add(spread(1, 0, 0, 2, 2, 100.0f, 2.0f));
    s.run();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.stress[0][k], 0.0f);
    EXPECT_EQ(s.logText.str(), "     COMPUTING AREA  1 AT POINT  1\r\n");
}

TEST(StressIncreaseTest, LogHasOneLinePerAreaAndPointInLoopOrder) {
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0), pointAt(5, 5)});
    s.add(rectangle(0, 0, 2, 2, 1.0f));
    s.add(circle(1, 1, 2, 1.0f));
    s.add(spread(2, 0, 3, 2, 2, 1.0f));
    s.run();
    EXPECT_EQ(s.logText.str(),
              "     COMPUTING AREA  1 AT POINT  1\r\n"
              "     COMPUTING AREA  1 AT POINT  2\r\n"
              "     COMPUTING AREA  2 AT POINT  1\r\n"
              "     COMPUTING AREA  2 AT POINT  2\r\n"
              "     COMPUTING AREA  3 AT POINT  1\r\n"
              "     COMPUTING AREA  3 AT POINT  2\r\n");
}

TEST(StressIncreaseTest, NoPointsMeansNoLogAndNoStress) {
    StressRun s({0.0f, 1.0f, 2.0f}, {});
    s.add(rectangle(0, 0, 2, 2, 1.0f));
    s.add(circle(0, 0, 2, 1.0f));
    s.run();
    EXPECT_EQ(s.logText.str(), "");
    for (const auto& row : s.stress)
        for (float v : row) EXPECT_EQ(v, 0.0f);
}

TEST(StressIncreaseTest, ZeroSizeAreasCarryNothing) {
    // A point exactly at the centre of a circle of zero diameter and of a
    // rectangle of zero sides, at the areas' level and below.
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0), pointAt(1, 0)});
    s.add(circle(0, 0, 0, 5.0f));
    s.add(rectangle(0, 0, 0, 0, 5.0f));
    s.add(rectangle(1, 0, 0, 3, 5.0f));
    s.run();
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s.stress[p][k], 0.0f) << p << " " << k;
}

::testing::AssertionResult contains(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" lacks \"" << part << "\"";
}

std::string failureOf(StressRun& s) {
    try {
        s.run();
    } catch (const Failure& f) {
        EXPECT_EQ(f.kind(), FailureKind::Computation);
        return f.diagnostic();
    }
    return "no failure";
}

TEST(StressIncreaseTest, NegativeDiameterIsRefusedNamingAreaAndPoint) {
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0), pointAt(1, 1)});
    s.add(rectangle(0, 0, 2, 2, 1.0f));
    s.add(circle(0, 0, 2, 1.0f));
    LoadedArea& bad = s.add(circle(3, 3, -2, 1.0f));
    bad.id.assign("T1");
    EXPECT_TRUE(contains(failureOf(s),
                         "area 3 (T1  ): a circle of negative diameter at settlement point 1"));
    // The pair's log line comes first.
    const std::string log = s.logText.str();
    EXPECT_EQ(log.substr(log.size() - 36), "     COMPUTING AREA  3 AT POINT  1\r\n");
}

TEST(StressIncreaseTest, SpreadWithoutPositiveDivisorIsRefused) {
    // XLEN -2: at z = 2 below the origin the X band closes on the centre line,
    // where the second point lies, and the divisor is 0.
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(5, 0), pointAt(0, 0)});
    s.add(spread(1, 0, 0, -2, 4, 1.0f));
    const std::string message = failureOf(s);
    EXPECT_TRUE(contains(message, "area 1: a spread area whose divisor"));
    EXPECT_TRUE(contains(message, "at settlement point 2, depth sample 3"));
}

TEST(StressIncreaseTest, SumBeyondSinglePrecisionIsRefused) {
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0)});
    s.add(rectangle(0, 0, 2, 2, 3.0e38f));
    s.add(rectangle(0, 0, 2, 2, 3.0e38f));
    EXPECT_TRUE(contains(failureOf(s), "area 2 (R   ): a stress increase"));
}

// Read from a deck, the area and the point are named with their deck lines.
TEST(StressIncreaseTest, FailureNamesTheDeckLinesOfAreaAndPoint) {
    StressRun s({0.0f, 1.0f, 2.0f}, {pointAt(0, 0)});
    s.problem.points[0].deckLine = 9;
    s.add(rectangle(0, 0, 2, 2, 3.0e38f));
    s.add(rectangle(0, 0, 2, 2, 3.0e38f)).deckLine = 14;
    EXPECT_TRUE(contains(failureOf(s),
                         "area 2 (R   ) (line 14): a stress increase beyond the single-precision "
                         "range at settlement point 1 (line 9)"));
}

TEST(StressIncreaseTest, CirclesGiveTheReferenceBits) {
    // A full problem of random circles and points, against the straightforward
    // evaluation one value at a time.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> depths;
    for (int k = 0; k < kMaxSamples; ++k) depths.push_back(0.5f * static_cast<float>(k));
    std::vector<SettlementPoint> points;
    for (int p = 0; p < kMaxPoints; ++p) points.push_back(pointAt(u(random) * 20, u(random) * 20));
    StressRun fast(depths, points);
    for (int i = 0; i < kMaxAreas; ++i)
        fast.add(circle(u(random) * 20, u(random) * 20, u(random) * 8, u(random) * 4 - 1,
                        depths[(i % 5) * 2]));
    fast.problem.points[3] = pointAt(fast.problem.areas[0].x, fast.problem.areas[0].y);  // axis
    fast.problem.points[4] = pointAt(fast.problem.areas[1].x + fast.problem.areas[1].xLength / 2,
                                     fast.problem.areas[1].y);  // rim
    fast.run();
    StressIncreases slow{};
    reference::circleStressIncreases(fast.problem, fast.sampleDepth, slow);
    for (int p = 0; p < kMaxPoints; ++p)
        for (int k = 0; k < kMaxSamples; ++k)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(fast.stress[p][k]),
                      std::bit_cast<std::uint32_t>(slow[p][k]))
                << p << " " << k;
}

TEST(StressIncreaseTest, CirclesOfOneSizeAndLevelRepeatTheirValuesAtOneDistance) {
    // Points 5 from the centres of two equal circles at one level, which take
    // one pair's values; beside them a circle of the same size and centre at
    // a lower level between two samples, circles of another size at the same
    // distances, points on the axis and the rim: all against the
    // straightforward evaluation.
    std::vector<float> depths;
    for (int k = 0; k < 11; ++k) depths.push_back(0.75f * static_cast<float>(k));
    StressRun fast(depths,
                   {pointAt(3, 4), pointAt(5, 0), pointAt(-5, 0), pointAt(0, 5), pointAt(13, 4),
                    pointAt(15, 0), pointAt(0, 0), pointAt(2, 0), pointAt(-4, -3), pointAt(7, 1)});
    fast.add(circle(0, 0, 4, 1.5f));
    fast.add(circle(10, 0, 4, 2.0f));
    fast.add(circle(0, 0, 4, 1.0f, 1.0f));
    fast.add(circle(0, 0, 6, 0.7f));
    fast.add(circle(10, 0, 6, 1.1f, 1.0f));
    fast.add(circle(10, 0, 4, -0.5f, 1.0f));
    fast.run();
    StressIncreases slow{};
    reference::circleStressIncreases(fast.problem, fast.sampleDepth, slow);
    for (int p = 0; p < fast.problem.control.pointCount; ++p)
        for (std::size_t k = 0; k < depths.size(); ++k)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(fast.stress[p][k]),
                      std::bit_cast<std::uint32_t>(slow[p][k]))
                << "point " << p + 1 << ", sample " << k + 1;
}

}  // namespace
}  // namespace settle
