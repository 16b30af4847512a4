/*
 * Works out the share of a spread area's total load that a point receives per unit of plan area at
 * one depth. spreadInfluenceAt unpacks an area for checkedSpreadLoadInfluence, which finds the
 * origin through spreadOrigin, tests the point against the widened rectangle and divides. Callers
 * ask spreadReaches first, as largestSpreadLoss does while it searches points and samples for the
 * greatest truncation loss.
 */
#include "stress/SpreadLoadInfluence.h"

#include <limits>

#include "record/StoredNumber.h"

namespace settle {

namespace {

// Depths less than this below the origin, not just negative ones, give an influence of 0.
constexpr double kBelowOrigin = static_cast<double>(0.00001f);

// Each side gains z / 2 at both ends: centre 10, size 4 and z 2 give the band 7 to 13.
bool withinBand(double p, double centre, double size, double z) {
    const double low = centre - size * 0.5 - z * 0.5;
    const double high = centre + size * 0.5 + z * 0.5;
    return p >= low && p <= high;
}

}  // namespace

std::optional<double> spreadOrigin(std::int32_t method, float upperDepth, float lowerDepth) {
    switch (method) {
        case 1:
        case 3:
            return static_cast<double>(lowerDepth);
        case 2:
            // Upper depth 3 and lower depth 9 put the origin at 6 * 2 / 3 + 3 = 7.
            return ((static_cast<double>(lowerDepth) - upperDepth) * 2.0 / 3.0) + upperDepth;
        default:
            return std::nullopt;
    }
}

std::optional<float> checkedSpreadLoadInfluence(std::int32_t method, float upperDepth,
                                                float lowerDepth, float sizeY, float sizeX, float d,
                                                float cx, float cy, float px, float py) {
    const std::optional<double> origin = spreadOrigin(method, upperDepth, lowerDepth);
    if (!origin) return 0.0f;
    const double z = d - *origin;
    if (z < kBelowOrigin) return 0.0f;
    if (!withinBand(px, cx, sizeX, z) || !withinBand(py, cy, sizeY, z)) return 0.0f;
    const double divisor = (z + sizeY) * (z + sizeX);
    // Written as a negation so that a NaN divisor also gives no value.
    if (!(divisor > 0.0)) return std::nullopt;
    const double value = 1.0 / divisor;
    if (value > std::numeric_limits<float>::max()) return std::nullopt;
    return toStored(value);
}

bool spreadReaches(const LoadedArea& area, float d) {
    return static_cast<double>(d) - area.elevation >= kLevelSnap && d >= 0.0f;
}

std::optional<float> spreadInfluenceAt(const LoadedArea& area, float px, float py, float d) {
    return checkedSpreadLoadInfluence(area.spreadMethod, area.upperDepth, area.lowerDepth,
                                      area.yLength, area.xLength, d, area.x, area.y, px, py);
}

SpreadLoss largestSpreadLoss(const Problem& problem, std::span<const float> sampleDepth, int area) {
    SpreadLoss worst;
    const LoadedArea& a = problem.areas[area];
    for (int p = 0; p < problem.control.pointCount; ++p) {
        for (const float d : sampleDepth) {
            if (!spreadReaches(a, d)) continue;
            const std::optional<float> value =
                spreadInfluenceAt(a, problem.points[p].x, problem.points[p].y, d);
            // The share below divides by the value, so zero must be passed over too.
            if (!value || !(*value > 0.0f)) continue;
            const double exact = *value;
            const double share = (exact - truncateToFiveDecimals(exact)) / exact;
            if (share > worst.share) worst = {share, p, d};
        }
    }
    return worst;
}

}  // namespace settle
