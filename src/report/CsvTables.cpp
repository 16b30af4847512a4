/*
 * Writes a computed run to an output stream as three CSV tables. Each table writer puts out its
 * header row, stops there when the loaded areas failed their checks, and otherwise walks the
 * problem's arrays, turns the values into text with number() and hands each row to writeCsvRow.
 * Header names and row values are matched by position alone, so a column added, removed or moved
 * in one must be changed in the other. writeCsvRow quotes nothing, so the area ID, a free text
 * from the deck, passes through csvField first.
 */
#include "report/CsvTables.h"

#include <cctype>
#include <initializer_list>
#include <string_view>

#include "model/Rules.h"
#include "model/Units.h"
#include "model/ValueText.h"
#include "settlement/Settlement.h"

namespace settle {

void writeCsvRow(std::ostream& out, std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) out << ',';
        out << field;
        first = false;
    }
    out << kCsvLineEnd;
}

std::string unitSuffix(std::string_view unit) {
    std::string suffix;
    // Characters that are neither letters nor digits are dropped, not replaced. isalnum and
    // tolower are defined only for unsigned char values and EOF, hence the casts before both
    // calls.
    for (const char c : unit)
        if (std::isalnum(static_cast<unsigned char>(c)))
            suffix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return suffix;
}

namespace {

struct ColumnUnits {
    std::string length, pressure, settlement, force;
};

// The first three units come from the unit table by way of unitSuffix; the force unit is chosen
// here, and a system other than SIAbsolute gets kips.
ColumnUnits columnUnits(std::int32_t unitSystem) {
    const Units units = unitsOfCode(unitSystem);
    return {unitSuffix(units.length), unitSuffix(units.pressure), unitSuffix(units.settlement),
            units.system == UnitSystem::SIAbsolute ? "kn" : "kips"};
}

// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it
// holds a comma, a quote or a line break.
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    // Doubling the inner quotes lets a reader tell them from the closing one: the text 4"A becomes
    // "4""A".
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string number(float value) {
    return deckValueText(value);
}

std::string number(double value) {
    // Narrowing first drops the digits that double arithmetic adds: a single-precision 0.05 times
    // 100.0 is about 5.00000007, which narrows to exactly 5.
    return deckValueText(static_cast<float>(value));
}

std::string number(std::int32_t value) {
    return std::to_string(value);
}

// Blanks at the start are kept; a text of blanks alone gives an empty field.
std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Each table writer asks this after its header and before it reads a result of the run.
bool computed(const Run& run) {
    return !hasAreaErrors(run.problem);
}

}  // namespace

std::string layerCsvHeader(std::int32_t unitSystem) {
    const ColumnUnits u = columnUnits(unitSystem);
    return "point,x_" + u.length + ",y_" + u.length + ",layer,top_" + u.length + ",bottom_" +
           u.length + ",thickness_" + u.length + ",stress_increase_" + u.pressure +
           ",initial_pressure_" + u.pressure + ",final_pressure_" + u.pressure +
           ",initial_strain_pct,final_strain_pct,compression_" + u.settlement;
}

std::string pointCsvHeader(std::int32_t unitSystem) {
    const ColumnUnits u = columnUnits(unitSystem);
    return "point,x_" + u.length + ",y_" + u.length + ",first_layer,settlement_" + u.settlement;
}

std::string areaCsvHeader(std::int32_t unitSystem) {
    const ColumnUnits u = columnUnits(unitSystem);
    return "position,kind,id,shape,x_" + u.length + ",y_" + u.length + ",xlen_" + u.length +
           ",ylen_" + u.length + ",slope,loading_" + u.pressure + ",total_load_" + u.force +
           ",level_" + u.length + ",upper_depth_" + u.length + ",lower_depth_" + u.length +
           ",spread_method";
}

void writeLayerCsv(const Run& run, std::ostream& out) {
    const Problem& problem = run.problem;
    out << layerCsvHeader(problem.control.unitSystem) << kCsvLineEnd;
    if (!computed(run)) return;
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        // With 5 layers and a first index of 2 the point gets three rows, for l = 2, 3 and 4. A
        // first index at or past the layer count gives the point no row.
        for (int l = firstLayerIndex(point); l < problem.control.layerCount; ++l) {
            const LayerState& state = run.profile.layers[l];
            const float increase = run.settlement.averageStressIncrease[p][l];
            // The pressures and strains of the row are worked out here from the stored stress
            // increase; the increase and the compression are read from the run as they stand.
            const LayerStrains strains = layerStrains(problem, state, p, l, increase);
            writeCsvRow(
                out,
                {number(point.number), number(point.x), number(point.y),
                 number(problem.layers[l].number), number(run.profile.sampleDepth[topSample(l)]),
                 number(run.profile.sampleDepth[bottomSample(l)]), number(state.thickness),
                 number(increase), number(strains.initialPressure), number(strains.finalPressure),
                 number(strains.initialStrain * 100.0), number(strains.finalStrain * 100.0),
                 number(run.settlement.layerSettlement[p][l])});
        }
    }
}

void writePointCsv(const Run& run, std::ostream& out) {
    const Problem& problem = run.problem;
    out << pointCsvHeader(problem.control.unitSystem) << kCsvLineEnd;
    if (!computed(run)) return;
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        writeCsvRow(out, {number(point.number), number(point.x), number(point.y),
                          number(point.firstLayer), number(run.settlement.totalSettlement[p])});
    }
}

void writeAreaCsv(const Run& run, std::ostream& out) {
    const Problem& problem = run.problem;
    out << areaCsvHeader(problem.control.unitSystem) << kCsvLineEnd;
    if (!computed(run)) return;
    for (int k = 0; k < problem.totalAreaCount(); ++k) {
        const LoadedArea& a = problem.areas[k];
        // Loaded areas fill the first areaCount places and the spread areas follow. With 3 loaded
        // areas of 5 in all, k = 3 and 4 are spread areas, written as positions 4 and 5.
        const bool spread = k >= problem.control.areaCount;
        // The loading member goes to the loading column for a loaded area and to the total load
        // column for a spread one. Fields that do not apply are written as empty strings, not left
        // out, so that both kinds have 15 fields and stay under their headers.
        writeCsvRow(out, {number(k + 1), spread ? "spread" : "loaded",
                          spread ? std::string() : csvField(withoutTrailingBlanks(a.id.view())),
                          number(a.shape), number(a.x), number(a.y), number(a.xLength),
                          number(a.yLength), spread ? std::string() : number(a.slope),
                          spread ? std::string() : number(a.loading),
                          spread ? number(a.loading) : std::string(), number(a.elevation),
                          spread ? number(a.upperDepth) : std::string(),
                          spread ? number(a.lowerDepth) : std::string(),
                          spread ? number(a.spreadMethod) : std::string()});
    }
}

}  // namespace settle
