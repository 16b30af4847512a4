// The settlement map as a drawing for a report: an A3 landscape sheet in
// millimetres holding the plan (contour bands and lines of total
// settlement, the loaded areas, the settlement points with their totals) at
// a stated scale, a legend, the findings (largest settlement, angular
// distortions), a schedule of the settlement points and a title block. The
// parts are drawn by the units named after them; this one lays them out.
#pragma once

#include <span>
#include <string>

#include "map/GridFindings.h"
#include "map/SectionLine.h"
#include "map/SettlementGrid.h"
#include "map/TitleBlock.h"
#include "model/Problem.h"
#include "settlement/Settlement.h"

namespace settle::map {

// The drawing as SVG: a file of its own (`standalone`) or an element to
// place in a page; `spanPair` is the distortion over the span (see
// largestSpanPair); `sections` are drawn on the plan with their names.
std::string renderMapSvg(const Problem& problem, const SettlementGrid& grid,
                         const SettlementResults& deckResults, const DrawingInfo& info,
                         const SpanPair& spanPair, bool standalone = true,
                         std::span<const SectionLine> sections = {});

}  // namespace settle::map
