// The vertical stress increase that all loaded and spread areas together cause
// below every settlement point, at every depth sample.
#pragma once

#include <span>

#include "model/Problem.h"
#include "model/Results.h"
#include "record/RecordWriter.h"

namespace settle {

// Visits the areas in order, the points within each area and the samples
// within each point, adding every contribution; writes one computation-log
// record per area and point before that pair's samples.
void computeStressIncreases(const Problem& problem, std::span<const float> sampleDepth,
                            StressIncreases& stressIncrease, RecordWriter& log);

}  // namespace settle
