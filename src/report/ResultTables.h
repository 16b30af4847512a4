// Tables 6 and 7 of the report: the average stress increase and the computed
// settlement of every settlement point and layer, seven points side by side
// to a point block and eighteen layers to a page. Table 7 hands each block's
// points to the results data file after the block's total line.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "model/Problem.h"
#include "record/RecordWriter.h"
#include "report/ProblemTables.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"

namespace settle {

inline constexpr int kPointsPerBlock = 7;
inline constexpr int kLayersPerPage = 18;
inline constexpr int kMaxPointBlocks = (kMaxPoints + kPointsPerBlock - 1) / kPointsPerBlock;

// The points [first, last) of one block, 0-based.
struct PointBlock {
    int first;
    int last;
};

// The point blocks of Tables 6 and 7, in the order they print.
struct PointBlocks {
    std::array<PointBlock, kMaxPointBlocks> blocks{};
    int count = 0;

    const PointBlock* begin() const { return blocks.data(); }
    const PointBlock* end() const { return blocks.data() + count; }
};
PointBlocks pointBlocks(const Problem& problem);

// The columns of a record of Tables 6 and 7: that of its leading value, and
// that of the value of each point.
struct BlockColumns {
    ColumnName leadingColumn;
    ColumnName pointColumn;
};

// A record of Table 6 or 7 that carries numbers, for one point block, as the
// table writes it: its layout, its values (the leading value, then one per
// point of the block) and their columns. The tables print these records and
// the warnings about values that print as asterisks check their fields.
struct BlockRecord {
    const Layout& layout;
    PointBlock block;
    const BlockColumns& columns;
    std::size_t leading = 0;  // 1 with a leading value, 0 in the point heading
    std::array<Value, 1 + kPointsPerBlock> values{};
    std::size_t count = 0;

    std::span<const Value> span() const { return {values.data(), count}; }
    // The value of the block's point p (0-based over all points).
    const Value& pointValue(int p) const {
        return values[leading + static_cast<std::size_t>(p - block.first)];
    }
};

// The layouts of these records, each with the names of its columns. The
// point heading takes the numbers of a block's points; a Table 6 row the
// layer's centre depth, then one average stress increase per point; a Table 7
// row the layer's number, then one layer settlement per point; the total line
// its label, then one total per point.
inline constexpr const auto& kPointHeading =
    R"(/, 6X, "SETTLEMENT", /, 7X, "POINT NO.", 2X, 7(6X, I2))"_layout;
inline constexpr BlockColumns kPointHeadingColumns{{}, {"POINT NO."}};
inline constexpr const auto& kAverageStressRow = "/, 8X, F7.2, 5X, 7F8.3"_layout;
inline constexpr BlockColumns kAverageStressColumns{{"DEPTH"}, {"STRESS"}};
inline constexpr const auto& kLayerSettlementRow = "/, 13X, I2, 5X, 7F8.3"_layout;
inline constexpr BlockColumns kLayerSettlementColumns{{"LAYER"}, {"SETTLEMENT"}};
inline constexpr const auto& kSettlementTotalRow = "/, 10X, A10, 7F8.3"_layout;
inline constexpr BlockColumns kSettlementTotalColumns{{}, {"TOTAL"}};

// The point heading of every page of the block's Tables 6 and 7.
BlockRecord pointHeadingRecord(const Problem& problem, PointBlock block);
// Layer (0-based) of Table 6.
BlockRecord averageStressRecord(const LayerProfile& profile, const SettlementResults& results,
                                PointBlock block, int layer);
// Layer (0-based) of Table 7.
BlockRecord layerSettlementRecord(const Problem& problem, const SettlementResults& results,
                                  PointBlock block, int layer);
// The total line of Table 7, on the block's last page.
BlockRecord settlementTotalRecord(const Problem& problem, const SettlementResults& results,
                                  PointBlock block);

// Table 6: nothing without points or without layers.
void printAverageStressTable(RecordWriter& report, const Problem& problem,
                             const LayerProfile& profile, const SettlementResults& results);

// Table 7 and the point records of the results data file. Without points
// nothing is written; without layers each block prints only its total line.
void printSettlementTable(RecordWriter& report, RecordWriter& resultsFile, const Problem& problem,
                          const SettlementResults& results);

}  // namespace settle
