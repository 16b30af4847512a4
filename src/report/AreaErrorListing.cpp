/*
 * Lists the loaded areas that failed their checks in two groups, bad shape codes first and
 * boundary misfits second, through one helper that skips a group without entries. The closing
 * record "1" is written even when both groups are empty.
 */
#include "report/AreaErrorListing.h"

#include <vector>

namespace settle {

namespace {

void writeListing(RecordWriter& report, const Problem& problem, const AreaErrorList& list,
                  const Layout& layout) {
    if (list.empty()) return;
    std::vector<Value> ids;
    ids.reserve(static_cast<std::size_t>(list.count));
    // List positions count from 1 and problem.areas from 0, so position 3 selects areas[2].
    for (int i = 0; i < list.count; ++i)
        ids.emplace_back(problem.areas[list.positions[i] - 1].id.view());
    report.write(layout, ids);
}

}  // namespace

void writeAreaErrorListing(RecordWriter& report, const Problem& problem) {
    writeListing(
        report, problem, problem.shapeErrorAreas,
        R"(/, /, /, /, 12X, "THE SHAPE IS INCORRECT FOR THESE LOADED AREAS:", /, /, 10X, 10(A4, 2X))"_layout);
    writeListing(
        report, problem, problem.boundaryErrorAreas,
        R"(/, /, /, /, 12X, "THE FOLLOWING LOADED AREAS ARE NOT AT A LAYER 'BOUNDARY;", /, /, 10X, 10(A4, 2X))"_layout);
    report.writeRecord("1");
}

}  // namespace settle
