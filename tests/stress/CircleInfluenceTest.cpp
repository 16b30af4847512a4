#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "record/Failure.h"
#include "stress/CircleInfluence.h"
#include "stress/CircleReference.h"

namespace settle {
namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;

using CircleFunction = float (*)(float, float, float);
using reference::ellipticIntegrals;
using reference::EllipticValues;

// One value through circleInfluences in the given lanes.
template <CircleLanes Lanes>
float inLanes(float R, float r, float z) {
    float value;
    circleInfluences(R, r, std::span<const float>(&z, 1), std::span<float>(&value, 1), Lanes);
    return value;
}

struct Evaluation {
    const char* name;
    CircleFunction function;
    CircleLanes lanes;  // the lanes it needs
    const char* what;
};

// Every width of the program's evaluation, and the straightforward one.
const Evaluation kEvaluations[] = {
    {"Single", circleInfluence, CircleLanes::One, "one value at a time"},
    {"OneLane", inLanes<CircleLanes::One>, CircleLanes::One, "one depth at a time"},
    {"TwoLanes", inLanes<CircleLanes::Two>, CircleLanes::Two, "two depths at a time"},
    {"FourLanes", inLanes<CircleLanes::Four>, CircleLanes::Four, "four depths at a time"},
    {"EightLanes", inLanes<CircleLanes::Eight>, CircleLanes::Eight, "eight depths at a time"},
    {"Reference", reference::circleInfluence, CircleLanes::One,
     "the straightforward evaluation, one value at a time"},
};

// The program's evaluation in each width, for the bit-identity tests.
const CircleLanes kAllLanes[] = {CircleLanes::One, CircleLanes::Two, CircleLanes::Four,
                                 CircleLanes::Eight};

const char* lanesName(CircleLanes lanes) {
    switch (lanes) {
        case CircleLanes::One:
            return "OneLane";
        case CircleLanes::Two:
            return "TwoLanes";
        case CircleLanes::Four:
            return "FourLanes";
        case CircleLanes::Eight:
            return "EightLanes";
    }
    return "?";
}

void PrintTo(const Evaluation& e, std::ostream* os) {
    *os << e.what;
}

struct CircleCase {
    float R, r, z;
    double expected;
    const char* why;
};

const CircleCase kCircleCases[] = {
    {1, 0, 1, 0.646447, "axis: 1 - 0.5^1.5"},
    {1, 0.5f, 1, 0.562224, "inside"},
    {1, 0.5f, 0.5f, 0.839566, "inside, shallow"},
    {1, 1, 1, 0.332239, "below the rim"},
    {1, 1.5f, 1, 0.126651, "outside"},
    {1, 3, 2, 0.022500, "far outside"},
    {1, 0.5f, 0, 1.0, "inside at the circle's level"},
    {1, 2, 0, 0.0, "outside at the circle's level"},
    {1, 1, 0, 0.5, "on the rim at the circle's level"},
    {2, 0, 3, 0.423965, "axis: 1 - (9/13)^1.5"},
    {2, 0, 0, 1.0, "axis at the circle's level"},
    {1, 0, 2, 0.284458, "derived, axis: 1 - (4/5)^1.5"},
    // Just off the axis the elliptic form must meet the axis form
    // 1 - 0.5^1.5 = 0.646447 (the rule's error there is far below 1e-5).
    {1, 0.001f, 1, 0.646447, "derived: elliptic form next to the axis"},
};

class CircleTableTest : public ::testing::TestWithParam<Evaluation> {
  protected:
    void SetUp() override {
        if (!circleLanesAvailable(GetParam().lanes))
            GTEST_SKIP() << lanesName(GetParam().lanes) << ": this processor lacks them";
    }
    static float value(float R, float r, float z) { return GetParam().function(R, r, z); }
};

TEST_P(CircleTableTest, WorkedAndDerivedValues) {
    for (const CircleCase& c : kCircleCases) {
        const double tolerance = c.r == 0.001f ? 1e-5 : 5e-7;
        EXPECT_NEAR(value(c.R, c.r, c.z), c.expected, tolerance)
            << "R " << c.R << " r " << c.r << " z " << c.z << ": " << c.why;
    }
}

TEST_P(CircleTableTest, FarAwayTheCircleActsAsAPointLoad) {
    // Boussinesq: a load q pi R^2 at distance rho gives q 3 R^2 z^3 / (2 rho^5);
    // R = 1, r = z = 10: 3000 / (2 * 200^2.5) = 0.00265165, to within 1 % at
    // R / rho = 0.07.
    EXPECT_NEAR(value(1, 10, 10), 0.00265165, 0.00265165 * 0.01);
}

TEST_P(CircleTableTest, ZeroRadiusCarriesNothing) {
    const float places[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1.0e-7f, 0}, {0, 1.0e-7f}};
    for (const auto& p : places) EXPECT_EQ(value(0.0f, p[0], p[1]), 0.0f);
}

TEST_P(CircleTableTest, NegativeRadiusIsRefused) {
    try {
        value(-1.0f, 0.5f, 1.0f);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.kind(), FailureKind::Computation);
    }
}

