// The lettering of the plan, each label clear of the others, of the
// settlement points and of the leaders, in order of importance: the points'
// numbers and totals, the areas' IDs, then the contours' values on their
// lines. A label with no free place is left out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "map/Contours.h"
#include "map/Labels.h"
#include "map/PlanContours.h"
#include "map/SheetLayout.h"
#include "model/Problem.h"
#include "model/Units.h"
#include "settlement/Settlement.h"

namespace settle::map {

// Each label placed is taken on the board with its leader, which later
// labels keep clear of and later leaders neither cross nor touch.

// A point's label as placed: its text and place.
struct PointLabel {
    std::string text;
    Placement place;
};

// The points' labels placed on the plan, in the points' order, and how many
// of them found no place and were left out.
struct PointLabels {
    std::vector<PointLabel> placed;
    int leftOut = 0;
};

// "NUMBER: TOTAL" for each settlement point (the total to the plan's
// precision, see planSettlement), placed first of the plan's labels: close
// beside the point where one is free, the points with the fewest free
// places first; the others farther out with a leader, away from the rest of
// the points, again the hardest to place first; tried again with the labels
// left out placed first, and the try that leaves out the fewest kept.
PointLabels placePointLabels(const PlanFrame& f, const Problem& problem,
                             const SettlementResults& results, const Units& u, LabelBoard& board);
void writePointLabels(std::ostream& out, const PlanFrame& f, const PointLabels& labels);

// How many of an area ID's labels were left off the plan, of how many.
struct AreaLabelsLeftOut {
    int leftOut = 0;
    int labels = 0;
};

// Area IDs (spread areas by their number: SPREAD 1 ...): inside the outline
// where they fit clear of the points and their labels, else beside it, else
// farther out with a leader from inside the area; tried again with the IDs
// left out placed first, the try that leaves out the fewest kept; returns
// how many found no place and were left out.
AreaLabelsLeftOut writeAreaLabels(std::ostream& out, const PlanFrame& f, const Problem& problem,
                                  LabelBoard& board);

// Contour values on their lines, upright, where no other line, label or
// point passes: from the middle of each line outwards, up to one label per
// 100 mm of line and at least 60 mm apart along it.
void writeContourLabels(std::ostream& out, const SheetLines& sheet, const ContourLevels& levels,
                        LabelBoard& board, double size = kText);

}  // namespace settle::map
