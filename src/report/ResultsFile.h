// The results data file: a machine-readable summary for other programs
// ("LDS", the loaded areas with IDs, the settlement points with their total
// settlements, "END"), written in stretches as the report reaches them.
#pragma once

#include <array>
#include <string_view>

#include "model/Problem.h"
#include "record/RecordWriter.h"
#include "settlement/Settlement.h"

namespace settle {

// The data record of an area: the fields of its Table 5 row after the ID.
inline constexpr const Layout& kAreaDataRecord =
    "1X, I3, 2X, 2(F9.2), F7.2, F8.2, F7.3, 4X, F7.3, F8.2"_layout;
// Shape, X, Y, XLEN, YLEN, slope, loading, level.
std::array<Value, 8> areaDataRecord(const LoadedArea& area);

// "LDS" and a free-format record with `last`, the position of the last area
// on the Table 5 page being printed (0 when there are no areas with IDs).
void writeAreaSectionHeader(RecordWriter& results, int last);

// The area's ID record and its data record.
void writeAreaRecords(RecordWriter& results, const LoadedArea& area);

// A free-format record with the number of settlement points.
void writePointCount(RecordWriter& results, const Problem& problem);

// The marker and data records of the point with 0-based index `point`. The
// marker carries the point's 1-based position in the deck, not its number.
void writePointRecords(RecordWriter& results, const Problem& problem,
                       const SettlementResults& settlementResults, int point);

// "END".
void writeEndMarker(RecordWriter& results);

}  // namespace settle
