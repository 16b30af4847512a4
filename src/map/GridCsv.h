// The map's grid as a table for other programs: one row per grid point, its
// plan coordinates, its total settlement and whether it was computed or
// blended from computed points, as comma-separated values with CR LF lines.
#pragma once

#include <string>
#include <string_view>

#include "map/SettlementGrid.h"
#include "model/Units.h"

namespace settle::map {

// Whether an output name asks for the grid's table: it ends in .csv, in any
// case.
bool isGridTableName(std::string_view name);

// The header "x (FT),y (FT),settlement (IN.),point", then the points row by
// row from the lowest y, each along x: the values in the fewest digits that
// read back to the same number, and "computed" or "blended".
std::string gridCsv(const SettlementGrid& grid, const Units& u);

// A value of a table as the grid's are written: the fewest digits that read
// back to the same number, never "-0".
void appendCsvValue(std::string& out, double value);
void appendCsvValue(std::string& out, float value);

}  // namespace settle::map
