// The legend at the top of the panel: the bands of total settlement with
// their levels, largest on top, and beside them the symbols of the plan.
#pragma once

#include <ostream>
#include <string_view>

#include "map/BandPalette.h"
#include "map/Contours.h"
#include "model/Problem.h"
#include "model/Units.h"

namespace settle::map {

// `atTime` follows the heading (" AT 2.5 YEARS", or nothing for the final
// settlement). Returns where the legend ends down the panel.
// The bands are filled from `palette`.
double writeLegend(std::ostream& out, const ContourLevels& levels, const Problem& problem,
                   const Units& u, std::string_view atTime = {},
                   Palette palette = Palette::Default);

}  // namespace settle::map
