// The settlement map as one self-contained SVG picture: contour bands and
// lines of total settlement, the loaded areas, the settlement points with
// their totals, axes, a scale bar, a legend and the main findings.
#pragma once

#include <string>
#include <string_view>

#include "input/Problem.h"
#include "map/SettlementGrid.h"
#include "settlement/Settlement.h"

namespace settle::map {

// Escapes a text for XML; bytes that are not printable ASCII become '?', so
// that any deck title gives a well-formed file.
std::string xmlText(std::string_view text);

// A settlement printed as Table 7 prints it (F8.3), without its blanks.
std::string tableSettlement(float total);

std::string renderMapSvg(const Problem& problem, const SettlementGrid& grid,
                         const SettlementResults& deckResults);

}  // namespace settle::map
