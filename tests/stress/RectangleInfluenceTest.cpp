/*
 * Checks the stress influence of a uniformly loaded rectangle in two stages. The closed form for
 * the point under a corner is held to worked values. Then a plan point is placed relative to an
 * area, giving distances to its four side lines and a region number, and that placement is turned
 * into an influence at a depth. Expected values come from adding and subtracting corner
 * rectangles, or at depth zero from fixed fractions. Most tests are tables of parameters whose
 * rows supply their own test names and failure texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AreaFixtures.h"
#include "TestNames.h"
#include "stress/RectangleInfluence.h"

namespace settle {
namespace {

// The five-decimal count of an influence value, as the stress sum uses it.
double fiveDecimals(double value) {
    // Truncates rather than rounds, so 0.00796 computed as 0.0079597 counts as 795, not 796. The
    // result is a whole number, which lets the tests compare it exactly.
    return std::trunc(value * 100000.0);
}

// The area is centred on (x, y), and slope is the tangent of its turn: 1.0f means 45 degrees.
LoadedArea rectangle(float x, float y, float xLength, float yLength, float slope) {
    return settle::testing::planArea(Rectangle, x, y, xLength, yLength, slope);
}

using settle::testing::pointAt;
using settle::testing::shortestReal;

// "(3, 0.5)"
std::string pair(float a, float b) {
    return "(" + shortestReal(a) + ", " + shortestReal(b) + ")";
}

// "2 x 2 at (0, 0), slope 0"
std::string areaText(const LoadedArea& a) {
    return shortestReal(a.xLength) + " x " + shortestReal(a.yLength) + " at " + pair(a.x, a.y) +
           ", slope " + shortestReal(a.slope);
}

// A tolerance of 5e-7 is half a unit in the sixth decimal, the precision of the expected values. A
// tolerance of 0.0 demands exactly the expected value.
struct CornerCase {
    float m, n;
    double expected;
    double tolerance;
    const char* why;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay in the same
// namespace as the struct; otherwise failures would show the raw bytes of the row.
void PrintTo(const CornerCase& c, std::ostream* os) {
    *os << "m " << shortestReal(c.m) << ", n " << shortestReal(c.n) << " -> "
        << shortestReal(c.expected) << " (" << c.why << ")";
}

class CornerInfluenceTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerInfluenceTest, MatchesClosedForm) {
    const CornerCase& c = GetParam();
    EXPECT_NEAR(rectangleCornerInfluence(c.m, c.n), c.expected, c.tolerance) << c.why;
    // Exact equality, with no tolerance: a change to the formula that rounds differently when m
    // and n trade places fails here even if both values are accurate.
    EXPECT_EQ(rectangleCornerInfluence(c.m, c.n), rectangleCornerInfluence(c.n, c.m))
        << "symmetric in m and n: " << c.why;
}

// With V = m^2 + n^2 + 1, the row m = n = 3 has V = 19 against m^2 n^2 = 81, so the arctangent is
// about -0.902 and becomes 2.240 after adding 3.141593. With the first term 0.826 the sum is
// 3.066, and over 12.56637 that is 0.24394. Without the added 3.141593 the value would be
// negative.
INSTANTIATE_TEST_SUITE_P(
    WorkedAndDerived, CornerInfluenceTest,
    ::testing::Values(CornerCase{1.0f, 1.0f, 0.175221, 5e-7, "unit square"},
                      CornerCase{2.0f, 1.0f, 0.199941, 5e-7, "two by one"},
                      CornerCase{3.0f, 3.0f, 0.243940, 5e-7,
                                 "V < m^2 n^2: negative arctangent plus 3.141593"},
                      CornerCase{0.0f, 5.0f, 0.0, 0.0, "no width"},
                      CornerCase{0.0f, 0.0f, 0.0, 0.0, "no rectangle"},
                      CornerCase{1.0e-8f, 1.0f, 0.0, 0.0, "2mn = 2e-8 below 1e-7"},
                      // m = n = 2: V = 9, m^2n^2 = 16, first term 2*4*3*10/(25*9) = 16/15,
                      // angle atan(24/-7) + 3.141593 = 1.854591; (1.854591 + 1.066667)/12.56637.
                      CornerCase{2.0f, 2.0f, 0.232466, 5e-7, "derived: m = n = 2"},
                      // m = n = sqrt(1 + sqrt 2): V = m^2n^2 = 3 + 2 sqrt 2, the angle is pi/2
                      // and the first term (V + 1)/V; (pi/2 + 1 + 1/V)/12.56637 = 0.218231.
                      CornerCase{1.5537740f, 1.5537740f, 0.218231, 1e-6, "derived: V = m^2 n^2"},
                      // Very wide both ways the corner carries a quarter.
                      CornerCase{1000.0f, 1000.0f, 0.25, 1e-5, "limit 1/4"}),
    [](const auto& info) {
        // Parameter names must be distinct within a suite, so two rows with the same m and n would
        // collide. Here testing means settle::testing, which is why GoogleTest's own namespace is
        // written with leading colons.
        return "M" + testing::identifier(shortestReal(info.param.m)) + "_N" +
               testing::identifier(shortestReal(info.param.n));
    });

struct PlacementCase {
    LoadedArea area;
    SettlementPoint point;
    float z;
    // In the rows the order is the distances to sides 1-4, 2-3, 1-2 and 4-3, then the lengths of
    // sides 1-2 and 1-4, then the region. Distances are never negative; the region tells on which
    // side the point lies.
    RectanglePlacement expected;
    double fiveDecimalCount;
    // Serves both as failure text and as the source of the test's name, so it should differ from
    // row to row.
    const char* why;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << "point " << pair(c.point.x, c.point.y) << " at z " << shortestReal(c.z) << " under "
        << areaText(c.area) << " -> region " << c.expected.region << ", influence "
        << shortestReal(c.fiveDecimalCount / 100000.0);
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, OffsetsRegionAndInfluence) {
    const PlacementCase& c = GetParam();
    // The influence below is computed from this placement, so the three-decimal truncation of the
    // distances enters the expected count too.
    const RectanglePlacement p = rectanglePlacement(c.area, c.point);
    EXPECT_EQ(p.region, c.expected.region) << c.why;
    // EXPECT_FLOAT_EQ allows four float steps, far finer than the third decimal, so a distance
    // rounded up instead of truncated would still fail.
    EXPECT_FLOAT_EQ(p.offset14, c.expected.offset14) << c.why;
    EXPECT_FLOAT_EQ(p.offset23, c.expected.offset23) << c.why;
    EXPECT_FLOAT_EQ(p.offset12, c.expected.offset12) << c.why;
    EXPECT_FLOAT_EQ(p.offset43, c.expected.offset43) << c.why;
    EXPECT_FLOAT_EQ(p.length12, c.expected.length12) << c.why;
    EXPECT_FLOAT_EQ(p.length14, c.expected.length14) << c.why;
    EXPECT_EQ(fiveDecimals(rectangleInfluence(p, c.z)), c.fiveDecimalCount) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Worked, PlacementTest,
    ::testing::Values(PlacementCase{rectangle(0, 0, 2, 2, 0),
                                    pointAt(0, 0),
                                    1.0f,
                                    {1, 1, 1, 1, 2, 2, 9},
                                    70088,
                                    "square, centre"},
                      PlacementCase{rectangle(0, 0, 2, 2, 1.0f),
                                    pointAt(0, 0),
                                    1.0f,
                                    {1, 1, 1, 1, 2, 2, 9},
                                    70088,
                                    "square turned 45 degrees, centre"},
                      PlacementCase{rectangle(0, 0, 2, 2, 0),
                                    pointAt(3, 0.5f),
                                    1.0f,
                                    {4, 2, 1.5f, 0.5f, 2, 2, 1},
                                    795,
                                    "square, beyond side 2-3"},
                      PlacementCase{rectangle(0, 0, 4, 2, 0),
                                    pointAt(-3, -2),
                                    2.0f,
                                    {1, 5, 1, 3, 4, 2, 7},
                                    4318,
                                    "beyond corner 1"},
                      PlacementCase{rectangle(10, 5, 6, 3, 0.5f),
                                    pointAt(12, 9),
                                    2.5f,
                                    {6.577f, 0.577f, 4.183f, 1.183f, 6, 3, 3},
                                    7420,
                                    "rotated, beyond corner 3"},
                      // On the middle of a side the two halves are 2 x 1 rectangles:
                      // 2 * C(2, 1) = 0.399882.
                      PlacementCase{rectangle(0, 0, 2, 2, 0),
                                    pointAt(1, 0),
                                    1.0f,
                                    {2, 0, 1, 1, 2, 2, 9},
                                    39988,
                                    "derived: middle of a side"},
                      // On a corner only the whole 2 x 2 rectangle remains: C(2, 2) = 0.232466.
                      PlacementCase{rectangle(0, 0, 2, 2, 0),
                                    pointAt(1, 1),
                                    1.0f,
                                    {2, 0, 2, 0, 2, 2, 9},
                                    23246,
                                    "derived: exactly on corner 3"},
                      // At z = 2 the four quarters are C(0.5, 0.5) = 0.084027 each: 0.336108.
                      PlacementCase{rectangle(0, 0, 2, 2, 0),
                                    pointAt(0, 0),
                                    2.0f,
                                    {1, 1, 1, 1, 2, 2, 9},
                                    33610,
                                    "derived: centre at z = 2"}),
    [](const auto& info) { return testing::caseName(info.param.why); });

TEST(RectanglePlacementTest, DistancesAreTruncatedFromTheStoredSingle) {
    // |-1 - (-0.87)| is held as the float nearest 0.13, 0.1299999952, which
    // truncates to 0.129, not 0.130.
    const RectanglePlacement p = rectanglePlacement(rectangle(0, 0, 2, 2, 0), pointAt(-0.87f, 0));
    EXPECT_FLOAT_EQ(p.offset14, 0.129f);
    EXPECT_FLOAT_EQ(p.offset23, 1.87f);
    // 0.1234567 and the like lose everything past the third decimal.
    const RectanglePlacement q =
        rectanglePlacement(rectangle(0, 0, 2, 2, 0), pointAt(0.1234567f, 0.9876543f));
    EXPECT_FLOAT_EQ(q.offset14, 1.123f);
    // Rounding would give 0.877 here and 1.988 for the next distance, so these two tell truncation
    // from rounding.
    EXPECT_FLOAT_EQ(q.offset23, 0.876f);
    EXPECT_FLOAT_EQ(q.offset12, 1.987f);
    EXPECT_FLOAT_EQ(q.offset43, 0.012f);
}

// A point just outside a side (by less than half the edge tolerance) still
// passes the inside test, which runs first; a little farther out it does not.
struct RegionCase {
    // Measured from the centre, u along side 1-2 and v along side 1-4.
    float u, v;  // in the area's own frame, the area a square of side 2
    int region;
};

// The slope of the area's sides.
struct Orientation {
    // A struct rather than a bare float, so that the PrintTo below applies to it.
    float slope;
};

void PrintTo(const Orientation& o, std::ostream* os) {
    // acos(-1) is pi. A slope of -0.4 prints as -21.8 degrees and 3 as 71.6.
    const double degrees = std::atan(static_cast<double>(o.slope)) * 180.0 / std::acos(-1.0);
    char turned[32];
    std::snprintf(turned, sizeof turned, "%.1f", degrees);
    *os << "square of side 2 at (5, -2), slope " << shortestReal(o.slope) << " (turned " << turned
        << " degrees)";
}

class RegionTest : public ::testing::TestWithParam<Orientation> {};

TEST_P(RegionTest, NineRegionsInEveryOrientation) {
    const float slope = GetParam().slope;
    // Cosine and sine of the turn, derived from its tangent without computing the angle. The
    // cosine is positive, so the turn stays within 90 degrees either way.
    const double c = 1.0 / std::sqrt(1.0 + double(slope) * slope);
    const double t = slope * c;
    // Regions 1, 2, 5 and 8 lie beyond one side only: +u, +v, -v and -u. Regions 3, 4, 6 and 7 lie
    // beyond a corner, and 9 is inside. The last four rows straddle the limit of the inside test:
    // 0.02 outside a side still counts as inside, 0.04 does not.
    const RegionCase cases[] = {{3, 0, 1},      {0, 3, 2},        {3, 3, 3},     {-3, 3, 4},
                                {0, -3, 5},     {3, -3, 6},       {-3, -3, 7},   {-3, 0, 8},
                                {0, 0, 9},      {0.5f, -0.5f, 9}, {1.02f, 0, 9}, {1.04f, 0, 1},
                                {0, -1.02f, 9}, {0, -1.04f, 5}};
    const LoadedArea area = rectangle(5, -2, 2, 2, slope);
    for (const RegionCase& rc : cases) {
        // Turns (u, v) into plan coordinates and moves it to the centre (5, -2). With slope 1, the
        // point u = 3, v = 0 becomes about (7.121, 0.121). The expected region stays the same in
        // each orientation because it depends on u and v alone.
        const auto x = static_cast<float>(5.0 + c * rc.u - t * rc.v);
        const auto y = static_cast<float>(-2.0 + t * rc.u + c * rc.v);
        EXPECT_EQ(rectanglePlacement(area, pointAt(x, y)).region, rc.region)
            << "u " << rc.u << " v " << rc.v << " slope " << slope;
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, RegionTest,
                         ::testing::Values(Orientation{0.0f}, Orientation{1.0f}, Orientation{-0.4f},
                                           Orientation{3.0f}),
                         [](const auto& info) {
                             return "Slope" + testing::caseName(shortestReal(info.param.slope));
                         });

struct SurfaceCase {
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
    const char* where;
    float slope;
    SettlementPoint point;
    double expected;
};

void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << "point " << pair(c.point.x, c.point.y) << " at z 0 under "
        << areaText(rectangle(0, 0, 2, 2, c.slope)) << " -> " << shortestReal(c.expected);
}

class SurfaceRuleTest : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(SurfaceRuleTest, AtTheAreasOwnLevel) {
    const SurfaceCase& c = GetParam();
    const RectanglePlacement p = rectanglePlacement(rectangle(0, 0, 2, 2, c.slope), c.point);
    // Exact comparison, since at depth zero the result is one of the fixed fractions 1, 0.5, 0.25
    // and 0, not the outcome of the corner formula.
    EXPECT_EQ(rectangleInfluence(p, 0.0f), c.expected);
}

// The point at x = 0.97 is 0.03 inside the side at x = 1 yet counts as on it, so it gets 0.5 and
// not 1.
INSTANTIATE_TEST_SUITE_P(
    CentreSideCornerOutside, SurfaceRuleTest,
    ::testing::Values(SurfaceCase{"Centre", 0, pointAt(0, 0), 1.0},
                      SurfaceCase{"OnTheSideAtX1", 0, pointAt(1, 0), 0.5},
                      SurfaceCase{"OnTheSideAtYMinus1", 0, pointAt(0, -1), 0.5},
                      SurfaceCase{"OnTheCornerAt1_1", 0, pointAt(1, 1), 0.25},
                      SurfaceCase{"OnTheCornerAtMinus1_Minus1", 0, pointAt(-1, -1), 0.25},
                      SurfaceCase{"BeyondTheSide", 0, pointAt(3, 0), 0.0},
                      SurfaceCase{"BeyondTheCorner", 0, pointAt(3, 3), 0.0},
                      SurfaceCase{"WithinEdgeToleranceOfTheSide", 0, pointAt(0.97f, 0), 0.5},
                      SurfaceCase{"CentreOfATurnedSquare", 1.0f, pointAt(0, 0), 1.0}),
    [](const auto& info) { return std::string(info.param.where); });

// Combines sides of zero with points on and off the degenerate area, at the surface and below it.
// Zero over zero would give NaN, and the surface rule must not hand a fraction of the load to an
// area without extent.
TEST(RectangleInfluenceTest, ZeroSidesCarryNothingAnywhere) {
    const LoadedArea shapes[] = {rectangle(0, 0, 0, 0, 0), rectangle(0, 0, 0, 2, 0),
                                 rectangle(0, 0, 2, 0, 0), rectangle(0, 0, 0, 0, 0.5f)};
    const SettlementPoint points[] = {pointAt(0, 0), pointAt(1, 0), pointAt(0, 1), pointAt(3, -2)};
    const float depths[] = {0.0f, 1.0e-30f, 0.5f, 10.0f};
    for (const LoadedArea& a : shapes)
        for (const SettlementPoint& p : points)
            for (float z : depths) {
                const double v = rectangleInfluence(rectanglePlacement(a, p), z);
                EXPECT_TRUE(std::isfinite(v));
                // Compared after truncation, so a rounding residue smaller than 0.00001 in either
                // direction passes.
                EXPECT_EQ(fiveDecimals(v), 0.0)
                    << a.xLength << " x " << a.yLength << " at " << p.x << "," << p.y << " z " << z;
            }
}

TEST(RectangleInfluenceTest, VanishingDepthApproachesTheSurfaceValues) {
    // Side over depth leaves the single-precision range; the corner values
    // reach their limit 1/4 and the sums those of the surface rule.
    const LoadedArea a = rectangle(0, 0, 2, 2, 0);
    // Not zero but subnormal: 1 / 1.0e-40 is 1.0e40, beyond the largest float of about 3.4e38, so
    // a ratio held in single precision becomes infinite.
    const float z = 1.0e-40f;
    // The centre adds four corner limits of 1/4; the corner point keeps one. Outside, the added
    // and subtracted limits cancel to 0, which they could not do if infinities reached the sum.
    EXPECT_NEAR(rectangleInfluence(rectanglePlacement(a, pointAt(0, 0)), z), 1.0, 1e-6);
    EXPECT_NEAR(rectangleInfluence(rectanglePlacement(a, pointAt(1, 1)), z), 0.25, 1e-6);
    EXPECT_NEAR(rectangleInfluence(rectanglePlacement(a, pointAt(3, 0)), z), 0.0, 1e-6);
}

}  // namespace
}  // namespace settle
