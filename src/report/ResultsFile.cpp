// Records of the results data file.
#include "report/ResultsFile.h"

namespace settle {

// Must come before the first writeAreaRecords call, since it opens the section and announces how
// many areas follow.
void writeAreaSectionHeader(RecordWriter& results, int last) {
    results.writeRecord("LDS");
    results.writeFree({last});
}

// The order is that of loadedAreaRow without the ID, so value i here is value i + 1 of the Table 5
// row; the run warnings rely on this shift.
std::array<Value, 8> areaDataRecord(const LoadedArea& a) {
    return {a.shape, a.x, a.y, a.xLength, a.yLength, a.slope, a.loading, a.elevation};
}

void writeAreaRecords(RecordWriter& results, const LoadedArea& area) {
    results.write("A4"_layout, {area.id.view()});
    results.write(kAreaDataRecord, areaDataRecord(area));
}

void writePointCount(RecordWriter& results, const Problem& problem) {
    results.writeFree({problem.control.pointCount});
}

// The same index selects the point and its total settlement. For index 4 the marker holds "# " and
// then 5 right-justified in two columns.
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
