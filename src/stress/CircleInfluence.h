// Influence value of a uniformly loaded circular area at a point of the
// half-space: the elementary form on the axis, and elsewhere the form in
// complete and incomplete elliptic integrals (Heuman's lambda function), with
// the integrals taken by the twelve-interval Weddle rule.
#pragma once

#include <span>

namespace settle {

struct EllipticValues {
    double secondKind = 0.0;  // E: integral of sqrt(1 - m sin^2)
    double firstKind = 0.0;   // F: integral of 1 / sqrt(1 - m sin^2)
};

// E and F from 0 to the amplitude phi for the parameter m (the square of the
// modulus), by the composite Weddle rule over 12 equal intervals.
EllipticValues ellipticIntegrals(double phi, double m);

// The same rule at the amplitude pi/2 (the complete integrals), with the
// ordinates' sines computed once for all calls; bit for bit the same values as
// ellipticIntegrals(pi/2, m).
EllipticValues completeEllipticIntegrals(double m);

// Influence value for a circle of radius R >= 0, at the horizontal distance
// r >= 0 from its centre and the depth z >= 0 below its level. A circle of
// zero radius carries nothing; a negative radius has no influence value and
// is refused with a computation failure.
float circleInfluence(float R, float r, float z);

// values[k] = circleInfluence(R, r, depths[k]) for every k, bit for bit; the
// depths of one circle and one plan distance taken together. values has the
// size of depths.
void circleInfluences(float R, float r, std::span<const float> depths, std::span<float> values);

// The straightforward evaluation, every sine computed afresh; kept to prove
// circleInfluence bit for bit and to measure it against.
float circleInfluenceReference(float R, float r, float z);

}  // namespace settle
