// Influence value of a uniformly loaded rectangular area, of any orientation
// in plan, at a depth below a settlement point: the plane is cut along the
// lines of the area's sides and four corner rectangles are added with signs.
#pragma once

#include <array>

#include "model/Problem.h"

namespace settle {

// Two points closer than this along a side line count as lying on it.
inline constexpr float kEdgeTolerance = 0.05f;

// Influence value below one corner of a uniformly loaded rectangle whose sides
// are m and n times the depth; 0 when 2mn is below 1.0e-7.
float rectangleCornerInfluence(float m, float n);

struct PlanPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The four corners in the order (-hx,-hy), (+hx,-hy), (+hx,+hy), (-hx,+hy) of
// the area's own frame; the XLEN sides are 1-2 and 4-3.
using RectangleCorners = std::array<PlanPoint, 4>;

RectangleCorners rectangleCorners(const LoadedArea& area);

// Where a settlement point lies relative to a rectangular area: six distances,
// each truncated to three decimals, and the region (1 to 9, 9 inside).
struct RectanglePlacement {
    float offset14 = 0.0f;  // corner 1 to the foot F on side 1-2 (distance from side 1-4)
    float offset23 = 0.0f;  // corner 2 to F (distance from side 2-3)
    float offset12 = 0.0f;  // corner 2 to the foot G on side 2-3 (distance from side 1-2)
    float offset43 = 0.0f;  // corner 3 to G (distance from side 4-3)
    float length12 = 0.0f;  // XLEN
    float length14 = 0.0f;  // YLEN
    int region = 0;
};

RectanglePlacement rectanglePlacement(const RectangleCorners& corners, float slope, float px,
                                      float py);
RectanglePlacement rectanglePlacement(const LoadedArea& area, const SettlementPoint& point);

// The signed sum of the four corner values at depth z >= 0 below the area's
// level, in double and not rounded: the caller truncates it to five decimals.
// At z = 0 every corner rectangle wider than the edge tolerance both ways
// carries a quarter.
double rectangleInfluence(const RectanglePlacement& placement, float z);

}  // namespace settle
