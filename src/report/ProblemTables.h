// Tables 1 to 5 of the report: the problem as it was read, with the initial
// state of the layers. Table 5 also writes the loaded-area section of the
// results data file, interleaved with its rows.
#pragma once

#include "input/Problem.h"
#include "record/RecordWriter.h"
#include "settlement/LayerState.h"

namespace settle {

inline constexpr int kCompressibilitiesPerPage = 7;
inline constexpr int kAreasPerPage = 136;

// The first report page: page start, heading and Table 1.
void printProblemControlTable(RecordWriter& report, const Problem& problem);

// Table 2, on the first page right after Table 1.
void printSoilLayerTable(RecordWriter& report, const Problem& problem, const LayerProfile& profile);

// Table 3, seven compressibilities to a page; nothing at all without
// compressibilities.
void printCompressibilityTable(RecordWriter& report, const Problem& problem);

// Table 4 on a page of its own, also when there are no points.
void printSettlementPointTable(RecordWriter& report, const Problem& problem);

// Table 5, 136 areas with IDs to a page, each row followed by the area's
// records in the results data file. Without areas with IDs no page is
// printed and the results data file receives the section header with 0.
void printLoadedAreaTable(RecordWriter& report, RecordWriter& results, const Problem& problem);

}  // namespace settle
