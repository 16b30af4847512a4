// The parts the map's further sheets share (the sections, the plan of
// angular distortion): the sheet, of the map's size and layout, with its
// frame and heading, and a title block across the foot of the frame that
// states what the sheet draws and at what scales.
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

// What the title block states of the sheet besides the deck's titles, the
// deck's file, the units, the program and the date of the run.
struct ExtraSheetTitle {
    std::string drawing;                   // "SECTION A - A' - TOTAL SETTLEMENT IN MILLIMETRES"
    std::string scale;                     // "1:500 ON A3 LANDSCAPE"
    std::string lastCaption, lastValue;    // the last row's first cell
    std::string otherCaption, otherValue;  // and its second
};

void writeExtraTitleBlock(std::ostream& out, const Problem& problem, const Units& u,
                          const DrawingInfo& info, const ExtraSheetTitle& title,
                          const SheetLayout& sheet);

// A round number in the fewest decimals (up to 8) that print it: "0.5",
// "2.5", "1000".
std::string shortNumber(double value);

}  // namespace settle::map
