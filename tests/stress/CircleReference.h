// The straightforward circle evaluation, every sine computed where it is used
// and both elliptic integrals by the twelve-interval Weddle rule, one depth at
// a time; and the stress increases of a problem of circles computed with it.
// The tests hold the program's evaluation to these bit for bit, and the
// benchmarks measure it against them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "model/Problem.h"
#include "record/Failure.h"
#include "stress/StressIncrease.h"

namespace settle::reference {

struct EllipticValues {
    double secondKind = 0.0;  // E: integral of sqrt(1 - m sin^2)
    double firstKind = 0.0;   // F: integral of 1 / sqrt(1 - m sin^2)
};

// E and F from 0 to the amplitude phi for the parameter m (the square of the
// modulus), by the composite Weddle rule over 12 equal intervals, theta
// advanced by repeated addition; each ordinate is sqrt(1 - m sin^2(theta)),
// the square of the sine formed first. Where an ordinate is 0 its reciprocal
// stands as the float 1.0e35.
inline EllipticValues ellipticIntegrals(double phi, double m) {
    constexpr int kIntervals = 12;
    const double h = phi / kIntervals;
    std::array<double, kIntervals + 1> y, w;
    double theta = 0.0;
    for (int i = 0; i <= kIntervals; ++i) {
        const double s = std::sin(theta);
        y[i] = std::sqrt(1.0 - m * (s * s));
        theta += h;
    }
    for (int i = 0; i <= kIntervals; ++i)
        w[i] = y[i] == 0.0 ? static_cast<double>(1.0e35f) : 1.0 / y[i];
    // Weights 1 5 1 6 1 5 2 5 1 6 1 5 1, summed in this grouping.
    const auto sum = [](const auto& v) {
        return ((v[2] + v[0] + v[4] + v[6] + v[6] + v[8] + v[10] + v[12]) +
                5.0 * (v[5] + v[1] + v[7] + v[11])) +
               6.0 * (v[9] + v[3]);
    };
    const double c = static_cast<double>(0.3f) * h;
    return {c * sum(y), c * sum(w)};
}

inline float circleInfluence(float radius, float distance, float depth) {
    constexpr double kOnAxis = 0.000001;
    if (radius < 0.0f) throw Failure(FailureKind::Computation, "a circle of negative radius");
    if (radius == 0.0f) return 0.0f;  // a zero-size area carries nothing
    const double pi = 4.0 * std::atan(1.0);
    const double R = radius, r = distance, z = depth;
    if (r < kOnAxis) return static_cast<float>(1.0 - std::pow(z * z / (R * R + z * z), 1.5));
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
    // The plan term: inside, below the rim, outside.
    const double plan = d > 0.0 ? 1.0 - x / pi : d == 0.0 ? 0.5 : x / pi;
    if (r1 < kOnAxis) return 0.5f;  // on the rim at the circle's level
    const double value = plan - (((z * z - R * R) + r * r) / (r1 * r2) * z * ec) / (r1 * pi);
    return static_cast<float>(value);
}

// The stress increases of a problem whose areas are all circles, one value at
// a time: the plan distance snapped to the radius on the rim, the depth
// snapped to 0 at the circle's level, samples above the circle skipped, each
// value truncated to five decimals and loaded, each new sum rounded to float.
inline void circleStressIncreases(const Problem& problem, std::span<const float> sampleDepth,
                                  StressIncreases& stress) {
    constexpr double kSnap = static_cast<double>(0.00001f);
    for (auto& row : stress) row.fill(0.0f);
    for (int i = 0; i < problem.totalAreaCount(); ++i) {
        const LoadedArea& area = problem.areas[i];
        const auto radius = static_cast<float>(area.xLength * 0.5);
        for (int p = 0; p < problem.control.pointCount; ++p) {
            const double dx = static_cast<double>(area.x) - problem.points[p].x;
            const double dy = static_cast<double>(area.y) - problem.points[p].y;
            auto r = static_cast<float>(std::sqrt(dx * dx + dy * dy));
            if (std::abs(static_cast<double>(radius) - r) < kSnap) r = radius;
            for (int k = 0; k < problem.sampleCount(); ++k) {
                auto z = static_cast<float>(static_cast<double>(sampleDepth[k]) - area.elevation);
                if (std::abs(static_cast<double>(z)) < kSnap) z = 0.0f;
                if (z < 0.0f) continue;
                const double value = circleInfluence(radius, r, z);
                const double counted =
                    std::trunc(value * 100000.0) * static_cast<double>(0.00001f) * area.loading;
                stress[p][k] = static_cast<float>(stress[p][k] + counted);
            }
        }
    }
}

}  // namespace settle::reference
