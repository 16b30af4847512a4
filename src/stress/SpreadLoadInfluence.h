// Influence value of a spread area: below the spread origin the area's total
// load is taken as uniform over a rectangle whose sides grow by the depth below
// the origin (one horizontal to two vertical on each side), and as zero
// outside it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "model/Problem.h"
#include "record/StoredNumber.h"

namespace settle {

// The depth below which a spread area's load spreads, by spread method:
// 1 and 3 the lower depth, 2 two thirds of the way from the upper to the lower
// depth; no value for any other method, whose areas carry nothing.
std::optional<double> spreadOrigin(std::int32_t method, float upperDepth, float lowerDepth);

// 1 / ((z + sizeY)(z + sizeX)) when the point (px, py) lies in the spread
// rectangle at the sample depth d (both band limits included), z being the
// depth below the origin; 0 above the origin and outside the rectangle. No
// value when the point lies in the rectangle but the divisor is zero or
// negative (or so small that the value leaves the single-precision range).
std::optional<float> checkedSpreadLoadInfluence(std::int32_t method, float upperDepth,
                                                float lowerDepth, float sizeY, float sizeX, float d,
                                                float cx, float cy, float px, float py);

// A sample within this of an area's level counts as at its level (and a plan
// distance within it of a circle's rim as on the rim).
inline constexpr double kLevelSnap = storedConstant(0.00001f);

// Whether a spread area acts at sample depth d at all: not at or above its
// level (within 0.00001), nor above the ground.
bool spreadReaches(const LoadedArea& area, float d);

// The influence value of a spread area below the point (px, py) at sample
// depth d, for a sample it reaches: checkedSpreadLoadInfluence of its values.
std::optional<float> spreadInfluenceAt(const LoadedArea& area, float px, float py, float d);

// The largest share of a spread area's stress increase that the truncation of
// its influence values to five decimals drops, over every point and sample
// (1 where a value above 0 drops to 0), with where it is dropped; 0 and no
// place when the area adds nothing anywhere.
struct SpreadLoss {
    double share = 0.0;
    int point = -1;  // 0-based
    float depth = 0.0f;
};
SpreadLoss largestSpreadLoss(const Problem& problem, std::span<const float> sampleDepth, int area);

}  // namespace settle
