// Tables 6 and 7 of the report: the average stress increase and the computed
// settlement of every settlement point and layer, seven points side by side
// to a point block and eighteen layers to a page. Table 7 hands each block's
// points to the results data file after the block's total line.
#pragma once

#include <string_view>

#include "model/Problem.h"
#include "record/RecordWriter.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"

namespace settle {

inline constexpr int kPointsPerBlock = 7;
inline constexpr int kLayersPerPage = 18;

// The records of Tables 6 and 7 that carry numbers (the warnings about values
// that print as asterisks check the same fields). The point heading takes the
// numbers of a block's points; a Table 6 row the layer's centre depth, then
// one average stress increase per point; a Table 7 row the layer's number,
// then one layer settlement per point; the total line its label, then one
// total per point.
inline constexpr const Layout& kPointHeading =
    R"(/, 6X, "SETTLEMENT", /, 7X, "POINT NO.", 2X, 7(6X, I2))"_layout;
inline constexpr const Layout& kAverageStressRow = "/, 8X, F7.2, 5X, 7F8.3"_layout;
inline constexpr const Layout& kLayerSettlementRow = "/, 13X, I2, 5X, 7F8.3"_layout;
inline constexpr const Layout& kSettlementTotalRow = "/, 10X, A10, 7F8.3"_layout;

// Table 6: nothing without points or without layers.
void printAverageStressTable(RecordWriter& report, const Problem& problem,
                             const LayerProfile& profile, const SettlementResults& results);

// Table 7 and the point records of the results data file. Without points
// nothing is written; without layers each block prints only its total line.
void printSettlementTable(RecordWriter& report, RecordWriter& resultsFile, const Problem& problem,
                          const SettlementResults& results);

}  // namespace settle
