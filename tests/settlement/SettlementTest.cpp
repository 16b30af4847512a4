#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestNames.h"
#include "record/Failure.h"
#include "settlement/Settlement.h"
#include "settlement/SettlementFixtures.h"

namespace settle {
namespace {

using testing::curve;
using testing::LayerSpec;
using testing::makeProblem;
using testing::singleSlope;

constexpr float kStale = -7.0f;  // a value no computation gives

SettlementResults staleResults() {
    SettlementResults r;
    for (auto& row : r.averageStressIncrease) row.fill(kStale);
    for (auto& row : r.layerSettlement) row.fill(kStale);
    r.totalSettlement.fill(kStale);
    return r;
}

// ---------------------------------------------------------------------------
// Average stress increase

TEST(SettlementAverageTest, SimpsonsRuleOverEachLayerFromTheFirstLayer) {
    // Two layers; samples 0..4 below each point. Point 1 starts at layer 1,
    // point 2 at layer 2, point 3 beyond the profile.
    const Problem problem =
        makeProblem(kUSCode, {{10.0f, 100.0f}, {20.0f, 100.0f}}, {singleSlope(-0.001f)}, {1, 2, 3});
    StressIncreases stress{};
    for (int p = 0; p < 3; ++p) stress[p] = {1.0f, 2.0f, 3.0f, 5.0f, 9.0f};
    SettlementResults results = staleResults();
    computeAverageStressIncrease(problem, stress, results);

    // Layer 1: (1 + 4 * 2 + 3) / 6 = 2. Layer 2 shares sample 2 as its top:
    // (3 + 4 * 5 + 9) / 6 = 32 / 6 = 5.3333333, rounded once to a float.
    const float layer2 = static_cast<float>(32.0 / 6.0);
    EXPECT_EQ(results.averageStressIncrease[0][0], 2.0f);
    EXPECT_EQ(results.averageStressIncrease[0][1], layer2);
    EXPECT_EQ(results.averageStressIncrease[1][0], 0.0f);
    EXPECT_EQ(results.averageStressIncrease[1][1], layer2);
    EXPECT_EQ(results.averageStressIncrease[2][0], 0.0f);
    EXPECT_EQ(results.averageStressIncrease[2][1], 0.0f);
}

TEST(SettlementAverageTest, CentreTermIsAddedBeforeTopAndBottom) {
    // Top 2^60 and bottom -2^60 around a centre of 1: 4 + 2^60 is 2^60 in
    // double (the spacing there is 256), so ((4 * 1 + top) + bottom) / 6 is
    // 0. Adding top and bottom first would give 4 / 6.
    const Problem problem = makeProblem(kUSCode, {{10.0f, 100.0f}}, {singleSlope(-0.001f)}, {1});
    StressIncreases stress{};
    stress[0] = {std::ldexp(1.0f, 60), 1.0f, -std::ldexp(1.0f, 60)};
    SettlementResults results = staleResults();
    computeAverageStressIncrease(problem, stress, results);
    EXPECT_EQ(results.averageStressIncrease[0][0], 0.0f);
}

// ---------------------------------------------------------------------------
// Settlement of one layer below one point

struct LayerCase {
    const char* what;
    int unitSystem;
    Compressibility relation;
    float thicknessFactor;
    float overburdenPressure;  // P0
    float initialStrain;       // F0, as the initial state stores it
    float averageIncrease;     // the average stress increase
    double exact;              // the formula's value in real numbers
};

void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.what;
}

class SettlementLayerTest : public ::testing::TestWithParam<LayerCase> {};

// A 10 ft (or 10 m) layer below one point; the stored settlement is the float
// nearest to the exact value of its formula, and so is the total.
TEST_P(SettlementLayerTest, StoresTheNearestFloatToTheFormula) {
    const LayerCase& c = GetParam();
    const Problem problem =
        makeProblem(c.unitSystem, {{10.0f, 100.0f, 1, c.thicknessFactor}}, {c.relation}, {1});
    LayerProfile profile;
    profile.layers[0] = {10.0f, 5.0f, c.overburdenPressure, c.initialStrain};
    SettlementResults results = staleResults();
    results.averageStressIncrease[0][0] = c.averageIncrease;
    computeSettlements(problem, profile, results);
    const float expected = static_cast<float>(c.exact);
    EXPECT_EQ(results.layerSettlement[0][0], expected) << c.what;
    EXPECT_EQ(results.totalSettlement[0], expected) << c.what;
}

const Compressibility kLinear = singleSlope(-0.001f);  // -0.1 % per ksf
const Compressibility kLog = singleSlope(0.05f);       // 5 % per log cycle
const Compressibility kTwoPoints = curve({{0.01f, 1.0f}, {0.03f, 10.0f}});
// Stored values used below: 0.001f = 0.0010000000475, 0.05f = 0.0500000007,
// 0.01f = 0.0099999998, 0.03f = 0.0299999993, 0.03f - 0.01f = 0.0199999996.

INSTANTIATE_TEST_SUITE_P(
    Forms, SettlementLayerTest,
    ::testing::Values(
        // 10 * 0.0010000000475 * 2 * 12 = 0.2400000114 in (0.240).
        LayerCase{"F-P slope", kUSCode, kLinear, 1.0f, 1.0f, 0.0f, 2.0f, 0.2400000114},
        // 0.0500000007 * 10 * log10(10 / 1) * 12 = 6.0000000894 in (6.000).
        LayerCase{"F-log P slope", kUSCode, kLog, 1.0f, 1.0f, 0.0f, 9.0f, 6.0000000894},
        // P1 = 1 + 2.1623000336 (2.1623f) = 3.1623000336, log10 = 0.5000030831;
        // F1 = 0.0099999998 + 0.0199999996 * 0.5000030831 = 0.0200000612;
        // (0.0200000612 - 0.0099999998) * 10 / 0.9900000002 * 12
        // = 1.2121286590 in (1.212).
        LayerCase{"curve", kUSCode, kTwoPoints, 1.0f, 1.0f, 0.01f, 2.1623f, 1.2121286590},
        // Above the last point F1 = 0.0299999993:
        // 0.0199999996 * 10 / 0.9900000002 * 12 = 2.4242423695 in.
        LayerCase{"curve above its last point", kUSCode, kTwoPoints, 1.0f, 1.0f, 0.01f, 19.0f,
                  2.4242423695},
        // The segment from -1 is never interpolated: P0 = 1 equals point 2
        // (F0 = 0.02f = 0.0199999996) and P1 = 10 equals point 3 (0.04f =
        // 0.0399999991): 0.0199999996 * 10 / 0.9800000004 * 12 = 2.4489795360.
        LayerCase{"curve with an unused non-positive point", kUSCode,
                  curve({{0.0f, -1.0f}, {0.02f, 1.0f}, {0.04f, 10.0f}}), 1.0f, 1.0f, 0.02f, 9.0f,
                  2.4489795360},
        LayerCase{"thickness factor 0", kUSCode, kLinear, 0.0f, 1.0f, 0.0f, 2.0f, 0.0},
        // 20 * 0.0010000000475 * 2 * 12 = 0.4800000228.
        LayerCase{"thickness factor 2", kUSCode, kLinear, 2.0f, 1.0f, 0.0f, 2.0f, 0.4800000228},
        LayerCase{"F-P slope, no increase", kUSCode, kLinear, 1.0f, 1.0f, 0.0f, 0.0f, 0.0},
        LayerCase{"F-log P slope, no increase", kUSCode, kLog, 1.0f, 1.0f, 0.0f, 0.0f, 0.0},
        LayerCase{"zero F-log P slope", kUSCode, singleSlope(0.0f), 1.0f, 1.0f, 0.0f, 9.0f, 0.0},
        // Heave under a net unloading.
        LayerCase{"F-P slope heave", kUSCode, kLinear, 1.0f, 1.0f, 0.0f, -2.0f, -0.2400000114},
        // 0.0500000007 * 10 * log10(1 / 10) * 12 = -6.0000000894.
        LayerCase{"F-log P slope heave", kUSCode, kLog, 1.0f, 10.0f, 0.0f, -9.0f, -6.0000000894},
        // P1 = 10 - 6.8377199173 (-6.83772f) = 3.1622800827, log10 = 0.5000003327;
        // F1 = 0.0099999998 + 0.0199999996 * 0.5000003327 = 0.0200000062;
        // (0.0200000062 - 0.0299999993) * 10 / 0.9700000007 * 12 = -1.2371125504.
        LayerCase{"curve heave", kUSCode, kTwoPoints, 1.0f, 10.0f, 0.03f, -6.83772f, -1.2371125504},
        // P0 = 0.5 and P1 = 0.25 both read the first point's strain.
        LayerCase{"curve, both pressures below the first point", kUSCode, kTwoPoints, 1.0f, 0.5f,
                  0.01f, -0.25f, 0.0},
        // The same layers in metres and kilopascals, settlements in mm:
        // 10 * 0.0010000000475 * 2 * 1000 = 20.0000009500.
        LayerCase{"S.I. F-P slope", kSICode, kLinear, 1.0f, 1.0f, 0.0f, 2.0f, 20.0000009500},
        // 0.0500000007 * 10 * 1 * 1000 = 500.0000074506.
        LayerCase{"S.I. F-log P slope", kSICode, kLog, 1.0f, 1.0f, 0.0f, 9.0f, 500.0000074506},
        // 0.0100000614 * 10 / 0.9900000002 * 1000 = 101.0107215860.
        LayerCase{"S.I. curve", kSICode, kTwoPoints, 1.0f, 1.0f, 0.01f, 2.1623f, 101.0107215860},
        // The final pressure reaches the curve unrounded: 0.1f + 9.9f =
        // 0.1000000015 + 9.8999996185 = 9.9999996200, which would round to the
        // float 10.0 and read 0.5 exactly. Unrounded, log10(9.99999962 / 9)
        // = 0.0457574740 against log10(10 / 9) = 0.0457574906, so F1 = 0.5 *
        // (1 - 3.6065e-7) = 0.4999998197 and 0.4999998197 * 10 * 12 =
        // 59.9999783612, stored 59.9999771 rather than 60.
        LayerCase{"final pressure unrounded", kUSCode, curve({{0.0f, 9.0f}, {0.5f, 10.0f}}), 1.0f,
                  0.1f, 0.0f, 9.9f, 59.9999783612}),
    [](const auto& info) { return testing::caseName(info.param.what); });

// ---------------------------------------------------------------------------
// Sums over the layers

TEST(SettlementSumTest, StartsAtTheFirstLayerAndGivesZerosAboveIt) {
    // Four 1 ft layers of F-P slope 50 % per ksf: 1 * 0.5 * average * 12 =
    // 6 * average. Stresses rising 0, 1, ..., 8 with the samples give the
    // averages (4 (2L - 1) + 2L - 2 + 2L) / 6 = 2L - 1: 1, 3, 5, 7, so the
    // layer settlements are 6, 18, 30, 42.
    const Problem problem =
        makeProblem(kUSCode, {{1.0f, 100.0f}, {2.0f, 100.0f}, {3.0f, 100.0f}, {4.0f, 100.0f}},
                    {singleSlope(-0.5f)}, {1, 3, 5});
    LayerProfile profile;
    for (int l = 0; l < 4; ++l)
        profile.layers[l] = {1.0f, 0.5f + static_cast<float>(l), 1.0f, 0.0f};
    StressIncreases stress{};
    for (int p = 0; p < 3; ++p)
        for (int s = 0; s < 9; ++s) stress[p][s] = static_cast<float>(s);
    SettlementResults results = staleResults();
    computeAverageStressIncrease(problem, stress, results);
    computeSettlements(problem, profile, results);

    const float all[] = {6.0f, 18.0f, 30.0f, 42.0f};
    for (int l = 0; l < 4; ++l) EXPECT_EQ(results.layerSettlement[0][l], all[l]) << l + 1;
    EXPECT_EQ(results.totalSettlement[0], 96.0f);

    // First layer 3: layers 1 and 2 hold zeros; the total is 30 + 42.
    const float fromThird[] = {0.0f, 0.0f, 30.0f, 42.0f};
    const float averagesFromThird[] = {0.0f, 0.0f, 5.0f, 7.0f};
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(results.averageStressIncrease[1][l], averagesFromThird[l]) << l + 1;
        EXPECT_EQ(results.layerSettlement[1][l], fromThird[l]) << l + 1;
    }
    EXPECT_EQ(results.totalSettlement[1], 72.0f);

