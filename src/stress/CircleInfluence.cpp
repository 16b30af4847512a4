#include "stress/CircleInfluence.h"

#include <array>
#include <cmath>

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
double weddleSum(const Ordinates& v) {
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
    double h;
    Ordinates sine;
};

QuarterTurnOrdinates makeQuarterTurnOrdinates() {
    QuarterTurnOrdinates q{};
    q.h = (fullPi() / 2.0) / kIntervals;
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

// The part of the influence value shared by both evaluations; Integrals
// supplies the complete and the incomplete integrals.
template <typename Complete, typename Incomplete>
float influence(float radius, float distance, float depth, Complete complete,
                Incomplete incomplete) {
    if (radius < 0.0f) throw Failure(FailureKind::Computation, "a circle of negative radius");
    if (radius == 0.0f) return 0.0f;  // a zero-size area carries nothing
    const double pi = fullPi();
    const double R = radius, r = distance, z = depth;
    if (r < kOnAxis) {
        const double value = 1.0 - std::pow(z * z / (R * R + z * z), 1.5);
        return static_cast<float>(value);
    }
    const double d = R - r;
    const double r1 = d == 0.0 ? z : std::sqrt(d * d + z * z);
    const double r2 = std::sqrt((R + r) * (R + r) + z * z);
    const double ratio = r1 / r2;
    const double mc = ratio * ratio;
    const double m = 1.0 - mc;
    const EllipticValues whole = complete(pi / 2.0, m);
    double psi;
    if (r1 < kOnAxis || r1 == z) {
        psi = pi / 2.0;
    } else {
        const double sinePsi = z / r1;
        psi = std::atan2(sinePsi, std::sqrt(1.0 - sinePsi * sinePsi));
    }
    const EllipticValues part = incomplete(psi, mc);
    const double ec = whole.secondKind, kc = whole.firstKind;
    const double x = part.secondKind * kc - (kc - ec) * part.firstKind;
    double planTerm;
    if (d > 0.0) {
        planTerm = 1.0 - x / pi;
    } else if (d == 0.0) {
        planTerm = 0.5;
    } else {
        planTerm = x / pi;
    }
    if (r1 < kOnAxis) return 0.5f;  // on the rim at the circle's level
    const double value = planTerm - (((z * z - R * R) + r * r) / (r1 * r2) * z * ec) / (r1 * pi);
    return static_cast<float>(value);
}

}  // namespace

EllipticValues ellipticIntegrals(double phi, double m) {
    const double h = phi / kIntervals;
    Ordinates y, w;
    double theta = 0.0;
    for (int i = 0; i < kOrdinates; ++i) {
        const double s = std::sin(theta);
        y[i] = std::sqrt(1.0 - m * s * s);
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
        y[i] = std::sqrt(1.0 - m * s * s);
    }
    for (int i = 0; i < kOrdinates; ++i) w[i] = reciprocal(y[i]);
    return weddle(q.h, y, w);
}

float circleInfluenceReference(float R, float r, float z) {
    return influence(R, r, z, ellipticIntegrals, ellipticIntegrals);
}

float circleInfluence(float R, float r, float z) {
    return influence(
        R, r, z, [](double, double m) { return completeEllipticIntegrals(m); },
        ellipticIntegrals);
}

}  // namespace settle
