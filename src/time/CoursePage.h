// Settlement with time as one self-contained HTML page: the chart of every
// point's settlement against time, then for every point a table of its
// settlements and degrees of consolidation at the wanted times, its final
// primary settlement and the times to 50 % and 90 % of it, and its
// isochrones of excess pore pressure.
#pragma once

#include <string>
#include <string_view>

#include "model/Consolidation.h"
#include "model/ConsolidationResults.h"
#include "model/Results.h"

namespace settle::timecourse {

// `curve`, where given, holds the results the chart's curves run through
// (see renderCourseSvg).
std::string renderCoursePage(const Run& run, const ConsolidationData& data,
                             const ConsolidationResults& results, std::string_view version,
                             const ConsolidationResults* curve = nullptr);

}  // namespace settle::timecourse
