// Influence value of a uniformly loaded circular area at a point of the
// half-space: the elementary form on the axis, and elsewhere the form in
// complete and incomplete elliptic integrals (Heuman's lambda function), with
// the integrals taken by the twelve-interval Weddle rule.
#pragma once

#include <span>

namespace settle {

// Influence value for a circle of radius R >= 0, at the horizontal distance
// r >= 0 from its centre and the depth z >= 0 below its level. A circle of
// zero radius carries nothing; a negative radius has no influence value and
// is refused with a computation failure.
float circleInfluence(float R, float r, float z);

// values[k] = circleInfluence(R, r, depths[k]) for every k, bit for bit; the
// depths of one circle and one plan distance taken together. values has the
// size of depths.
void circleInfluences(float R, float r, std::span<const float> depths, std::span<float> values);

// How many depths the square roots, divisions and Weddle sums of the
// integrals take at a time: one (plain arithmetic), two, four (AVX2) or
// eight (AVX-512F). Every width gives the same bits. circleInfluences uses
// the preferred width: the widest the processor has, except on processors
// that lower their clock for wide floating-point work, where two.
enum class CircleLanes { One, Two, Four, Eight };

bool circleLanesAvailable(CircleLanes lanes);
CircleLanes preferredCircleLanes();

// circleInfluences in the given width, which must be available.
void circleInfluences(float R, float r, std::span<const float> depths, std::span<float> values,
                      CircleLanes lanes);

}  // namespace settle
