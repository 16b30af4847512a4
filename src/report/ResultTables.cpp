// Tables 6 and 7: average stress increase and computed settlement.
#include "report/ResultTables.h"

#include <algorithm>
#include <array>
#include <span>

#include "report/PageFrame.h"
#include "report/ResultsFile.h"
#include "report/UnitHeadings.h"

namespace settle {

namespace {

// The points [first, last) of one block, 0-based.
struct PointBlock {
    int first;
    int last;
};

// A record's values: a leading value, then one per point of the block.
class BlockValues {
  public:
    void add(Value v) { values_[count_++] = v; }
    std::span<const Value> span() const { return {values_.data(), count_}; }

  private:
    std::array<Value, 1 + kPointsPerBlock> values_ = {0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t count_ = 0;
};

void printPointHeading(RecordWriter& report, const Problem& problem, PointBlock block) {
    BlockValues numbers;
    for (int p = block.first; p < block.last; ++p) numbers.add(problem.points[p].number);
    report.write(kPointHeading, numbers.span());
}

// Calls printPage(block, firstLayer, lastLayer) for every layer page of every
// point block, and endBlock(block) after each block's last page.
template <typename PrintPage, typename EndBlock>
void forEachPage(const Problem& problem, PrintPage printPage, EndBlock endBlock) {
    const int points = problem.control.pointCount;
    const int layers = problem.control.layerCount;
    for (int first = 0; first < points; first += kPointsPerBlock) {
        PointBlock block{first, std::min(first + kPointsPerBlock, points)};
        for (int l = 0; l < layers; l += kLayersPerPage) {
            printPage(block, l, std::min(l + kLayersPerPage, layers));
        }
        endBlock(block);
    }
}

}  // namespace

void printAverageStressTable(RecordWriter& report, const Problem& problem,
                             const LayerProfile& profile, const SettlementResults& results) {
    const UnitHeadings labels = unitHeadingsOfCode(problem.control.unitSystem);
    bool firstPage = true;
    auto printPage = [&](PointBlock block, int firstLayer, int lastLayer) {
        startPage(report);
        writePageMark(report);
        printPageHeading(report, problem);
        report.write(R"(6X, "TABLE 6 = AVERAGE STRESS INCREASE ", A6, /)"_layout,
                     {takePageMark(firstPage)});
        printPointHeading(report, problem, block);
        report.write(R"(/, 8X, "DEPTH, ", A2, 20X, "STRESS, ", A3)"_layout,
                     {labels.lengthUnit, labels.pressureUnit});
        for (int l = firstLayer; l < lastLayer; ++l) {
            BlockValues row;
            row.add(profile.layers[l].centreDepth);
            for (int p = block.first; p < block.last; ++p) {
                row.add(results.averageStressIncrease[p][l]);
            }
            report.write(kAverageStressRow, row.span());
        }
    };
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
        printPointHeading(report, problem, block);
        report.write(R"(/, 11X, "LAYER")"_layout, {});
        for (int l = firstLayer; l < lastLayer; ++l) {
            BlockValues row;
            row.add(problem.layers[l].number);
            for (int p = block.first; p < block.last; ++p) {
                row.add(results.layerSettlement[p][l]);
            }
            report.write(kLayerSettlementRow, row.span());
        }
    };
    // The total line stands on the block's last layer page (or alone, when
    // there are no layers); the block's points then go to the results file.
    auto endBlock = [&](PointBlock block) {
        BlockValues totals;
        totals.add(labels.settlementTotalLabel);
        for (int p = block.first; p < block.last; ++p) totals.add(results.totalSettlement[p]);
        report.write(kSettlementTotalRow, totals.span());
        for (int p = block.first; p < block.last; ++p) {
            writePointRecords(resultsFile, problem, results, p);
        }
    };
    forEachPage(problem, printPage, endBlock);
}

}  // namespace settle
