// The plan of a loaded area: a turned rectangle's corners, a circle and a
// spread area, their boxes and smaller sides, from hand-worked values; and
// the corners the stress computation works with, in single precision by its
// own formula, against the plan's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AreaFixtures.h"
#include "model/PlanGeometry.h"
#include "stress/RectangleInfluence.h"

namespace settle {
namespace {

using settle::testing::planArea;

// A 20 x 10 rectangle turned by 45 degrees about (0, 0), a circle of
// diameter 8 at (50, 0) and a spread area of 6 x 4 at (0, -30).
TEST(PlanGeometryTest, OutlinesBoxesAndSidesOfEachShape) {
    const double r = 1.0 / std::sqrt(2.0);
    const LoadedArea turned = planArea(Rectangle, 0, 0, 20, 10, 1);
    const PlanOutline rect = planOutline(turned);
    EXPECT_FALSE(rect.circle);
    // (u, v) of the area's own frame goes to (u - v, u + v) / sqrt(2).
    const double expected[4][2] = {
        {(-10 + 5) * r, (-10 - 5) * r},
        {(10 + 5) * r, (10 - 5) * r},
        {(10 - 5) * r, (10 + 5) * r},
        {(-10 - 5) * r, (-10 + 5) * r},
    };
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(rect.corners[k].x, expected[k][0], 1e-12) << "corner " << k + 1;
        EXPECT_NEAR(rect.corners[k].y, expected[k][1], 1e-12) << "corner " << k + 1;
    }
    const PlanBox rectBox = planBox(turned);
    EXPECT_NEAR(rectBox.xMin, -15 * r, 1e-12);
    EXPECT_NEAR(rectBox.xMax, 15 * r, 1e-12);
    EXPECT_NEAR(rectBox.yMin, -15 * r, 1e-12);
    EXPECT_NEAR(rectBox.yMax, 15 * r, 1e-12);
    EXPECT_EQ(smallerPlanSide(turned), 10.0);

    const LoadedArea tank = planArea(Circle, 50, 0, 8, 0, 0.5f);  // a slope turns nothing
    const PlanOutline circle = planOutline(tank);
    EXPECT_TRUE(circle.circle);
    EXPECT_EQ(circle.centre.x, 50.0);
    EXPECT_EQ(circle.centre.y, 0.0);
    EXPECT_EQ(circle.radius, 4.0);
    const PlanBox circleBox = planBox(tank);
    EXPECT_EQ(std::vector({circleBox.xMin, circleBox.xMax, circleBox.yMin, circleBox.yMax}),
              std::vector({46.0, 54.0, -4.0, 4.0}));
    EXPECT_EQ(smallerPlanSide(tank), 8.0);

    const LoadedArea fill = planArea(Spread, 0, -30, 6, 4, 0);
    const PlanOutline spread = planOutline(fill);
    EXPECT_FALSE(spread.circle);
    const double spreadCorners[4][2] = {{-3, -32}, {3, -32}, {3, -28}, {-3, -28}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(spread.corners[k].x, spreadCorners[k][0]) << "corner " << k + 1;
        EXPECT_EQ(spread.corners[k].y, spreadCorners[k][1]) << "corner " << k + 1;
    }
    const PlanBox spreadBox = planBox(fill);
    EXPECT_EQ(std::vector({spreadBox.xMin, spreadBox.xMax, spreadBox.yMin, spreadBox.yMax}),
              std::vector({-3.0, 3.0, -32.0, -28.0}));
    EXPECT_EQ(spreadBox.width(), 6.0);
    EXPECT_EQ(spreadBox.height(), 4.0);
    EXPECT_EQ(smallerPlanSide(fill), 4.0);
}

// The stress computation turns a rectangle by the cosine 1 / sqrt(1 + s^2)
// and the sine s / sqrt(1 + s^2) of its slope s and stores each corner in
// single precision; the plan turns it by the cosine and sine of atan(s) in
// double precision. Each corner agrees within one unit in the last place of
// a single-precision number the size of the coordinates that make it
// (2^-23 times the centre's coordinate plus half of each side), at any
// slope: none, gentle, steep, nearly along the Y axis, either sign.
TEST(PlanGeometryTest, TurnedCornersAgreeWithTheStressComputations) {
    struct Case {
        float x, y, xLength, yLength;
    };
    const std::vector<float> slopes = {0.0f,   0.25f,  1.0f,     -1.0f,  -0.6f,   3.7f,
                                       -12.0f, 250.0f, -4000.0f, 1.0e6f, -1.0e7f, 0.001f};
    for (const Case& c :
         {Case{0.0f, 0.0f, 20.0f, 10.0f}, Case{1234.5f, -987.25f, 6.5f, 40.0f},
          Case{-50.125f, 75.0f, 0.5f, 0.5f}, Case{8191.0f, 8191.0f, 300.0f, 120.0f}}) {
        for (float slope : slopes) {
            const LoadedArea area = planArea(Rectangle, c.x, c.y, c.xLength, c.yLength, slope);
            const RectangleCorners stored = rectangleCorners(area);
            const PlanOutline plan = planOutline(area);
            const double halves = std::abs(c.xLength) / 2.0 + std::abs(c.yLength) / 2.0;
            const double toleranceX = std::ldexp(std::abs(c.x) + halves, -23);
            const double toleranceY = std::ldexp(std::abs(c.y) + halves, -23);
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE("centre (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                             "), slope " + std::to_string(slope) + ", corner " +
                             std::to_string(k + 1));
                EXPECT_NEAR(plan.corners[k].x, stored[k].x, toleranceX);
                EXPECT_NEAR(plan.corners[k].y, stored[k].y, toleranceY);
            }
            if (slope == 0.0f) {
                // Unturned, both are the exact corners.
                EXPECT_EQ(plan.corners[0].x, double(stored[0].x));
                EXPECT_EQ(plan.corners[0].x, double(c.x) - c.xLength / 2.0);
                EXPECT_EQ(plan.corners[2].y, double(stored[2].y));
                EXPECT_EQ(plan.corners[2].y, double(c.y) + c.yLength / 2.0);
            }
        }
    }
}

}  // namespace
}  // namespace settle
