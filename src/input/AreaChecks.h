// The checks of the loaded areas given with IDs: a shape the stress engine
// knows, and a level exactly on a layer boundary. Offending areas end the run
// (the report lists them).
#pragma once

#include "model/Problem.h"

namespace settle {

// Checks area n (0-based) and appends its 1-based position to the error lists.
void checkLoadedArea(Problem& problem, int area);

bool hasAreaErrors(const Problem& problem);

}  // namespace settle
