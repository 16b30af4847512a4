// The times at which the chart's curves are drawn: the wanted times, the
// start and end of every loading stage, and times evenly spaced on the
// logarithm of time from the whole decade below the first of them, so that a curve follows the
// settlement between the times the file asks for rather than cutting straight across.
#pragma once

#include "model/Consolidation.h"

namespace settle::timecourse {

// The data with its times replaced by the curve's: at most kMaxTimes, in
// increasing order, every wanted time among them (the computation's values
// at a time do not depend on the other times asked for, so the curve passes
// through the values of the table).
ConsolidationData curveData(const ConsolidationData& data);

}  // namespace settle::timecourse
