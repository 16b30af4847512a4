// The legend at the top of the panel: the bands of total settlement with
// their levels, largest on top, and beside them the symbols of the plan.
#pragma once

#include <ostream>

#include "map/Contours.h"
#include "model/Problem.h"
#include "model/Units.h"

namespace settle::map {

// Returns where the legend ends down the panel.
double writeLegend(std::ostream& out, const ContourLevels& levels, const Problem& problem,
                   const Units& u);

}  // namespace settle::map