    // First layer 5, beyond the four layers: nothing at all.
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(results.averageStressIncrease[2][l], 0.0f) << l + 1;
        EXPECT_EQ(results.layerSettlement[2][l], 0.0f) << l + 1;
    }
    EXPECT_EQ(results.totalSettlement[2], 0.0f);
}

TEST(SettlementSumTest, TotalIsRoundedAfterEveryAddition) {
    // F-P slope 100 % per ksf on 1 ft layers: 12 * average. Layer 1 settles
    // 12; layers 2 and 3 settle 12 * 2^-25 = 3.58e-7 each, less than half the
    // float spacing at 12 (9.54e-7), so each addition leaves 12. Summed in
    // double first, 12 + 7.15e-7 would round up to 12.00000095.
    const Problem problem = makeProblem(kUSCode, {{1.0f, 100.0f}, {2.0f, 100.0f}, {3.0f, 100.0f}},
                                        {singleSlope(-1.0f)}, {1});
    LayerProfile profile;
    for (int l = 0; l < 3; ++l) profile.layers[l] = {1.0f, 0.5f, 1.0f, 0.0f};
    SettlementResults results = staleResults();
    results.averageStressIncrease[0][0] = 1.0f;
    results.averageStressIncrease[0][1] = std::ldexp(1.0f, -25);
    results.averageStressIncrease[0][2] = std::ldexp(1.0f, -25);
    computeSettlements(problem, profile, results);
    EXPECT_EQ(results.layerSettlement[0][2], 12.0f * std::ldexp(1.0f, -25));
    EXPECT_EQ(results.totalSettlement[0], 12.0f);
}