TEST_P(CircleTableTest, DegenerateGeometriesStayFiniteAndWithinBounds) {
    const float radii[] = {1.0e-6f, 1.0e-3f, 1.0f, 1000.0f};
    const float factors[] = {0.0f, 1.0e-7f, 0.999999f, 1.0f, 1.000001f, 2.0f, 1.0e4f};
    const float depths[] = {0.0f, 1.0e-7f, 1.0e-6f, 1.0f, 1.0e4f};
    for (float R : radii)
        for (float f : factors)
            for (float z : depths) {
                const float v = value(R, R * f, z);
                EXPECT_TRUE(std::isfinite(v)) << R << " " << f << " " << z;
                // Just off the rim, far below a small circle, the twelve-interval
                // rule itself errs to about -2e-5 where the value is ~0.
                EXPECT_GE(v, -1.0e-4f) << R << " " << f << " " << z;
                EXPECT_LE(v, 1.0f + 1.0e-6f) << R << " " << f << " " << z;
            }
}

INSTANTIATE_TEST_SUITE_P(EveryEvaluation, CircleTableTest, ::testing::ValuesIn(kEvaluations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EllipticIntegralsTest, KnownValuesOfTheRule) {
    // m = 0: both integrands are 1 and the rule gives 40 * 0.3f * h.
    const double h = kHalfPi / 12.0;
    const EllipticValues zero = ellipticIntegrals(kHalfPi, 0.0);
    EXPECT_DOUBLE_EQ(zero.secondKind, 40.0 * static_cast<double>(0.3f) * h);
    EXPECT_DOUBLE_EQ(zero.firstKind, zero.secondKind);
    // Complete integrals at m = 0.5 from tables: E = 1.350644, K = 1.854075
    // (the single-precision 0.3 adds 4e-8 relative).
    const EllipticValues half = ellipticIntegrals(kHalfPi, 0.5);
    EXPECT_NEAR(half.secondKind, 1.350644, 2e-6);
    EXPECT_NEAR(half.firstKind, 1.854075, 2e-6);
    // m = 1 at the amplitude pi/6: E = sin(pi/6) = 0.5 and
    // F = ln tan(pi/4 + pi/12) = ln sqrt 3 = 0.549306.
    const EllipticValues unit = ellipticIntegrals(std::numbers::pi / 6.0, 1.0);
    EXPECT_NEAR(unit.secondKind, 0.5, 1e-6);
    EXPECT_NEAR(unit.firstKind, 0.549306, 1e-5);
}

TEST(EllipticIntegralsTest, InfiniteOrdinateStandsAs1e35) {
    // m = 1 at pi/2: theta reaches pi/2 to within a few units in the last
    // place, where the sine rounds to exactly 1, so the last ordinate is 0 and
    // its reciprocal is taken as 1.0e35; with weight 1 it outweighs the rest
    // of F (at most 40 * 1/cos(5 pi/24)) by 33 orders of magnitude.
    const EllipticValues v = ellipticIntegrals(kHalfPi, 1.0);
    const double c = static_cast<double>(0.3f) * (kHalfPi / 12.0);
    EXPECT_NEAR(v.firstKind / (c * static_cast<double>(1.0e35f)), 1.0, 1e-12);
    EXPECT_NEAR(v.secondKind, 1.0, 1e-6);  // the integral of cos from 0 to pi/2
}

class CircleLanesTest : public ::testing::TestWithParam<CircleLanes> {
  protected:
    void SetUp() override {
        if (!circleLanesAvailable(GetParam()))
            GTEST_SKIP() << lanesName(GetParam()) << ": this processor lacks them";
    }
    static float value(float R, float r, float z) {
        float v;
        circleInfluences(R, r, std::span<const float>(&z, 1), std::span<float>(&v, 1), GetParam());
        return v;
    }
};

TEST_P(CircleLanesTest, EvaluationIsBitIdenticalToTheReference) {
    // Random circles and places, with a share of the awkward places: the axis,
    // the rim, the circle's level, points a hair off the rim or the axis.
    std::mt19937_64 random(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 1000000; ++i) {
        const float R = (i % 13 == 0) ? unit(random) * 1.0e-3f : unit(random) * 20.0f;
        float r = unit(random) * 60.0f;
        float z = unit(random) * 60.0f;
        switch (i % 9) {
            case 0:
                r = R;
                break;
            case 1:
                z = 0.0f;
                break;
            case 2:
                r = 0.0f;
                break;
            case 3:
                r = R + (unit(random) - 0.5f) * 2.0e-5f;
                break;
            case 4:
                r = unit(random) * 2.0e-6f;
                break;
            case 5:
                z = unit(random) * 1.0e-5f;
                break;
            case 6:
                r = R * unit(random);
                z = R * unit(random) * 0.1f;
                break;
            default:
                break;
        }
        if (r < 0.0f) r = 0.0f;
        const float fast = value(R, r, z);
        const float slow = reference::circleInfluence(R, r, z);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(slow))
            << "R " << R << " r " << r << " z " << z;
    }
}

