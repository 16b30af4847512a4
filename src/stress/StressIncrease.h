// The vertical stress increase that all loaded and spread areas together cause
// below every settlement point, at every depth sample.
#pragma once

#include <array>
#include <span>

#include "model/Problem.h"
#include "model/Results.h"
#include "record/RecordWriter.h"

namespace settle {

// What each loaded or spread area adds below each point at each sample: the
// truncated influence times the area's loading, in double, as the sum takes
// it, and the truncated influence itself (for another loading); `reached` is
// false where the area adds nothing (a sample above it, or beyond a spread
// area's depths). [area][point][sample], all 0-based.
struct AreaContributions {
    std::array<std::array<std::array<double, kMaxSamples>, kMaxPoints>, kMaxAreas> value{};
    std::array<std::array<std::array<double, kMaxSamples>, kMaxPoints>, kMaxAreas> influence{};
    std::array<std::array<std::array<bool, kMaxSamples>, kMaxPoints>, kMaxAreas> reached{};
};

// Visits the areas in order, the points within each area and the samples
// within each point, adding every contribution; writes one computation-log
// record per area and point before that pair's samples. When `contributions`
// is given, every contribution is kept there as well.
void computeStressIncreases(const Problem& problem, std::span<const float> sampleDepth,
                            StressIncreases& stressIncrease, RecordWriter& log,
                            AreaContributions* contributions = nullptr);

// The stress increase at every sample below one point with each area's load
// scaled by its fraction (`fractions[area]`, 0 to 1): at each sample the
// contributions summed in area order, the new sum rounded to single precision
// after each, as computeStressIncreases sums them, so that fractions of 1
// give its values to the last bit. Throws Failure (Computation) for a sum
// beyond the single-precision range.
void scaledStressIncreases(const Problem& problem, const AreaContributions& contributions,
                           std::span<const double> fractions, int point, std::span<float> stress);

}  // namespace settle
