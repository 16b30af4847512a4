// The tidy tables of a computed run for a spreadsheet, as CSV files (RFC 4180:
// a header row, fields separated by commas, records ended by CR LF): one row
// per point and layer, one per point, one per loaded or spread area. Values
// are written in the shortest text that reads back to the single-precision
// number the run holds; a header names each column and its unit.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "model/Results.h"

namespace settle {

// The record ending of the CSV tables.
inline constexpr const char* kCsvLineEnd = "\r\n";

// A record of fields, each as it is to stand (quoted already where it must
// be), separated by commas and ended by kCsvLineEnd.
void writeCsvRow(std::ostream& out, std::initializer_list<std::string> fields);

// A unit's name as a header's suffix: FT -> ft, IN. -> in, KN/M**3 -> knm3.
std::string unitSuffix(std::string_view unit);

// The header rows, in the unit system's units (code as the deck gives it).
std::string layerCsvHeader(std::int32_t unitSystem);
std::string pointCsvHeader(std::int32_t unitSystem);
std::string areaCsvHeader(std::int32_t unitSystem);

// point, x, y, layer, top, bottom, thickness, average stress increase,
// initial and final pressure, initial and final strain (percent),
// compression: a row for every layer of a point's settlement sum, from its
// first layer down.
void writeLayerCsv(const Run& run, std::ostream& out);

// point, x, y, first layer, total settlement.
void writePointCsv(const Run& run, std::ostream& out);

// position, kind (loaded or spread), ID, shape, x, y, XLEN, YLEN, slope,
// loading (loaded areas), total load (spread areas), level, upper and lower
// depth and spread method (spread areas); a field that the kind of area does
// not have is empty.
void writeAreaCsv(const Run& run, std::ostream& out);

// A run whose loaded areas failed their checks has computed nothing: each
// table is its header row alone.

}  // namespace settle
