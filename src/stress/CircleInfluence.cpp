#include "stress/CircleInfluence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <experimental/simd>

#include "record/Failure.h"

namespace settle {

namespace {

constexpr int kIntervals = 12;
constexpr int kOrdinates = kIntervals + 1;
using Ordinates = std::array<double, kOrdinates>;

// Stands for the infinite reciprocal ordinate where the parameter reaches 1.
constexpr double kInfiniteOrdinate = static_cast<double>(1.0e35f);
constexpr double kWeddleFactor = static_cast<double>(0.3f);
constexpr double kOnAxis = 0.000001;

double fullPi() {
    return 4.0 * std::atan(1.0);
}

// Weights 1 5 1 6 1 5 2 5 1 6 1 5 1, summed in this grouping.
template <typename Table>
auto weddleSum(const Table& v) {
    return ((v[2] + v[0] + v[4] + v[6] + v[6] + v[8] + v[10] + v[12]) +
            5.0 * (v[5] + v[1] + v[7] + v[11])) +
           6.0 * (v[9] + v[3]);
}

double reciprocal(double y) {
    return y == 0.0 ? kInfiniteOrdinate : 1.0 / y;
}

EllipticValues weddle(double h, const Ordinates& y, const Ordinates& w) {
    const double c = kWeddleFactor * h;
    return {c * weddleSum(y), c * weddleSum(w)};
}

// The ordinates' sines at the amplitude pi/2, theta advanced by repeated
// addition exactly as ellipticIntegrals does it.
struct QuarterTurnOrdinates {
    double phi;
    double h;
    Ordinates sine;
};

QuarterTurnOrdinates makeQuarterTurnOrdinates() {
    QuarterTurnOrdinates q{};
    q.phi = fullPi() / 2.0;
    q.h = q.phi / kIntervals;
    double theta = 0.0;
    for (int i = 0; i < kOrdinates; ++i) {
        q.sine[i] = std::sin(theta);
        theta += q.h;
    }
    return q;
}

const QuarterTurnOrdinates& quarterTurnOrdinates() {
    static const QuarterTurnOrdinates q = makeQuarterTurnOrdinates();
    return q;
}

void refuseNegativeRadius(float radius) {
    if (radius < 0.0f) throw Failure(FailureKind::Computation, "a circle of negative radius");
}

double axisInfluence(double R, double z) {
    return 1.0 - std::pow(z * z / (R * R + z * z), 1.5);
}

// The plan term: 1 - X / pi inside the circle in plan, 0.5 below the rim and
// X / pi outside, X being pi/2 times Heuman's lambda function.
double planTerm(double d, double x, double pi) {
    if (d > 0.0) return 1.0 - x / pi;
    if (d == 0.0) return 0.5;
    return x / pi;
}

// The complete and the incomplete integrals of one influence value taken
// side by side, lane 0 the complete ones and lane 1 the incomplete ones: every
// lane does exactly the operations of ellipticIntegrals, in the same order.
namespace simd = std::experimental;
using Pair = simd::simd<double, simd::simd_abi::deduce_t<double, 2>>;

Pair pairOf(double first, double second) {
    return Pair([&](auto lane) { return lane == 0 ? first : second; });
}

struct PairedValues {
    EllipticValues whole;
    EllipticValues part;
};

// Lane 0 the complete integrals for the parameter m, from the table's sines;
// lane 1 the incomplete ones for mc, from partSine[1..12] (the sines at
// theta = h, 2h, ... 12h of their own step partH).
//
// At theta = 0 the sine is exactly 0, so both ordinates there are
// 1 - p * 0 = 1 (the parameters are finite) and so are their reciprocals. Up
// to theta = 11 h the sine is at most sin(11 pi / 24) < 0.992 and both
// parameters lie between 0 and 1, so those ordinates exceed 0.12 and their
// reciprocals are plain quotients: only the last ordinate can be 0 and stand
// for the infinite one.
[[gnu::flatten]] PairedValues pairedIntegrals(const QuarterTurnOrdinates& q, double m, double mc,
                                              double partH, const double* partSine) {
    const Pair parameter = pairOf(m, mc);
    std::array<Pair, kOrdinates> y, w;
    y[0] = 1.0;
    w[0] = 1.0;
    for (int i = 1; i < kOrdinates; ++i) {
        const Pair s = pairOf(q.sine[i], partSine[i]);
        y[i] = simd::sqrt(1.0 - parameter * (s * s));
        w[i] = 1.0 / y[i];
    }
    simd::where(y[kIntervals] == 0.0, w[kIntervals]) = kInfiniteOrdinate;
    const Pair c = kWeddleFactor * pairOf(q.h, partH);
    const Pair e = c * weddleSum(y);
    const Pair f = c * weddleSum(w);
    return {{e[0], f[0]}, {e[1], f[1]}};
}

// How many depths one pass of circleInfluences takes at a time.
constexpr std::size_t kDepthsAtATime = 16;

// A depth whose value needs the integrals, with what the pass found for it.
struct IntegralDepth {
    std::size_t index;
    double z, r1, r2, m, mc, psi;
};

}  // namespace

// The same arithmetic as circleInfluenceReference, with the values it would
// compute and then not use left out: the complete integrals take their sines
// from the table; at the circle's level the integrals reduce to 0 and the
// value to the plan term; below the rim the incomplete integrals are complete.
// The depths go in passes: first every amplitude of the pass, then every
// sine, then every value, so that the arctangents and the sines of
// different depths overlap instead of waiting on one another.
void circleInfluences(float radius, float distance, std::span<const float> depths,
                      std::span<float> values) {
    refuseNegativeRadius(radius);
    const std::size_t count = depths.size();
    if (radius == 0.0f) {  // a zero-size area carries nothing
        for (std::size_t k = 0; k < count; ++k) values[k] = 0.0f;
        return;
    }
    const double pi = fullPi();
    const double R = radius, r = distance;
    if (r < kOnAxis) {
        for (std::size_t k = 0; k < count; ++k)
            values[k] = static_cast<float>(axisInfluence(R, depths[k]));
        return;
    }
    const QuarterTurnOrdinates& q = quarterTurnOrdinates();
    const double d = R - r;
    const double nearSquare = d * d, farSquare = (R + r) * (R + r);
    const double radiusSquare = R * R, distanceSquare = r * r;
    for (std::size_t first = 0; first < count; first += kDepthsAtATime) {
        const std::size_t last = std::min(count, first + kDepthsAtATime);
        std::array<IntegralDepth, kDepthsAtATime> pending;
        std::size_t n = 0;
        for (std::size_t k = first; k < last; ++k) {
            const double z = depths[k];
            // The distances to the nearest and the farthest rim point side by side.
            const Pair rims = simd::sqrt(pairOf(nearSquare + z * z, farSquare + z * z));
            const double r1 = d == 0.0 ? z : rims[0];
            if (r1 < kOnAxis) {  // on the rim at the circle's level
                values[k] = 0.5f;
                continue;
            }
            // At z = 0 the amplitude is 0, both incomplete integrals are exactly
            // 0 and so is the term in z: the value is the plan term 1 (inside) or
            // 0 (outside; below the rim r1 = z = 0 was taken above).
            if (z == 0.0) {
                values[k] = d > 0.0 ? 1.0f : 0.0f;
                continue;
            }
            const double r2 = rims[1];
            const Pair quotients = pairOf(r1, z) / pairOf(r2, r1);
            const double ratio = quotients[0];
            const double mc = ratio * ratio;
            double psi = q.phi;  // below the rim
            if (r1 != z) {
                const double sinePsi = quotients[1];
                psi = std::atan2(sinePsi, std::sqrt(1.0 - sinePsi * sinePsi));
            }
            pending[n++] = {k, z, r1, r2, 1.0 - mc, mc, psi};
        }
        // The incomplete integrals' sines, theta advanced by repeated addition;
        // at the amplitude pi/2 they are the table's.
        std::array<Ordinates, kDepthsAtATime> partSine;
        std::array<double, kDepthsAtATime> partH;
        for (std::size_t j = 0; j < n; ++j) {
            if (pending[j].psi == q.phi) {
                partH[j] = q.h;
                partSine[j] = q.sine;
                continue;
            }
            const double h = pending[j].psi / kIntervals;
            partH[j] = h;
            double theta = h;
            for (int i = 1; i < kOrdinates; ++i) {
                partSine[j][i] = std::sin(theta);
                theta += h;
            }
        }
        for (std::size_t j = 0; j < n; ++j) {
            const IntegralDepth& p = pending[j];
            const auto [whole, part] = pairedIntegrals(q, p.m, p.mc, partH[j], partSine[j].data());
            const double ec = whole.secondKind, kc = whole.firstKind;
            const double x = part.secondKind * kc - (kc - ec) * part.firstKind;
            const double z = p.z;
            const Pair terms =
                pairOf(x, (z * z - radiusSquare) + distanceSquare) / pairOf(pi, p.r1 * p.r2);
            const double plan = d > 0.0 ? 1.0 - terms[0] : d == 0.0 ? 0.5 : terms[0];
            const double value = plan - (terms[1] * z * ec) / (p.r1 * pi);
            values[p.index] = static_cast<float>(value);
        }
    }
}

float circleInfluence(float radius, float distance, float depth) {
    float value;
    circleInfluences(radius, distance, std::span<const float>(&depth, 1),
                     std::span<float>(&value, 1));
    return value;
}

// Each ordinate is sqrt(1 - m sin^2(theta)), the square of the sine formed first.
EllipticValues ellipticIntegrals(double phi, double m) {
    const double h = phi / kIntervals;
    Ordinates y, w;
    double theta = 0.0;
    for (int i = 0; i < kOrdinates; ++i) {
        const double s = std::sin(theta);
        y[i] = std::sqrt(1.0 - m * (s * s));
        theta += h;
    }
    for (int i = 0; i < kOrdinates; ++i) w[i] = reciprocal(y[i]);
    return weddle(h, y, w);
}

EllipticValues completeEllipticIntegrals(double m) {
    const QuarterTurnOrdinates& q = quarterTurnOrdinates();
    Ordinates y, w;
    for (int i = 0; i < kOrdinates; ++i) {
        const double s = q.sine[i];
        y[i] = std::sqrt(1.0 - m * (s * s));
    }
    for (int i = 0; i < kOrdinates; ++i) w[i] = reciprocal(y[i]);
    return weddle(q.h, y, w);
}

float circleInfluenceReference(float radius, float distance, float depth) {
    refuseNegativeRadius(radius);
    if (radius == 0.0f) return 0.0f;  // a zero-size area carries nothing
    const double pi = fullPi();
    const double R = radius, r = distance, z = depth;
    if (r < kOnAxis) return static_cast<float>(axisInfluence(R, z));
    const double d = R - r;
    const double r1 = d == 0.0 ? z : std::sqrt(d * d + z * z);  // to the nearest rim point
    const double r2 = std::sqrt((R + r) * (R + r) + z * z);     // to the farthest
    const double ratio = r1 / r2;
    const double mc = ratio * ratio;
    const double m = 1.0 - mc;
    const EllipticValues whole = ellipticIntegrals(pi / 2.0, m);
    double psi;
    if (r1 < kOnAxis || r1 == z) {
        psi = pi / 2.0;
    } else {
        const double sinePsi = z / r1;
        psi = std::atan2(sinePsi, std::sqrt(1.0 - sinePsi * sinePsi));
    }
    const EllipticValues part = ellipticIntegrals(psi, mc);
    const double ec = whole.secondKind, kc = whole.firstKind;
    const double x = part.secondKind * kc - (kc - ec) * part.firstKind;
    const double plan = planTerm(d, x, pi);
    if (r1 < kOnAxis) return 0.5f;  // on the rim at the circle's level
    const double value = plan - (((z * z - R * R) + r * r) / (r1 * r2) * z * ec) / (r1 * pi);
    return static_cast<float>(value);
}

}  // namespace settle
