// The lettering of the plan, each label clear of the others and of the
// settlement points, in order of importance: the areas' IDs, the points'
// numbers and totals, then the contours' values on their lines. A label with
// no free place is left out.
#pragma once

#include <ostream>
#include <vector>

#include "map/Contours.h"
#include "map/Labels.h"
#include "map/PlanContours.h"
#include "map/SheetLayout.h"
#include "model/Problem.h"
#include "model/Units.h"
#include "settlement/Settlement.h"

namespace settle::map {

// Each label placed is taken on the board and added to the obstacles, which
// the later labels' leaders keep off.

// Area IDs (spread areas by their number: SPREAD 1 ...): inside the outline
// where they fit clear of the points, else beside it, else farther out with
// a leader to the area's centre.
void writeAreaLabels(std::ostream& out, const PlanFrame& f, const Problem& problem,
                     LabelBoard& board, std::vector<Box>& obstacles);

// "NUMBER: TOTAL" beside each settlement point (the total to the plan's
// precision, see planSettlement), or farther out with a leader; returns how
// many found no place and were left out.
int writePointLabels(std::ostream& out, const PlanFrame& f, const Problem& problem,
                     const SettlementResults& results, const Units& u, LabelBoard& board,
                     std::vector<Box>& obstacles);

// Contour values on their lines, upright, where no other line, label or
// point passes: from the middle of each line outwards, up to one label per
// 100 mm of line and at least 60 mm apart along it.
void writeContourLabels(std::ostream& out, const SheetLines& sheet, const ContourLevels& levels,
                        LabelBoard& board, double size = kText);

}  // namespace settle::map
