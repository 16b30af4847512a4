// One self-contained HTML page for a report: the settlement map, then for
// every settlement point its depth profile (the soil layers to scale with
// their thickness factors, the overburden and final pressures at the layer
// centres, the compression and the strain of each layer as bars, all points
// to common scales) with a table of the values as the report prints them in
// Tables 2, 6 and 7, and each layer's strain. Hovering a layer, a band or a
// point shows its values.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "map/TitleBlock.h"
#include "model/Problem.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"

namespace settle::map {

// An axis of the profiles, from 0 to `top`, ticked every `step` and
// labelled with the step's decimals.
struct ProfileAxis {
    double top = 1.0;
    double step = 1.0;
    int decimals = 0;
};

// The scales all profiles of a page share, so that two compare by eye: the
// pressures, the layer compressions and the layer strains (compression over
// thickness, in percent) each from 0 to the round value at or above the
// largest over every point and layer.
struct ProfileScales {
    ProfileAxis pressure, compression, strain;
};

ProfileScales profileScales(const Problem& problem, const LayerProfile& profile,
                            const SettlementResults& results);

// The depth profile of one settlement point (0-based) as an SVG element, to
// the given scales, or by default to those of all the results' points;
// `atTime` follows the names of the compressions (" AT 2.5 YEARS", or
// nothing for the final settlement).
std::string renderProfileSvg(const Problem& problem, const LayerProfile& profile,
                             const SettlementResults& results, int point,
                             const ProfileScales& scales, std::string_view atTime = {});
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
// the drawing's. `moreSheets` (the sections, the plan of angular distortion,
// each an element of class settlement-map) follow the map, a sheet each.
std::string renderProfilePage(const Problem& problem, const LayerProfile& profile,
                              const SettlementResults& results, const std::string& mapSvg,
                              const DrawingInfo& info, const PageTables& tables,
                              std::span<const std::string> moreSheets = {});

}  // namespace settle::map
