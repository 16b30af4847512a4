// The isochrones below one settlement point: the excess pore pressure with
// depth at every wanted time, depth downward and pressure across, over the
// soil layers' boundaries.
#pragma once

#include <string>

#include "model/Consolidation.h"
#include "model/ConsolidationResults.h"
#include "model/Results.h"

namespace settle::timecourse {

// The colour of the isochrone of time `time` (0-based) of `count`: from a
// light blue at the first time to a dark one at the last.
std::string isochroneColour(int time, int count);

// The isochrones of point `point` (0-based) as an SVG element.
std::string renderIsochroneSvg(const Run& run, const ConsolidationData& data,
                               const ConsolidationResults& results, int point);

}  // namespace settle::timecourse
