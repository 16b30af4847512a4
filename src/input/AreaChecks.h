// The checks of the loaded areas given with IDs: a shape the stress engine
// knows, and a level exactly on a layer boundary. Offending areas are listed
// in the report and end the run.
#pragma once

#include "input/Problem.h"
#include "run/RecordWriter.h"

namespace settle {

// Checks area n (0-based) and appends its 1-based position to the error lists.
void checkLoadedArea(Problem& problem, int area);

bool hasAreaErrors(const Problem& problem);

// The listing of the offending areas' IDs, closed by the record "1".
void writeAreaErrorListing(RecordWriter& report, const Problem& problem);

}  // namespace settle
