// The schedule of the deck's loads: for each loaded and spread area its ID,
// shape, plan size, loading and level, as a row of the page's table and as
// the hover text of its outline on the plan. Loaded areas print as Table 1
// does (sizes F7.2, loading F7.3, level F8.2), spread areas as the report's
// spread-area table gives the deck's values, their loading a total load.
#pragma once

#include <string>

#include "model/Problem.h"

namespace settle::map {

struct AreaDescription {
    std::string id;       // the deck's ID; spread areas by number (SPREAD 1 ...)
    std::string shape;    // RECTANGLE, CIRCLE, SPREAD
    std::string size;     // "XLEN x YLEN LENGTH" or "DIAMETER LENGTH"
    std::string loading;  // "PRESSURE UNIT", spread areas "TOTAL FORCE"
    std::string level;    // "ELEVATION LENGTH"
};

// Area `a` (0-based, spread areas after the loaded areas).
AreaDescription describeArea(const Problem& problem, int a);

// The label of area `a` on the plan: its ID, or SPREAD N for a spread area.
std::string areaLabel(const Problem& problem, int a);

// One line for hovering the outline: "T101: circle, diameter 30.00 M,
// loading 140.000 KPA, level 0.00 M".
std::string areaHoverText(const Problem& problem, int a);

// The page's table of the areas (an HTML table with its heading); nothing
// for a deck without areas.
std::string loadScheduleTable(const Problem& problem);

}  // namespace settle::map
