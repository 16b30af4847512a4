// Tables 6 and 7 of the report: the average stress increase and the computed
// settlement of every settlement point and layer, seven points side by side
// to a point block and eighteen layers to a page. Table 7 hands each block's
// points to the results data file after the block's total line.
#pragma once

#include "input/Problem.h"
#include "record/RecordWriter.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"

namespace settle {

inline constexpr int kPointsPerBlock = 7;
inline constexpr int kLayersPerPage = 18;

// Table 6: nothing without points or without layers.
void printAverageStressTable(RecordWriter& report, const Problem& problem,
                             const LayerProfile& profile, const SettlementResults& results);

// Table 7 and the point records of the results data file. Without points
// nothing is written; without layers each block prints only its total line.
void printSettlementTable(RecordWriter& report, RecordWriter& resultsFile, const Problem& problem,
                          const SettlementResults& results);

}  // namespace settle
