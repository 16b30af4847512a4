#include "stress/RectangleInfluence.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "record/StoredNumber.h"

namespace settle {

namespace {

// The constants of the corner formula are the single-precision values with
// these decimal digits, not pi and 4 pi to full precision.
constexpr double kHalfTurn = static_cast<double>(3.141593f);
constexpr double kFullTurnTimesTwo = static_cast<double>(12.56637f);
constexpr double kNoRectangle = static_cast<double>(1.0e-7f);
constexpr double kTolerance = static_cast<double>(kEdgeTolerance);

float planDistance(PlanPoint a, PlanPoint b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return truncateToThreeDecimals(std::sqrt(dx * dx + dy * dy));
}

bool near(double lhs, double rhs) {
    return std::abs(lhs - rhs) <= kTolerance;
}

int regionOf(const RectanglePlacement& p) {
    const double a = p.offset14, b = p.offset23, d = p.offset12, e = p.offset43;
    const double lx = p.length12, ly = p.length14;
    const bool alongInside = near(a + b, lx);
    if (alongInside && near(e + d, ly)) return 9;
    if (near(e + ly, d)) {  // beyond side 4-3
        if (near(b + lx, a)) return 3;
        return alongInside ? 2 : 4;
    }
    if (near(ly + d, e)) {  // beyond side 1-2
        if (near(b + lx, a)) return 6;
        if (near(a + lx, b)) return 7;
        return 5;
    }
    return near(a + lx, b) ? 8 : 1;
}

// Side over depth, held in single precision. A depth so small that the ratio
// leaves the single-precision range is taken at the largest ratio it holds,
// where the corner value has long reached its limit.
float ratio(float side, float z) {
    const double q = static_cast<double>(side) / z;
    constexpr double kLargest = std::numeric_limits<float>::max();
    return toStored(q > kLargest ? kLargest : q);
}

// Signs of corner values 1 to 4 for regions 1 to 9.
constexpr std::array<std::array<signed char, 4>, 9> kSigns{{
    {{+1, -1, -1, +1}},
    {{+1, +1, -1, -1}},
    {{+1, -1, +1, -1}},
    {{-1, +1, -1, +1}},
    {{-1, -1, +1, +1}},
    {{-1, +1, -1, +1}},
    {{+1, -1, +1, -1}},
    {{-1, +1, +1, -1}},
    {{+1, +1, +1, +1}},
}};

}  // namespace

float rectangleCornerInfluence(float m, float n) {
    const double md = m, nd = n;
    const double twoMN = 2.0 * md * nd;
    if (twoMN < kNoRectangle) return 0.0f;
    const double v = md * md + nd * nd + 1.0;
    const double m2n2 = md * md * nd * nd;
    const double rootV = std::sqrt(v);
    const double firstTerm = twoMN * rootV * (v + 1.0) / ((v + m2n2) * v);
    const double denominator = v - m2n2;
    double angle =
        denominator == 0.0 ? std::numbers::pi / 2.0 : std::atan(twoMN * rootV / denominator);
    if (angle < 0.0) angle += kHalfTurn;
    return toStored((angle + firstTerm) / kFullTurnTimesTwo);
}

RectangleCorners rectangleCorners(const LoadedArea& area) {
    const double s = area.slope;
    const double root = std::sqrt(1.0 + s * s);
    const double c = 1.0 / root;
    const double t = s / root;
    const double hx = toStored(area.xLength * 0.5);
    const double hy = toStored(area.yLength * 0.5);
    const double x = area.x, y = area.y;
    auto corner = [](double cx, double cy) { return PlanPoint{toStored(cx), toStored(cy)}; };
    return {corner((x - c * hx) + t * hy, (y - t * hx) - c * hy),
            corner((x + c * hx) + t * hy, (y + t * hx) - c * hy),
            corner((x + c * hx) - t * hy, (y + t * hx) + c * hy),
            corner((x - c * hx) - t * hy, (y - t * hx) + c * hy)};
}

RectanglePlacement rectanglePlacement(const RectangleCorners& corners, float slope, float px,
                                      float py) {
    const PlanPoint c1 = corners[0], c2 = corners[1], c3 = corners[2], c4 = corners[3];
    RectanglePlacement p;
    if (slope == 0.0f) {
        auto apart = [](float a, float b) {
            return truncateToThreeDecimals(std::abs(static_cast<double>(a) - b));
        };
        p.offset14 = apart(c1.x, px);
        p.offset23 = apart(c2.x, px);
        p.offset12 = apart(py, c2.y);
        p.offset43 = apart(c3.y, py);
        p.length12 = apart(c2.x, c1.x);
        p.length14 = apart(c1.y, c4.y);
    } else {
        // F: foot on the line of side 1-2 (slope s through corner 1); G: foot
        // on the line of side 2-3 (slope r = -1/s through corner 2).
        const double s = slope;
        const double r = -1.0 / s;
        const double through1 = c1.y - s * c1.x;
        PlanPoint f;
        f.x = toStored((through1 - (py - r * px)) / (r - s));
        f.y = toStored(s * f.x + through1);
        const double through2 = c2.y - r * c2.x;
        PlanPoint g;
        g.x = toStored((through2 - (py - s * px)) / (s - r));
        g.y = toStored(r * g.x + through2);
        p.offset14 = planDistance(c1, f);
        p.offset23 = planDistance(c2, f);
        p.offset12 = planDistance(c2, g);
        p.offset43 = planDistance(c3, g);
        p.length12 = planDistance(c1, c2);
        p.length14 = planDistance(c1, c4);
    }
    p.region = regionOf(p);
    return p;
}

RectanglePlacement rectanglePlacement(const LoadedArea& area, const SettlementPoint& point) {
    return rectanglePlacement(rectangleCorners(area), area.slope, point.x, point.y);
}

double rectangleInfluence(const RectanglePlacement& placement, float z) {
    const float a = placement.offset14, b = placement.offset23;
    const float d = placement.offset12, e = placement.offset43;
    std::array<float, 4> value{};
    if (z > 0.0f) {
        const float az = ratio(a, z), bz = ratio(b, z);
        const float dz = ratio(d, z), ez = ratio(e, z);
        value = {rectangleCornerInfluence(az, dz), rectangleCornerInfluence(bz, dz),
                 rectangleCornerInfluence(bz, ez), rectangleCornerInfluence(az, ez)};
    } else {
        // At the area's own level a corner rectangle carries the full quarter
        // when it is wider than the edge tolerance both ways.
        auto quarter = [](float u, float v) {
            return u > kEdgeTolerance && v > kEdgeTolerance ? 0.25f : 0.0f;
        };
        value = {quarter(a, d), quarter(b, d), quarter(b, e), quarter(a, e)};
    }
    const auto& sign = kSigns[static_cast<std::size_t>(placement.region - 1)];
    auto signedValue = [&](int i) { return static_cast<double>(sign[i] * value[i]); };
    return signedValue(1) + signedValue(0) + signedValue(2) + signedValue(3);
}

}  // namespace settle
