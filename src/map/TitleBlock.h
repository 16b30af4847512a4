// The title block at the foot of the panel: the deck's two titles, what the
// drawing is, its units, scale, program, date of the run, grid and the span
// of its distortion.
#pragma once

#include <ostream>
#include <string>

#include "map/SettlementGrid.h"
#include "map/SheetLayout.h"
#include "model/Problem.h"
#include "model/Units.h"

namespace settle::map {

// What the drawing states about its run.
struct DrawingInfo {
    std::string version;  // of the program
    std::string date;     // of the run, YYYY-MM-DD
    double span = 0.0;    // of the grid's angular distortion, deck length unit
};

void writeTitleBlock(std::ostream& out, const Problem& problem, const Units& u,
                     const DrawingInfo& info, const SettlementGrid& grid, const PlanFrame& f);

}  // namespace settle::map
