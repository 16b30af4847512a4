#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestNames.h"
#include "settlement/CompressibilityRelation.h"
#include "settlement/SettlementFixtures.h"

namespace settle {
namespace {

using testing::curve;
using testing::singleSlope;

TEST(CompressibilityFormTest, PointCountAndSlopeSignSelectTheForm) {
    EXPECT_EQ(compressibilityForm(curve({{0.01f, 1.0f}, {0.03f, 10.0f}})),
              CompressibilityForm::Curve);
    EXPECT_EQ(compressibilityForm(singleSlope(0.002f)), CompressibilityForm::LogSlope);
    EXPECT_EQ(compressibilityForm(singleSlope(0.0f)), CompressibilityForm::LogSlope);
    EXPECT_EQ(compressibilityForm(singleSlope(-0.002f)), CompressibilityForm::LinearSlope);
    EXPECT_EQ(compressibilityForm(singleSlope(-0.002f, 1)), CompressibilityForm::LinearSlope);
    EXPECT_EQ(compressibilityForm(singleSlope(0.002f, 1)), CompressibilityForm::LogSlope);
    Compressibility negativeCount = singleSlope(0.002f);
    negativeCount.pointCount = -3;
    EXPECT_EQ(compressibilityForm(negativeCount), CompressibilityForm::LogSlope);
}

struct StrainCase {
    const char* what;
    Compressibility relation;
    double pressure;
    double expected;
    double tolerance;  // 0: the stored strain of a point, exactly
};

void PrintTo(const StrainCase& c, std::ostream* os) {
    *os << c.what;
}

class CompressibilityStrainTest : public ::testing::TestWithParam<StrainCase> {};

TEST_P(CompressibilityStrainTest, ReadsTheCurve) {
    const StrainCase& c = GetParam();
    const CurveReading reading = readCurve(c.relation, c.pressure);
    ASSERT_TRUE(reading.defined()) << c.what;
    if (c.tolerance == 0.0)
        EXPECT_EQ(reading.strain, c.expected) << c.what;
    else
        EXPECT_NEAR(reading.strain, c.expected, c.tolerance) << c.what;
}

const Compressibility kTwoPoints = curve({{0.01f, 1.0f}, {0.03f, 10.0f}});
// Not in ascending pressure: the scan still closes the interval at the first
// point, in input order, whose pressure exceeds P.
const Compressibility kUnordered = curve({{0.01f, 1.0f}, {0.05f, 5.0f}, {0.03f, 3.0f}});
// Two points share the pressure 2.0.
const Compressibility kRepeated =
    curve({{0.01f, 1.0f}, {0.02f, 2.0f}, {0.04f, 2.0f}, {0.05f, 4.0f}});
// A non-positive pressure that only the clamping and the equality ever meet.
const Compressibility kNegativeFirst = curve({{0.0f, -1.0f}, {0.02f, 10.0f}});

INSTANTIATE_TEST_SUITE_P(
    Curves, CompressibilityStrainTest,
    ::testing::Values(
        // (1 %, 1.0) and (3 %, 10.0): clamped below, equal to either point,
        // clamped above. The stored strains are 0.01f and 0.03f.
        StrainCase{"below first", kTwoPoints, 0.5, 0.01f, 0.0},
        StrainCase{"equal first", kTwoPoints, 1.0, 0.01f, 0.0},
        StrainCase{"equal last", kTwoPoints, 10.0, 0.03f, 0.0},
        StrainCase{"above last", kTwoPoints, 20.0, 0.03f, 0.0},
        // Half a log cycle: F1 + (F2 - F1) / log10(10) * log10(3.16228) with
        // the stored F1 = 0.0099999998 and F2 - F1 = 0.0199999996, and
        // log10(3.16228) = 0.5000003213: 0.0099999998 + 0.0100000062
        // = 0.0200000060.
        StrainCase{"half a log cycle", kTwoPoints, 3.16228, 0.0200000060, 2e-10},
        // P = 4 closes at (5 %, 5.0), not at (3 %, 3.0):
        // 0.01 + 0.04 * log10(4) / log10(5) = 0.01 + 0.04 * 0.86135312 = 0.04445412.
        StrainCase{"unordered, first exceeding point", kUnordered, 4.0, 0.04445412, 1e-8},
        // P = 2: 0.01 + 0.04 * log10(2) / log10(5) = 0.01 + 0.04 * 0.43067656 = 0.02722706.
        StrainCase{"unordered, inside first segment", kUnordered, 2.0, 0.02722706, 1e-8},
        // P = 6 exceeds every point: the last point in input order (3 %), not
        // the one with the largest pressure (5 %).
        StrainCase{"unordered, above all", kUnordered, 6.0, 0.03f, 0.0},
        // Equal pressures: the first of them answers, and a pressure above
        // both interpolates from the second, with no zero divisor.
        StrainCase{"repeated, equal", kRepeated, 2.0, 0.02f, 0.0},
        // 0.01 + 0.01 * log10(1.5) / log10(2) = 0.01 + 0.01 * 0.5849625 = 0.015849625.
        StrainCase{"repeated, below", kRepeated, 1.5, 0.015849625, 1e-9},
        // 0.04 + 0.01 * log10(3 / 2) / log10(4 / 2) = 0.045849625.
        StrainCase{"repeated, above", kRepeated, 3.0, 0.045849625, 1e-9},
        StrainCase{"non-positive point below", kNegativeFirst, -2.0, 0.0, 0.0},
        StrainCase{"non-positive point equal", kNegativeFirst, -1.0, 0.0, 0.0},
        StrainCase{"non-positive point above", kNegativeFirst, 20.0, 0.02f, 0.0}),
    [](const auto& info) { return testing::caseName(info.param.what); });

TEST(CompressibilityPrecisionTest, ResultIsNotRoundedToSinglePrecision) {
    // 0.01f + (0.03f - 0.01f) * log10(2): the exact double differs from every
    // float; a rounded result would be a float.
    const CurveReading reading = readCurve(kTwoPoints, 2.0);
    ASSERT_TRUE(reading.defined());
    const double strain = reading.strain;
    EXPECT_NEAR(strain, 0.01 + 0.02 * 0.30102999566, 1e-9);
    EXPECT_NE(strain, static_cast<double>(static_cast<float>(strain)));
}

struct UndefinedCase {
    const char* what;
    Compressibility relation;
    double pressure;
    int openingPoint;   // 0-based, the point whose pressure is not positive
    const char* cause;  // as the layer state and the settlement name it
};

void PrintTo(const UndefinedCase& c, std::ostream* os) {
    *os << c.what;
}

class CompressibilityUndefinedTest : public ::testing::TestWithParam<UndefinedCase> {};

// The reading names the opening point, and the cause built from it names the
// pressure, the interval and that point; the layer state and the settlement
// stop the run with it (LayerStateTest, SettlementTest).
TEST_P(CompressibilityUndefinedTest, NonPositivePressureInTheIntervalIsUndefined) {
    const UndefinedCase& c = GetParam();
    const CurveReading reading = readCurve(c.relation, c.pressure);
    EXPECT_FALSE(reading.defined()) << c.what;
    EXPECT_EQ(reading.openingPoint, c.openingPoint) << c.what;
    EXPECT_EQ(undefinedCurveCause(c.relation, 3, reading, "final pressure", c.pressure), c.cause)
        << c.what;
}

const Compressibility kNegativeSegment = curve({{0.01f, -5.0f}, {0.02f, -1.0f}, {0.03f, 10.0f}});

// Read from a deck, the opening point is named with its line.
Compressibility withDeckLines(Compressibility c, int firstLine) {
    for (int i = 0; i < c.pointCount; ++i) c.pointDeckLine[i] = firstLine + i;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Curves, CompressibilityUndefinedTest,
    ::testing::Values(
        UndefinedCase{"negative opening point", kNegativeFirst, 5.0, 0,
                      "final pressure 5 falls between curve points 1 and 2 of compressibility 3, "
                      "and the pressure -1 of point 1 is not positive for the F-log P "
                      "interpolation"},
        UndefinedCase{"zero opening point", curve({{0.0f, 0.0f}, {0.02f, 10.0f}}), 5.0, 0,
                      "final pressure 5 falls between curve points 1 and 2 of compressibility 3, "
                      "and the pressure 0 of point 1 is not positive for the F-log P "
                      "interpolation"},
        // Both ends negative: the ratios are positive and the logarithms
        // finite, but a strain read in log P across negative pressures means
        // nothing.
        UndefinedCase{"negative segment", kNegativeSegment, -3.0, 0,
                      "final pressure -3 falls between curve points 1 and 2 of compressibility "
                      "3, and the pressure -5 of point 1 is not positive for the F-log P "
                      "interpolation"},
        UndefinedCase{"segment from a negative to a positive point", kNegativeSegment, 0.5, 1,
                      "final pressure 0.5 falls between curve points 2 and 3 of compressibility "
                      "3, and the pressure -1 of point 2 is not positive for the F-log P "
                      "interpolation"},
        UndefinedCase{"opening point with its deck line", withDeckLines(kNegativeSegment, 11), 0.5,
                      1,
                      "final pressure 0.5 falls between curve points 2 and 3 of compressibility "
                      "3, and the pressure -1 of point 2 (line 12) is not positive for the F-log "
                      "P interpolation"}),
    [](const auto& info) { return testing::caseName(info.param.what); });

}  // namespace
}  // namespace settle
