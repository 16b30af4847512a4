// Tables 6 and 7: average stress increase and computed settlement.
#include "report/ResultTables.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "report/PageFrame.h"
#include "report/ResultsFile.h"
#include "report/UnitHeadings.h"

namespace settle {

namespace {

// Drops the index and yields T, so that expanding it over a pack of indices repeats one type once
// per index.
template <std::size_t, typename T>
using Repeated = T;

// The record of a block by a layout literal: the leading values, then
// valueOf(p) for each point p of the block. The compiler checks a full
// block's values against the layout, which checks every shorter block too.
template <LayoutText Text, typename ValueOf, typename... Leading>
BlockRecord blockRecord(const LayoutLiteral<Text>& layout, const BlockColumns& columns,
                        PointBlock block, ValueOf valueOf, const Leading&... leading) {
    using PointValue = decltype(valueOf(0));
    // The lambda is called at once, only to obtain the indices 0 to 6 as a pack. The check then
    // sees the leading types followed by the point value's type seven times, whatever the length
    // of the block at hand.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        checkLiteralValues<Text, Leading..., Repeated<I, PointValue>...>();
    }
    (std::make_index_sequence<kPointsPerBlock>{});
    // The record keeps references to the layout and the columns, so both must outlive it; the
    // callers here pass the namespace constants of the header.
    BlockRecord record{layout, block, columns, sizeof...(Leading)};
    ((record.values[record.count++] = Value(leading)), ...);
    // Values are stored by position in the block, not by point index: in block [7, 14) after one
    // leading value, point 7 goes to values[1]. BlockRecord::pointValue relies on this order.
    for (int p = block.first; p < block.last; ++p)
        record.values[record.count++] = Value(valueOf(p));
    return record;
}

void print(RecordWriter& report, const BlockRecord& record) {
    report.write(record.layout, record.span());
}

// Calls printPage(block, firstLayer, lastLayer) for every layer page of every
// point block, and endBlock(block) after each block's last page.
template <typename PrintPage, typename EndBlock>
void forEachPage(const Problem& problem, PrintPage printPage, EndBlock endBlock) {
    // With no layers the inner loop makes no page, yet endBlock still runs for each block. That is
    // how Table 7 comes to print a total line alone.
    const int layers = problem.control.layerCount;
    for (const PointBlock& block : pointBlocks(problem)) {
        // Forty layers give the pages [0, 18), [18, 36) and [36, 40); the minimum cuts the last
        // one short.
        for (int l = 0; l < layers; l += kLayersPerPage) {
            printPage(block, l, std::min(l + kLayersPerPage, layers));
        }
        endBlock(block);
    }
}

}  // namespace

PointBlocks pointBlocks(const Problem& problem) {
    PointBlocks blocks;
    // The cap keeps the number of blocks within kMaxPointBlocks, the size of the array filled
    // below.
    const int points = std::min(problem.control.pointCount, kMaxPoints);
    // Ten points, where kMaxPoints allows them, give the blocks [0, 7) and [7, 10).
    for (int first = 0; first < points; first += kPointsPerBlock)
        blocks.blocks[static_cast<std::size_t>(blocks.count++)] = {
            first, std::min(first + kPointsPerBlock, points)};
    return blocks;
}

BlockRecord pointHeadingRecord(const Problem& problem, PointBlock block) {
    // No leading value is passed, so the record's leading count is 0 and the block's first point
    // stands at values[0].
    return blockRecord(kPointHeading, kPointHeadingColumns, block,
                       [&](int p) { return problem.points[p].number; });
}

BlockRecord averageStressRecord(const LayerProfile& profile, const SettlementResults& results,
                                PointBlock block, int layer) {
    // The results are indexed by point, then by layer, while a printed row holds one layer across
    // the points; the lambda therefore fixes the layer and varies the point.
    return blockRecord(
        kAverageStressRow, kAverageStressColumns, block,
        [&](int p) { return results.averageStressIncrease[p][layer]; },
        profile.layers[layer].centreDepth);
}

BlockRecord layerSettlementRecord(const Problem& problem, const SettlementResults& results,
                                  PointBlock block, int layer) {
    return blockRecord(
        kLayerSettlementRow, kLayerSettlementColumns, block,
        [&](int p) { return results.layerSettlement[p][layer]; }, problem.layers[layer].number);
}

BlockRecord settlementTotalRecord(const Problem& problem, const SettlementResults& results,
                                  PointBlock block) {
    // The leading value is a text here, the total's label in the wording of the unit system.
    return blockRecord(
        kSettlementTotalRow, kSettlementTotalColumns, block,
        [&](int p) { return results.totalSettlement[p]; },
        unitHeadingsOfCode(problem.control.unitSystem).settlementTotalLabel);
}

void printAverageStressTable(RecordWriter& report, const Problem& problem,
                             const LayerProfile& profile, const SettlementResults& results) {
    const UnitHeadings labels = unitHeadingsOfCode(problem.control.unitSystem);
    // Declared outside the lambda, which captures it by reference, so that its state carries over
    // from page to page and from block to block.
    bool firstPage = true;
    auto printPage = [&](PointBlock block, int firstLayer, int lastLayer) {
        startPage(report);
        writePageMark(report);
        printPageHeading(report, problem);
        report.write(R"(6X, "TABLE 6 = AVERAGE STRESS INCREASE ", A6, /)"_layout,
                     {takePageMark(firstPage)});
        print(report, pointHeadingRecord(problem, block));
        report.write(R"(/, 8X, "DEPTH, ", A2, 20X, "STRESS, ", A3)"_layout,
                     {labels.lengthUnit, labels.pressureUnit});
        for (int l = firstLayer; l < lastLayer; ++l)
            print(report, averageStressRecord(profile, results, block, l));
    };
    // Table 6 has nothing to add after a block, so its end-of-block step is empty, and without
    // layers it writes nothing.
    forEachPage(problem, printPage, [](PointBlock) {});
}

void printSettlementTable(RecordWriter& report, RecordWriter& resultsFile, const Problem& problem,
                          const SettlementResults& results) {
    const UnitHeadings labels = unitHeadingsOfCode(problem.control.unitSystem);
    bool firstPage = true;
    auto printPage = [&](PointBlock block, int firstLayer, int lastLayer) {
        startPage(report);
        printPageHeading(report, problem);
        report.write(R"(6X, "TABLE 7 - COMPUTED SETTLEMENT IN ", A11, A6, /)"_layout,
                     {labels.settlementUnit, takePageMark(firstPage)});
        print(report, pointHeadingRecord(problem, block));
        report.write(R"(/, 11X, "LAYER")"_layout, {});
        for (int l = firstLayer; l < lastLayer; ++l)
            print(report, layerSettlementRecord(problem, results, block, l));
    };
    // The total line stands on the block's last layer page (or alone, when
    // there are no layers); the block's points then go to the results file.
    auto endBlock = [&](PointBlock block) {
        // The total goes to the report before the block's points go to the results file. Over all
        // blocks the points thus reach that file in ascending order, each once, however many layer
        // pages a block takes.
        print(report, settlementTotalRecord(problem, results, block));
        for (int p = block.first; p < block.last; ++p) {
            writePointRecords(resultsFile, problem, results, p);
        }
    };
    forEachPage(problem, printPage, endBlock);
}

}  // namespace settle