// ---------------------------------------------------------------------------
// Undefined results

struct UndefinedCase {
    const char* what;
    Compressibility relation;  // of layer 3
    float overburdenPressure;
    float initialStrain;
    float averageIncrease;
    float thickness;
    const char* message;  // the whole text after the standard prefix
};

void PrintTo(const UndefinedCase& c, std::ostream* os) {
    *os << c.what;
}

class SettlementUndefinedTest : public ::testing::TestWithParam<UndefinedCase> {};

// Three layers; point 1 starts below the profile and computes nothing, point 2
// starts at layer 1: layers 1 and 2 are sound and layer 3 is not.
TEST_P(SettlementUndefinedTest, StopsWithOneDiagnosticNamingPointAndLayer) {
    const UndefinedCase& c = GetParam();
    const Problem problem =
        makeProblem(kUSCode, {{1.0f, 100.0f, 1}, {2.0f, 100.0f, 1}, {3.0f, 100.0f, 2}},
                    {singleSlope(-0.5f), c.relation}, {4, 1});
    LayerProfile profile;
    profile.layers[0] = {1.0f, 0.5f, 1.0f, 0.0f};
    profile.layers[1] = {1.0f, 1.5f, 1.0f, 0.0f};
    profile.layers[2] = {c.thickness, 2.5f, c.overburdenPressure, c.initialStrain};
    SettlementResults results = staleResults();
    results.averageStressIncrease[1] = {1.0f, 1.0f, c.averageIncrease};
    try {
        computeSettlements(problem, profile, results);
        ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.kind(), FailureKind::Computation);
        EXPECT_EQ(f.diagnostic(), std::string("severe (602): ") + c.message) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Undefined, SettlementUndefinedTest,
    ::testing::Values(
        // 1 + (-1.512f) = -0.5119999647.
        UndefinedCase{"negative final pressure, F-log P", singleSlope(0.05f), 1.0f, 0.0f, -1.512f,
                      1.0f,
                      "settlement point 2, layer 3: final pressure -0.512 is not positive for "
                      "the F-log P slope"},
        UndefinedCase{"zero final pressure, F-log P", singleSlope(0.05f), 1.0f, 0.0f, -1.0f, 1.0f,
                      "settlement point 2, layer 3: final pressure 0 is not positive for the "
                      "F-log P slope"},
        // A zero slope still takes the logarithm of the ratio.
        UndefinedCase{"zero overburden, zero F-log P slope", singleSlope(0.0f), 0.0f, 0.0f, 1.0f,
                      1.0f,
                      "settlement point 2, layer 3: overburden pressure 0 is not positive for "
                      "the F-log P slope"},
        UndefinedCase{"negative overburden, F-log P", singleSlope(0.05f), -0.25f, 0.0f, 1.0f, 1.0f,
                      "settlement point 2, layer 3: overburden pressure -0.25 is not positive "
                      "for the F-log P slope"},
        // P0 = 20 lies above the curve (F0 = 0.02); P1 = 5 falls in the
        // segment from -1.
        UndefinedCase{"final pressure on a segment from a negative pressure",
                      curve({{0.0f, -1.0f}, {0.02f, 10.0f}}), 20.0f, 0.02f, -15.0f, 1.0f,
                      "settlement point 2, layer 3: final pressure 5 falls between curve points "
                      "1 and 2 of compressibility 2, and the pressure -1 of point 1 is not "
                      "positive for the F-log P interpolation"},
        // F0 = 1: the division by 1 - F0 has no value.
        UndefinedCase{"initial strain 100 %", curve({{1.0f, 1.0f}, {1.2f, 10.0f}}), 0.5f, 1.0f,
                      1.0f, 1.0f,
                      "settlement point 2, layer 3: initial strain 100 % at overburden pressure "
                      "0.5 is not below 100 %"},
        UndefinedCase{"initial strain above 100 %", curve({{1.5f, 1.0f}, {1.6f, 10.0f}}), 0.5f,
                      1.5f, 1.0f, 1.0f,
                      "settlement point 2, layer 3: initial strain 150 % at overburden pressure "
                      "0.5 is not below 100 %"},
        // 1e30 ft * 0.5 * 1e30 ksf * 12 = 6e60 in.
        UndefinedCase{"layer settlement beyond range", singleSlope(-0.5f), 1.0f, 0.0f, 1.0e30f,
                      1.0e30f,
                      "settlement point 2, layer 3: layer settlement 6e+60 is beyond the "
                      "single-precision range"}),
    [](const auto& info) { return testing::caseName(info.param.what); });

TEST(SettlementRangeTest, TotalBeyondRangeStopsAtTheLayerThatOverflowsIt) {
    // Two 1 ft layers of F-P slope 50 % per ksf under 5e37 ksf: each settles
    // 1 * 0.5 * 5e37 * 12 = 3e38 in, which fits; their sum 6e38 does not.
    const Problem problem =
        makeProblem(kUSCode, {{1.0f, 100.0f}, {2.0f, 100.0f}}, {singleSlope(-0.5f)}, {1});
    LayerProfile profile;
    for (int l = 0; l < 2; ++l) profile.layers[l] = {1.0f, 0.5f, 1.0f, 0.0f};
    SettlementResults results = staleResults();
    results.averageStressIncrease[0][0] = 5.0e37f;
    results.averageStressIncrease[0][1] = 5.0e37f;
    try {
        computeSettlements(problem, profile, results);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.diagnostic(),
                  "severe (602): settlement point 1, layer 2: total settlement 6e+38 is beyond "
                  "the single-precision range");
    }
}

}  // namespace
}  // namespace settle
