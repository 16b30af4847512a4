// The schedule of the deck's settlement points in the panel: number, X, Y
// and total settlement as Table 7 prints it, lettered on the plan or not.
// The points for which the panel has no room are named in a line below
// the rows, which says where their values are.
#pragma once

#include <ostream>
#include <string_view>

#include "map/SheetLayout.h"
#include "model/Problem.h"
#include "model/Units.h"
#include "settlement/Settlement.h"

namespace settle::map {

// From the heading's baseline `top` down the panel, its last line's
// descent above `bottom`. `atTime` follows the
// heading (" AT 2.5 YEARS", or nothing for the final settlement). When
// `labelsLeftOut` of the points' labels found no room on the plan, a line
// below the rows says so, and another when `areaLabelsLeftOut` of the
// `areaLabels` area IDs did (that one alone, without points).
void writePointSchedule(std::ostream& out, const Problem& problem, const SettlementResults& results,
                        const Units& u, std::string_view atTime, double top, double bottom,
                        const SheetLayout& sheet, int labelsLeftOut = 0, int areaLabelsLeftOut = 0,
                        int areaLabels = 0);

}  // namespace settle::map
