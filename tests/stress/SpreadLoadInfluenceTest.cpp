#include <gtest/gtest.h>

#include <optional>

#include "TestNames.h"
#include "stress/SpreadLoadInfluence.h"

namespace settle {
namespace {

struct SpreadCase {
    std::int32_t method;
    float upperDepth, lowerDepth, sizeY, sizeX, d, cx, cy, px, py;
    double expected;
    const char* why;
};

void PrintTo(const SpreadCase& c, std::ostream* os) {
    using testing::shortestReal;
    *os << "method " << c.method << ", " << shortestReal(c.sizeX) << " x " << shortestReal(c.sizeY)
        << " at (" << shortestReal(c.cx) << ", " << shortestReal(c.cy) << ") from depth "
        << shortestReal(c.upperDepth) << " to " << shortestReal(c.lowerDepth) << ", point ("
        << shortestReal(c.px) << ", " << shortestReal(c.py) << ") at depth " << shortestReal(c.d)
        << " -> " << shortestReal(static_cast<float>(c.expected));
}

class SpreadLoadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadLoadTest, Value) {
    const SpreadCase& c = GetParam();
    const std::optional<float> v = checkedSpreadLoadInfluence(
        c.method, c.upperDepth, c.lowerDepth, c.sizeY, c.sizeX, c.d, c.cx, c.cy, c.px, c.py);
    ASSERT_TRUE(v.has_value()) << c.why;
    // Every expected value is one over a product of small integers, which the
    // single-precision result must hold to the last bit.
    EXPECT_EQ(*v, static_cast<float>(c.expected)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedAndDerived, SpreadLoadTest,
    ::testing::Values(
        SpreadCase{1, 0, 10, 2, 2, 20, 0, 0, 0, 0, 1.0 / 144.0, "method 1: z = 10, 1/144"},
        SpreadCase{2, 4, 10, 2, 2, 20, 0, 0, 0, 0, 1.0 / 196.0, "method 2: origin 8, 1/196"},
        SpreadCase{3, 0, 10, 2, 2, 20, 0, 0, 0, 0, 1.0 / 144.0, "method 3 as method 1"},
        SpreadCase{0, 0, 10, 2, 2, 20, 0, 0, 0, 0, 0.0, "method 0 carries nothing"},
        SpreadCase{4, 0, 10, 2, 2, 20, 0, 0, 0, 0, 0.0, "method 4 carries nothing"},
        SpreadCase{1, 0, 10, 2, 2, 5, 0, 0, 0, 0, 0.0, "above the origin"},
        SpreadCase{1, 0, 10, 2, 2, 10, 0, 0, 0, 0, 0.0, "at the origin"},
        SpreadCase{1, 0, 10, 2, 2, 10.00001f, 0, 0, 0, 0, 0.0,
                   "z = 9.5e-6 (ten float steps at 10), below 0.00001"},
        SpreadCase{1, 0, 0, 4, 2, 2, 0, 0, 2, 3, 1.0 / 24.0, "on both band limits"},
        SpreadCase{1, 0, 0, 4, 2, 2, 0, 0, -2, -3, 1.0 / 24.0, "on the other band limits"},
        SpreadCase{1, 0, 0, 4, 2, 2, 0, 0, 2.01f, 0, 0.0, "beyond the X band"},
        SpreadCase{1, 0, 0, 4, 2, 2, 0, 0, 0, -3.5f, 0.0, "below the Y band"},
        // Method 2 from 0 to 3 starts at 2; at depth 4, z = 2 and a 2 x 2 area
        // has spread to 4 x 4 around (5, 5): 1/16, its bands 3..7.
        SpreadCase{2, 0, 3, 2, 2, 4, 5, 5, 7, 3, 1.0 / 16.0, "derived: method 2 corner"},
        // A zero-size spread area is a point load spread to z x z.
        SpreadCase{1, 0, 1, 0, 0, 3, 0, 0, 1, 0, 0.25, "derived: zero size, z = 2"}),
    [](const auto& info) { return testing::caseName(info.param.why); });

TEST(SpreadLoadTest, OriginByMethod) {
    EXPECT_EQ(spreadOrigin(1, 4, 10), 10.0);
    EXPECT_EQ(spreadOrigin(3, 4, 10), 10.0);
    EXPECT_EQ(spreadOrigin(2, 4, 10), 8.0);
    EXPECT_FALSE(spreadOrigin(0, 4, 10).has_value());
    EXPECT_FALSE(spreadOrigin(-1, 4, 10).has_value());
}

TEST(SpreadLoadTest, SpreadBeginsAtTheFifthDecimalBelowTheOrigin) {
    // Eleven float steps below 10 the depth z = 1.05e-5 passes the limit.
    const float d = 10.0000105f;
    const double z = static_cast<double>(d) - 10.0;
    ASSERT_GE(z, static_cast<double>(0.00001f));
    EXPECT_EQ(checkedSpreadLoadInfluence(1, 0, 10, 2, 2, d, 0, 0, 0, 0),
              static_cast<float>(1.0 / ((z + 2.0) * (z + 2.0))));
}

// The stress computation refuses the missing value as a computation failure
// naming the area, the point and the sample (StressIncreaseTest).
TEST(SpreadLoadTest, NonPositiveDivisorHasNoValue) {
    // XLEN -2 at z = 2: the X band shrinks to the centre line and the divisor
    // (z + YLEN)(z + XLEN) is 0 there.
    EXPECT_FALSE(checkedSpreadLoadInfluence(1, 0, 0, 4, -2, 2, 0, 0, 0, 0).has_value());
    // Off the centre line the point lies outside the band and simply gets 0.
    EXPECT_EQ(checkedSpreadLoadInfluence(1, 0, 0, 4, -2, 2, 0, 0, 0.1f, 0), 0.0f);
}

}  // namespace
}  // namespace settle