TEST_P(CircleLanesTest, LastOrdinateAtZeroIsBitIdentical) {
    // Only the last ordinate can be 0 (its reciprocal standing as 1.0e35):
    // the complete one when r1 / r2 is so small that m = 1 - mc rounds to 1,
    // the incomplete one when r1 and r2 round to the same value and z / r1 to
    // an amplitude of pi/2. Both ends, and their neighbourhoods, against the
    // straightforward evaluation.
    const float radii[] = {1.0e-4f, 1.0e-3f, 1.0f, 1.0e3f, 1.0e4f, 1.0e6f};
    const float offsets[] = {0.0f, 1.0e-6f, 2.0e-6f, 1.0e-5f, 0.5f, 1.0f, 2.0f};
    const float depths[] = {0.0f, 1.0e-6f, 2.0e-6f, 3.0e-6f, 1.0e-5f,
                            1.0f, 1.0e3f,  1.0e5f,  1.0e7f,  1.0e9f};
    int completeAtZero = 0, incompleteAtZero = 0;
    for (float R : radii)
        for (float f : offsets)
            for (float z : depths) {
                for (const float r : {R + f * R, R + f, R * f}) {
                    const float fast = value(R, r, z);
                    const float slow = reference::circleInfluence(R, r, z);
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(fast),
                              std::bit_cast<std::uint32_t>(slow))
                        << "R " << R << " r " << r << " z " << z;
                    const double R2 = R, r2 = r, z2 = z;
                    const double d = R2 - r2;
                    const double r1 = d == 0.0 ? z2 : std::sqrt(d * d + z2 * z2);
                    const double far = std::sqrt((R2 + r2) * (R2 + r2) + z2 * z2);
                    if (r2 >= 0.000001 && r1 >= 0.000001 && z2 > 0.0) {
                        const double mc = (r1 / far) * (r1 / far);
                        if (1.0 - mc == 1.0) ++completeAtZero;
                        if (mc == 1.0 && z2 / r1 == 1.0) ++incompleteAtZero;
                    }
                }
            }
    // The grid must reach both ends, or it proves nothing about them.
    EXPECT_GT(completeAtZero, 0);
    EXPECT_GT(incompleteAtZero, 0);
}

TEST_P(CircleLanesTest, DepthsTakenTogetherAreBitIdenticalToOneAtATime) {
    // circleInfluences goes through the depths in passes of several at a time;
    // every value must be what the straightforward evaluation gives for its
    // depth alone, whatever the mix of depths at the level, below it, on the
    // rim and on the axis, and whatever the number of depths.
    std::mt19937_64 random(4242);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> depths, values;
    for (int i = 0; i < 20000; ++i) {
        const float R = (i % 11 == 0) ? 0.0f : unit(random) * 20.0f;
        float r = unit(random) * 40.0f;
        switch (i % 5) {
            case 0:
                r = R;
                break;
            case 1:
                r = unit(random) * 1.0e-6f;
                break;
            default:
                break;
        }
        const auto count = static_cast<std::size_t>(i % 70);
        depths.resize(count);
        values.assign(count, -1.0f);
        for (std::size_t k = 0; k < count; ++k) {
            switch (random() % 6) {
                case 0:
                    depths[k] = 0.0f;
                    break;
                case 1:
                    depths[k] = unit(random) * 1.0e-5f;
                    break;
                default:
                    depths[k] = unit(random) * 60.0f;
                    break;
            }
        }
        circleInfluences(R, r, depths, values, GetParam());
        for (std::size_t k = 0; k < count; ++k) {
            const float slow = reference::circleInfluence(R, r, depths[k]);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(values[k]), std::bit_cast<std::uint32_t>(slow))
                << "R " << R << " r " << r << " z " << depths[k] << " at " << k << " of " << count;
        }
    }
}

TEST_P(CircleLanesTest, DepthsTakenTogetherRefuseANegativeRadius) {
    const float depths[] = {0.0f, 1.0f, 2.0f};
    float values[3];
    EXPECT_THROW(circleInfluences(-1.0f, 0.5f, depths, values, GetParam()), Failure);
}

INSTANTIATE_TEST_SUITE_P(EveryWidth, CircleLanesTest, ::testing::ValuesIn(kAllLanes),
                         [](const auto& info) { return std::string(lanesName(info.param)); });

TEST(CircleWidthTest, PreferredLanesAreAvailableAndAtLeastTwo) {
    const CircleLanes preferred = preferredCircleLanes();
    EXPECT_TRUE(circleLanesAvailable(preferred));
    EXPECT_NE(preferred, CircleLanes::One);
}

}  // namespace

void PrintTo(CircleLanes lanes, std::ostream* os) {
    switch (lanes) {
        case CircleLanes::One:
            *os << "one depth at a time";
            return;
        case CircleLanes::Two:
            *os << "two depths at a time";
            return;
        case CircleLanes::Four:
            *os << "four depths at a time";
            return;
        case CircleLanes::Eight:
            *os << "eight depths at a time";
            return;
    }
    *os << lanesName(lanes);
}

}  // namespace settle
