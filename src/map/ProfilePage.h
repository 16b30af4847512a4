// One self-contained HTML page for a report: the settlement map, then for
// every settlement point its depth profile (the soil layers to scale, the
// overburden and final pressures at the layer centres, the compression of
// each layer as a bar) with a table of the values as the report prints them
// in Tables 2, 6 and 7. Hovering a layer, a band or a point shows its values.
#pragma once

#include <string>
#include <string_view>

#include "map/TitleBlock.h"
#include "model/Problem.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"

namespace settle::map {

// The depth profile of one settlement point (0-based) as an SVG element;
// `atTime` follows the names of the compressions (" AT 2.5 YEARS", or
// nothing for the final settlement).
std::string renderProfileSvg(const Problem& problem, const LayerProfile& profile,
                             const SettlementResults& results, int point,
                             std::string_view atTime = {});

// The CSV tables of the run (as foundation-settlement --csv writes them), for
// the page's links, and the stem of their file names.
struct PageTables {
    std::string stem;
    std::string layers, points, areas;
};

// The page: `mapSvg` is the map as an element (not a file of its own); the
// CSV tables are links on it, held in the page itself. The version, the date
// and, for the settlement at a time, the time and the consolidation file are
// the drawing's.
std::string renderProfilePage(const Problem& problem, const LayerProfile& profile,
                              const SettlementResults& results, const std::string& mapSvg,
                              const DrawingInfo& info, const PageTables& tables);

}  // namespace settle::map
