// The parts the map's further sheets share (the sections, the plan of
// angular distortion): the sheet, of the map's size and layout, with its
// frame and heading (its title block is the map's, map/TitleBlock.h).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "map/SheetLayout.h"
#include "map/TitleBlock.h"
#include "model/Problem.h"
#include "model/Units.h"

namespace settle::map {

// The start of the sheet's SVG element, of class "settlement-map `kind`"
// (the page sizes every drawing of class settlement-map as a sheet), with its
// title, paper, drawing frame and heading; an XML declaration first for a
// file of its own (`standalone`). A rule at the panel's left edge, down to
// the title block, when `panel`. The element is closed by "</svg>\n".
void writeExtraSheetStart(std::ostream& out, const SheetLayout& sheet, std::string_view kind,
                          const std::string& title, const std::string& heading, bool panel,
                          bool standalone);

// A round number in the fewest decimals (up to 8) that print it: "0.5",
// "2.5", "1000".
std::string shortNumber(double value);

}  // namespace settle::map
