// The settlement map as a drawing for a report: an A3 landscape sheet in
// millimetres holding the plan (contour bands and lines of total
// settlement, the loaded areas, the settlement points with their totals) at
// a stated scale, a legend, the findings (largest settlement, angular
// distortions), a schedule of the settlement points and a title block.
#pragma once

#include <string>
#include <string_view>

#include "map/SettlementGrid.h"
#include "model/Problem.h"
#include "settlement/Settlement.h"

namespace settle::map {

// What the drawing states about its run.
struct DrawingInfo {
    std::string version;  // of the program
    std::string date;     // of the run, YYYY-MM-DD
    double span = 0.0;    // of the grid's angular distortion, deck length unit
};

// Escapes a text for XML; bytes that are not printable ASCII become '?', so
// that any deck title gives a well-formed file.
std::string xmlText(std::string_view text);

// A settlement printed as Table 7 prints it (F8.3), without its blanks.
std::string tableSettlement(float total);

// Blanks trimmed from both ends of a deck text.
std::string trimmed(std::string_view text);

// The sheet's width and height in millimetres.
inline constexpr double kSheetWidth = 420.0;
inline constexpr double kSheetHeight = 297.0;

// The round plan scale 1:N (N from 1, 1.25, 1.5, 2, 2.5, 3, 4, 5, 6 and 7.5
// times a power of ten) at which a plan of the given size, in millimetres on the ground, fits
// a space on the sheet, in millimetres.
double planScale(double groundWidth, double groundHeight, double spaceWidth, double spaceHeight);

// The drawing as SVG: a file of its own (`standalone`) or an element to
// place in a page.
std::string renderMapSvg(const Problem& problem, const SettlementGrid& grid,
                         const SettlementResults& deckResults, const DrawingInfo& info,
                         bool standalone = true);

}  // namespace settle::map
