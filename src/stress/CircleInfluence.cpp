#include "stress/CircleInfluence.h"

#include <array>
#include <cmath>
#include <experimental/simd>

#include "run/Failure.h"

namespace settle {

namespace {

constexpr int kIntervals = 12;
constexpr int kOrdinates = kIntervals + 1;
using Ordinates = std::array<double, kOrdinates>;

// Stands for the infinite reciprocal ordinate where the parameter reaches 1.
constexpr double kInfiniteOrdinate = static_cast<double>(1.0e35f);
constexpr double kWeddleFactor = static_cast<double>(0.3f);
constexpr double kOnAxis = 0.000001;

double fullPi() { return 4.0 * std::atan(1.0); }

// Weights 1 5 1 6 1 5 2 5 1 6 1 5 1, summed in this grouping.
template <typename Table>
auto weddleSum(const Table& v) {
    return ((v[2] + v[0] + v[4] + v[6] + v[6] + v[8] + v[10] + v[12]) +
            5.0 * (v[5] + v[1] + v[7] + v[11])) +
           6.0 * (v[9] + v[3]);
}

double reciprocal(double y) { return y == 0.0 ? kInfiniteOrdinate : 1.0 / y; }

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

PairedValues pairedIntegrals(double m, double mc, double psi) {
    const QuarterTurnOrdinates& q = quarterTurnOrdinates();
    alignas(16) std::array<std::array<double, 2>, kOrdinates> sine;
    double partH = q.h;
    if (psi == q.phi) {  // below the rim: the incomplete integrals are complete
        for (int i = 0; i < kOrdinates; ++i) sine[i] = {q.sine[i], q.sine[i]};
    } else {
        partH = psi / kIntervals;
        sine[0] = {q.sine[0], 0.0};  // the sine at theta = 0 is exactly 0
        double theta = partH;
        for (int i = 1; i < kOrdinates; ++i) {
            sine[i] = {q.sine[i], std::sin(theta)};
            theta += partH;
        }
    }
    const Pair parameter = pairOf(m, mc);
    std::array<Pair, kOrdinates> y, w;
    for (int i = 0; i < kOrdinates; ++i) {
        const Pair s(sine[i].data(), simd::vector_aligned);
        y[i] = simd::sqrt(1.0 - parameter * (s * s));
    }
    for (int i = 0; i < kOrdinates; ++i) {
        w[i] = 1.0 / y[i];
        simd::where(y[i] == 0.0, w[i]) = kInfiniteOrdinate;
    }
    const Pair c = kWeddleFactor * pairOf(q.h, partH);
    const Pair e = c * weddleSum(y);
    const Pair f = c * weddleSum(w);
    return {{e[0], f[0]}, {e[1], f[1]}};
}

}  // namespace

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
    const double r2 = std::sqrt((R + r) * (R + r) + z * z);      // to the farthest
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

// The same arithmetic as circleInfluenceReference, with the values it would
// compute and then not use left out: the complete integrals take their sines
// from the table; at the circle's level the integrals reduce to 0 and the
// value to the plan term; below the rim the incomplete integrals are complete.
float circleInfluence(float radius, float distance, float depth) {
    refuseNegativeRadius(radius);
    if (radius == 0.0f) return 0.0f;
    const double pi = fullPi();
    const double R = radius, r = distance, z = depth;
    if (r < kOnAxis) return static_cast<float>(axisInfluence(R, z));
    const double d = R - r;
    // The distances to the nearest and the farthest rim point side by side.
    const Pair rims = simd::sqrt(pairOf(d * d + z * z, (R + r) * (R + r) + z * z));
    const double r1 = d == 0.0 ? z : rims[0];
    if (r1 < kOnAxis) return 0.5f;
    // At z = 0 the amplitude is 0, both incomplete integrals are exactly 0 and
    // so is the term in z: the value is the plan term 1 (inside) or 0 (outside;
    // below the rim r1 = z = 0 returned above).
    if (z == 0.0) return d > 0.0 ? 1.0f : 0.0f;
    const double r2 = rims[1];
    const Pair quotients = pairOf(r1, z) / pairOf(r2, r1);
    const double ratio = quotients[0];
    const double mc = ratio * ratio;
    const double m = 1.0 - mc;
    double psi = pi / 2.0;
    if (r1 != z) {
        const double sinePsi = quotients[1];
        psi = std::atan2(sinePsi, std::sqrt(1.0 - sinePsi * sinePsi));
    }
    const auto [whole, part] = pairedIntegrals(m, mc, psi);
    const double ec = whole.secondKind, kc = whole.firstKind;
    const double x = part.secondKind * kc - (kc - ec) * part.firstKind;
    const Pair terms = pairOf(x, (z * z - R * R) + r * r) / pairOf(pi, r1 * r2);
    const double plan = d > 0.0 ? 1.0 - terms[0] : d == 0.0 ? 0.5 : terms[0];
    const double value = plan - (terms[1] * z * ec) / (r1 * pi);
    return static_cast<float>(value);
}

}  // namespace settle
