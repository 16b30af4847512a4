// The legend at the top of the panel: the bands of total settlement with
// their levels, largest on top, and beside them the symbols of the plan.
#pragma once

#include <ostream>
#include <string_view>

#include "map/BandPalette.h"
#include "map/Contours.h"
#include "map/SheetLayout.h"
#include "model/Problem.h"
#include "model/Units.h"

namespace settle::map {

// `atTime` follows the heading (" AT 2.5 YEARS", or nothing for the final
// settlement). Returns where the legend ends down the panel. Levels closer
// on the legend than their lettering's height are lettered one in N, which
// a line below the bands states.
// The bands are filled from `palette`.
double writeLegend(std::ostream& out, const ContourLevels& levels, const Problem& problem,
                   const Units& u, const SheetLayout& sheet, std::string_view atTime = {},
                   Palette palette = Palette::Default);

}  // namespace settle::map
