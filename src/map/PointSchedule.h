// The schedule of the deck's settlement points in the panel: number, X, Y
// and total settlement as Table 7 prints it, in two columns when there are
// more than eleven points. Every point is listed, lettered on the plan or
// not.
#pragma once

#include <ostream>
#include <string_view>

#include "model/Problem.h"
#include "model/Units.h"
#include "settlement/Settlement.h"

namespace settle::map {

// From `top` down the panel; nothing without points. `atTime` follows the
// heading (" AT 2.5 YEARS", or nothing for the final settlement). When
// `labelsLeftOut` of the points' labels found no room on the plan, a line
// below the rows says so.
void writePointSchedule(std::ostream& out, const Problem& problem, const SettlementResults& results,
                        const Units& u, std::string_view atTime, double top, int labelsLeftOut = 0);

}  // namespace settle::map
