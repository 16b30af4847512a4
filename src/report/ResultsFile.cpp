// Records of the results data file.
#include "report/ResultsFile.h"

namespace settle {

void writeAreaSectionHeader(RecordWriter& results, int last) {
    results.writeRecord("LDS");
    results.writeFree({last});
}

void writeAreaRecords(RecordWriter& results, const LoadedArea& area) {
    results.write("A4"_layout, {area.id.view()});
    results.write("1X, I3, 2X, 2(F9.2), F7.2, F8.2, F7.3, 4X, F7.3, F8.2"_layout,
                  {area.shape, area.x, area.y, area.xLength, area.yLength, area.slope, area.loading,
                   area.elevation});
}

void writePointCount(RecordWriter& results, const Problem& problem) {
    results.writeFree({problem.control.pointCount});
}

void writePointRecords(RecordWriter& results, const Problem& problem,
                       const SettlementResults& settlementResults, int point) {
    const SettlementPoint& p = problem.points[point];
    results.write("A2, I2"_layout, {"# ", point + 1});
    results.writeFree({p.x, p.y, settlementResults.totalSettlement[point]});
}

void writeEndMarker(RecordWriter& results) {
    results.writeRecord("END");
}

}  // namespace settle
