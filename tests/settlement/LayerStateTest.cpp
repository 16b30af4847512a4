#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestNames.h"
#include "record/Failure.h"
#include "settlement/LayerState.h"
#include "settlement/SettlementFixtures.h"

namespace settle {
namespace {

using testing::curve;
using testing::LayerSpec;
using testing::makeProblem;
using testing::siDensity;
using testing::singleSlope;

const Compressibility kLogSlope = singleSlope(0.002f);
const Compressibility kTwoPoints = curve({{0.01f, 1.0f}, {0.03f, 10.0f}});

// A profile filled with values no computation gives, so that every field the
// computation should write is seen to be written.
LayerProfile staleProfile() {
    LayerProfile profile;
    for (auto& state : profile.layers) state = {-7.0f, -7.0f, -7.0f, -7.0f};
    profile.sampleDepth.fill(-7.0f);
    profile.sampleCount = -7;
    return profile;
}

struct ExpectedLayer {
    float thickness;
    float centreDepth;
    float overburdenPressure;
};

struct ProfileCase {
    const char* what;
    Problem problem;
    std::vector<ExpectedLayer> layers;
    std::vector<float> sampleDepths;
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.what;
}

class LayerProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(LayerProfileTest, GeometryAndOverburdenPressure) {
    const ProfileCase& c = GetParam();
    LayerProfile profile = staleProfile();
    computeInitialLayerState(c.problem, profile);
    ASSERT_EQ(profile.sampleCount, static_cast<int>(c.sampleDepths.size())) << c.what;
    for (std::size_t s = 0; s < c.sampleDepths.size(); ++s)
        EXPECT_EQ(profile.sampleDepth[s], c.sampleDepths[s]) << c.what << ", sample " << s;
    for (std::size_t l = 0; l < c.layers.size(); ++l) {
        const LayerState& state = profile.layers[l];
        EXPECT_EQ(state.thickness, c.layers[l].thickness) << c.what << ", layer " << l + 1;
        EXPECT_EQ(state.centreDepth, c.layers[l].centreDepth) << c.what << ", layer " << l + 1;
        EXPECT_EQ(state.overburdenPressure, c.layers[l].overburdenPressure)
            << c.what << ", layer " << l + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, LayerProfileTest,
    ::testing::Values(
        // 120 * 10 * 0.5 / 1000 = 0.6 KSF at the centre.
        ProfileCase{"U.S. one layer",
                    makeProblem(kUSCode, {{10.0f, 120.0f}}, {kLogSlope}),
                    {{10.0f, 5.0f, 0.6f}},
                    {0.0f, 5.0f, 10.0f}},
        // Layer 2: all of layer 1 (1.2) plus half of its own 20 ft at 100
        // (100 * 20 * 0.5 / 1000 = 1.0): 2.2 KSF.
        ProfileCase{"U.S. two layers",
                    makeProblem(kUSCode, {{10.0f, 120.0f}, {30.0f, 100.0f}}, {kLogSlope}),
                    {{10.0f, 5.0f, 0.6f}, {20.0f, 20.0f, 2.2f}},
                    {0.0f, 5.0f, 10.0f, 20.0f, 30.0f}},
        // The thickness factor only scales a layer's compression.
        ProfileCase{
            "thickness factors 0 and 2",
            makeProblem(kUSCode, {{10.0f, 120.0f, 1, 2.0f}, {30.0f, 100.0f, 1, 0.0f}}, {kLogSlope}),
            {{10.0f, 5.0f, 0.6f}, {20.0f, 20.0f, 2.2f}},
            {0.0f, 5.0f, 10.0f, 20.0f, 30.0f}},
        // 18.0 kN/m3 is stored as the density 1835.4959717 (18 * 101.972f
        // rounded). 9.80665f = 9.8066500854 times 1835.4959717 times 2 m
        // times 0.5 / 1000 = 18.0000668676 KPA; stored as the nearest float,
        // 18.0000667572 (18.00007 to seven digits, printed 18.000).
        ProfileCase{"S.I. one layer",
                    makeProblem(kSICode, {{2.0f, siDensity(18.0f)}}, {kLogSlope}),
                    {{2.0f, 1.0f, 18.0000667572f}},
                    {0.0f, 1.0f, 2.0f}},
        // The pressure at the top of layer 2 is carried unrounded:
        // h1 = 97.3f (97.3000030518) * 5 * 0.5 / 1000 = 0.2432500076, so the
        // top of layer 2 is at 0.4865000153; h2 = 99.7f (99.6999969482) * 3
        // * 0.5 / 1000 = 0.1495499954; P0 = 0.6360500107 is stored as the
        // float 0.6360499859. Rounding the running pressure first
        // (0.4865000248) would store 0.6360500455 instead.
        ProfileCase{"running pressure unrounded",
                    makeProblem(kUSCode, {{5.0f, 97.3f}, {8.0f, 99.7f}}, {kLogSlope}),
                    {{5.0f, 2.5f, 0.2432500124f}, {3.0f, 6.5f, 0.6360499859f}},
                    {0.0f, 2.5f, 5.0f, 6.5f, 8.0f}},
        ProfileCase{"no layers", makeProblem(kUSCode, {}, {}), {}, {0.0f}}),
    [](const auto& info) { return testing::caseName(info.param.what); });

TEST(LayerInitialStrainTest, CurveLayersReadTheirOwnPressureAndSlopeLayersHoldZero) {
    // Overburden at the centres: layer 1 100 * 10 * 0.5 / 1000 = 0.5 (below
    // the first point); layer 2 1.0 + 1800 * 10 * 0.5 / 1000 = 10.0 (equal
    // to the last point); layer 3 19.0 + 1.0 = 20.0 (above it); the slope
    // layers never read a strain.
    const Problem problem =
        makeProblem(kUSCode,
                    {{10.0f, 100.0f, 1},
                     {20.0f, 1800.0f, 1},
                     {30.0f, 200.0f, 1},
                     {40.0f, 100.0f, 2},
                     {50.0f, 100.0f, 3},
                     {60.0f, 100.0f, 4}},
                    {kTwoPoints, singleSlope(0.002f), singleSlope(-0.002f), singleSlope(0.05f, 1)});
    LayerProfile profile = staleProfile();
    computeInitialLayerState(problem, profile);
    const float expected[] = {0.01f, 0.03f, 0.03f, 0.0f, 0.0f, 0.0f};
    for (int l = 0; l < 6; ++l) EXPECT_EQ(profile.layers[l].initialStrain, expected[l]) << l + 1;
    EXPECT_EQ(profile.layers[1].overburdenPressure, 10.0f);
}

TEST(LayerInitialStrainTest, HalfALogCycleBetweenThePoints) {
    // 632.456f (632.4559937) * 10 * 0.5 / 1000 = 3.1622799683, stored
    // 3.1622800827; F0 = 0.0099999998 + 0.0199999996 * log10(3.1622800827)
    // = 0.0099999998 + 0.0199999996 * 0.5000003 = 0.0200000062: 2.000 %.
    const Problem problem = makeProblem(kUSCode, {{10.0f, 632.456f}}, {kTwoPoints});
    LayerProfile profile = staleProfile();
    computeInitialLayerState(problem, profile);
    EXPECT_NEAR(profile.layers[0].initialStrain, 0.0200000062, 2e-9);
}

TEST(LayerInitialStrainTest, NonPositiveCurvePressureWorksWhereNoInterpolationUsesIt) {
    // Layer 1 carries no weight (P0 = 0): it equals the first point's zero
    // pressure and takes that point's strain. Layer 2 (P0 = 0 + 100 * 10 *
    // 0.5 / 1000 = 0.5) lies above every point of a curve that starts at -1,
    // and takes the last point's strain.
    const Problem problem = makeProblem(
        kUSCode, {{10.0f, 0.0f, 1}, {20.0f, 100.0f, 2}},
        {curve({{0.01f, 0.0f}, {0.02f, 10.0f}}), curve({{0.0f, -1.0f}, {0.02f, 0.25f}})});
    LayerProfile profile = staleProfile();
    computeInitialLayerState(problem, profile);
    EXPECT_EQ(profile.layers[0].initialStrain, 0.01f);
    EXPECT_EQ(profile.layers[1].initialStrain, 0.02f);
}

struct FailureCase {
    const char* what;
    Problem problem;
    const char* message;  // the whole text after the standard prefix
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

class LayerStateFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LayerStateFailureTest, StopsWithOneDiagnosticNamingTheLayer) {
    const FailureCase& c = GetParam();
    LayerProfile profile = staleProfile();
    try {
        computeInitialLayerState(c.problem, profile);
        ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.kind(), FailureKind::Computation);
        EXPECT_EQ(f.diagnostic(), std::string("severe (602): ") + c.message) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Undefined, LayerStateFailureTest,
    ::testing::Values(
        // Layer 2's P0 = 2 * (200 * 10 * 0.5 / 1000) + 100 * 10 * 0.5 / 1000
        // = 2.5 lies between -1 and 10.
        FailureCase{"negative curve pressure in the interval",
                    makeProblem(kUSCode, {{10.0f, 200.0f, 1}, {20.0f, 100.0f, 2}},
                                {kLogSlope, curve({{0.0f, -1.0f}, {0.02f, 10.0f}})}),
                    "layer 2: overburden pressure 2.5 falls between curve points 1 and 2 of "
                    "compressibility 2, and the pressure -1 of point 1 is not positive for the "
                    "F-log P interpolation"},
        // No weight: P0 = 0 lies between -2 and 1, where log10(0 / -2) has no
        // value.
        FailureCase{
            "zero overburden in a segment from a negative pressure",
            makeProblem(kUSCode, {{10.0f, 0.0f, 1}}, {curve({{0.01f, -2.0f}, {0.02f, 1.0f}})}),
            "layer 1: overburden pressure 0 falls between curve points 1 and 2 of "
            "compressibility 1, and the pressure -2 of point 1 is not positive for the "
            "F-log P interpolation"},
        // Layer 2 spans from -3e38 to 3e38 ft: 6e38 does not fit a float.
        FailureCase{"thickness beyond range",
                    makeProblem(kUSCode, {{-3.0e38f, 1.0f}, {3.0e38f, 1.0f}}, {kLogSlope}),
                    "layer 2: thickness 6e+38 is beyond the single-precision range"},
        // 3e38 * 1e10 * 0.5 / 1000 = 1.5e45 KSF.
        FailureCase{"overburden beyond range",
                    makeProblem(kUSCode, {{1.0e10f, 3.0e38f}}, {kLogSlope}),
                    "layer 1: overburden pressure 1.5e+45 is beyond the single-precision "
                    "range"}),
    [](const auto& info) { return testing::caseName(info.param.what); });

}  // namespace
}  // namespace settle
