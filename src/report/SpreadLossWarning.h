// The warning for a spread area that the truncation of its influence values
// to five decimals robs of its load: the wider the area, the smaller its
// values, until they truncate to nothing.
#pragma once

#include <string>
#include <vector>

#include "model/Problem.h"
#include "model/Results.h"

namespace settle {

// Above this share of a spread area's stress increase dropped at some sample,
// the area warns.
inline constexpr double kWarnedSpreadLoss = 0.05;

// One warning (added to `warnings`) per spread area that drops more than
// kWarnedSpreadLoss of its stress increase at some point and sample: the
// largest share dropped, where, and the remedy.
void warnSpreadLosses(std::vector<std::string>& warnings, const Problem& problem,
                      const LayerProfile& profile);

}  // namespace settle
