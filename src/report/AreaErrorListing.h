// The listing of the loaded areas that failed their checks, which the report
// holds instead of the tables.
#pragma once

#include "model/Problem.h"
#include "record/RecordWriter.h"

namespace settle {

// The IDs of the areas with a bad shape code, then of those off the layer
// boundaries, closed by the record "1".
void writeAreaErrorListing(RecordWriter& report, const Problem& problem);

}  // namespace settle
