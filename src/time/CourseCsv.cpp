/*
 * Writes the consolidation results as a single CSV text, nested by point, then time, then layer.
 * courseCsv puts out the header from courseCsvHeader, then for each point and time the layer rows
 * followed by the row for the whole point. Both kinds of row have the header's twelve fields, with
 * empty strings holding the places that do not apply.
 */
#include "time/CourseCsv.h"

#include <initializer_list>
#include <sstream>

#include "model/Units.h"
#include "report/CsvTables.h"
#include "settlement/Settlement.h"
#include "time/CourseText.h"

namespace settle::timecourse {

// The column order here is repeated by hand in both writeCsvRow calls of courseCsv, so a column
// added or moved must change in all three places.
std::string courseCsvHeader(std::int32_t unitSystem, TimeUnit timeUnit) {
    const Units units = unitsOfCode(unitSystem);
    const std::string s = unitSuffix(units.settlement);
    const std::string t = unitSuffix(timeUnitName(timeUnit));
    return "point,layer,time_" + t + ",primary_" + s + ",secondary_" + s + ",total_" + s +
           ",degree,degree_by_pore_pressure,excess_pore_pressure_" + unitSuffix(units.pressure) +
           ",final_primary_" + s + ",time_50_" + t + ",time_90_" + t;
}

std::string courseCsv(const Run& run, const ConsolidationData& data,
                      const ConsolidationResults& r) {
    const Problem& problem = run.problem;
    std::ostringstream out;
    out << courseCsvHeader(problem.control.unitSystem, data.timeUnit) << kCsvLineEnd;
    for (int p = 0; p < r.pointCount; ++p) {
        const std::string point = std::to_string(problem.points[p].number);
        for (int t = 0; t < r.timeCount; ++t) {
            const std::string time = timeText(r.times[t]);
            // Layers before the point's first layer get no row; if that index reaches layerCount,
            // only the ALL row is written.
            for (int l = firstLayerIndex(problem.points[p]); l < r.layerCount; ++l) {
                const int k = r.at(t, p, l);
                // The layer's own sum, in the precision its parts are held.
                const float total = r.primary[k] + r.secondary[k];
                writeCsvRow(out, {point, std::to_string(problem.layers[l].number), time,
                                  settlementText(r.primary[k]), settlementText(r.secondary[k]),
                                  settlementText(total), degreeText(r.layerDegree[k]), "",
                                  pressureText(r.layerExcess[k]),
                                  settlementText(r.finalLayerPrimary[r.finalAt(p, l)]), "", ""});
            }
            // The index without a layer serves the arrays held per time and point, unlike the
            // layer index above; the two must not be swapped.
            const int k = r.at(t, p);
            writeCsvRow(out,
                        {point, kWholePoint, time, settlementText(r.totalPrimary[k]),
                         settlementText(pointSecondary(run, r, t, p)), settlementText(r.total[k]),
                         degreeText(r.degreeBySettlement[k]), degreeText(r.degreeByPorePressure[k]),
                         "", settlementText(r.finalPrimary[p]), reachedTimeText(r.time50[p]),
                         reachedTimeText(r.time90[p])});
        }
    }
    return out.str();
}

}  // namespace settle::timecourse
