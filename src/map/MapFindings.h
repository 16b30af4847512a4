// The findings as the map shows them: on the plan, a cross at the largest
// settlement on the grid, a line between the places one span apart of the
// largest distortion over the span and a dashed one between the deck's settlement
// points of the largest distortion; in the panel, the same in words with
// the distortions as 1/N.
#pragma once

#include <ostream>
#include <vector>

#include "map/Contours.h"
#include "map/GridFindings.h"
#include "map/Labels.h"
#include "map/LevelChoice.h"
#include "map/SettlementGrid.h"
#include "map/SheetLayout.h"
#include "map/TitleBlock.h"
#include "model/Problem.h"
#include "model/Units.h"
#include "settlement/Settlement.h"

namespace settle::map {

// Everything the drawing shows of its grid and points, worked out once.
struct Findings {
    ContourLevels levels;  // of the grid's range
    GridPeak peak;
    SpanPair span;  // one span apart, off the grid where need be
    double spanLength = 0.0;
    bool spanUnderTwoSpacings = false;
    std::vector<PointPairDistortion> pairs;  // the five largest
};

// The levels are those `levelChoice` gives over the grid's range (drawnLevels).
Findings findingsOf(const Problem& problem, const SettlementGrid& grid,
                    const SettlementResults& results, const Units& u, double span,
                    const SpanPair& spanPair, const LevelChoice& levelChoice = {});

void writeFindingMarks(std::ostream& out, const PlanFrame& f, const SettlementGrid& grid,
                       const Problem& problem, const Findings& fd);

// The space the cross at the largest settlement keeps clear of lettering.
Box peakMarkBox(const PlanFrame& f, const SettlementGrid& grid, const Findings& fd);

// The findings in words, in the panel from the heading's baseline `top`,
// with a note of the time and the consolidation file when the drawing shows
// the settlement at a time; the distortions between points, from the
// largest, as many as fit above `bottom` (one at the least), the line
// before them saying how many when not all do ("..., the largest 2 of 5:").
// Returns where they end.
double writeFindingsText(std::ostream& out, const SettlementGrid& grid, const Problem& problem,
                         const Findings& fd, const Units& u, const DrawingInfo& info, double top,
                         const SheetLayout& sheet, double bottom);

}  // namespace settle::map
