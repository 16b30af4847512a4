// The samples of a probabilistic study of one problem: its total settlements
// with scale factors on loads, unit weights and compressibilities, each
// sample recomputing only what its factors change from influence values
// computed once, to the same bits as a whole run of the edited problem.
#pragma once

#include <array>
#include <memory>
#include <span>

#include "model/Problem.h"
#include "model/Results.h"
#include "stress/StressIncrease.h"

namespace settle {

// Every value a study can scale at most once: each area's loading, each
// layer's unit weight, each compressibility's strains or slope.
inline constexpr int kMaxScaledValues = kMaxAreas + kMaxLayers + kMaxCompressibilities;
// The factors whose product scales one value.
inline constexpr int kMaxFactorsOfValue = 16;

enum class ScaledQuantity { Load, UnitWeight, Strains, Slope };

// One value a study scales: the area (0-based over the loaded, then the spread
// areas), layer or compressibility, its value as given (the loading; the unit
// weight as the deck gives it, KN/M**3 in S.I. units; a curve's strains or a
// slope in percent), unrounded, and the factors (columns of a sample) whose
// product, taken in order from 1, scales it.
struct ScaledValue {
    ScaledQuantity quantity = ScaledQuantity::Load;
    int index = 0;
    std::array<double, kMaxCurvePoints> given{};
    int givenCount = 0;
    std::array<int, kMaxFactorsOfValue> factor{};
    int factorCount = 0;
};

struct StudyScaling {
    std::array<ScaledValue, kMaxScaledValues> values{};
    int count = 0;
};

// A problem computed once, with every area's truncated influence values kept,
// and what its samples scale.
struct StudyBase {
    Run run;
    std::unique_ptr<AreaContributions> contributions;
    StudyScaling scaling;
    bool loadsScaled = false;
    bool layerStateScaled = false;  // unit weights or compressibilities
};

// Computes a problem (read and checked) as a study's base; throws
// Failure as a run does, or for a value of `scaling` that the problem has
// not (an index beyond its lists, strains for a slope or a count of strains
// that is not its curve's).
std::unique_ptr<StudyBase> prepareStudy(const Problem& problem, const StudyScaling& scaling);

// The total settlement of every point of one sample (`factors`, one per
// column) into `totals`, computed in `work`, a copy of the base's run that
// the samples reuse. Each scaled value is its given value times the product
// of its factors, rounded to single precision and scaled as the deck reader
// scales it, then held to the reader's rules; the loadings take the kept
// influences area by area, the new sum rounded to single precision after
// each, as a whole run sums them. Throws Failure for a sample a whole run of
// the edited problem would refuse or fail.
void sampleTotals(const StudyBase& base, std::span<const double> factors, Run& work,
                  std::span<float> totals);

}  // namespace settle
