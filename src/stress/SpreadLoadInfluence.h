// Influence value of a spread area: below the spread origin the area's total
// load is taken as uniform over a rectangle whose sides grow by the depth below
// the origin (one horizontal to two vertical on each side), and as zero
// outside it.
#pragma once

#include <cstdint>
#include <optional>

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

}  // namespace settle
