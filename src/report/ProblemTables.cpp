// Tables 1 to 5: problem control parameters, soil and layer information,
// compressibility source and data, settlement points and loaded areas.
#include "report/ProblemTables.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "report/PageFrame.h"
#include "report/ResultsFile.h"
#include "report/UnitHeadings.h"

namespace settle {

namespace {

// Writes the values of a record by its layout. The column names that the record also carries play
// no part in printing.
template <std::size_t N>
void print(RecordWriter& report, const TableRecord<N>& record) {
    report.write(record.layout, record.values);
}

void printCurve(RecordWriter& report, const Compressibility& c, const UnitHeadings& labels) {
    report.write(R"(/, /, 6X, "     F              P", /, 6X, "    (%)          ", A3)"_layout,
                 {labels.pressureUnit});
    for (int i = 0; i < printedCurvePoints(c); ++i) print(report, curvePointRecord(c, i));
}

// Prints one compressibility as its heading followed by either its curve or a single slope line.
// printedCurvePoints makes the choice: zero printable points means the slope is what describes the
// soil.
void printCompressibility(RecordWriter& report, const Compressibility& c,
                          const UnitHeadings& labels) {
    print(report, compressibilityHeadingRecord(c));
    if (printedCurvePoints(c) > 0) {
        printCurve(report, c, labels);
    } else {
        print(report, slopeRecord(c));
    }
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // A character other than a blank is known to exist at this point, so the search from the end
    // finds one too and the length is at least 1.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Joins the two heading lines of a column into one name, each without its outer blanks: " SOIL "
// over "COMP NO." gives "SOIL COMP NO.". A column without a second line gets no trailing blank.
std::string ColumnName::label() const {
    std::string name(trimmed(text));
    if (!secondLine.empty()) (name += ' ') += trimmed(secondLine);
    return name;
}

TableRecord<1> unitSystemRecord(const ControlParameters& control) {
    return {kUnitSystemRow, literalValues(kUnitSystemRow, control.unitSystem), kUnitSystemColumns};
}

// The names stand in the order of the values in soilLayerRecord, and the two lists must change
// together. They are built on each call because the unit weight's heading depends on the unit
// system.
std::array<ColumnName, 8> soilLayerColumns(std::int32_t unitSystem) {
    const UnitHeadings labels = unitHeadingsOfCode(unitSystem);
    return {{{"NO."},
             {"DEPTH TO CENTER"},
             {"LAYER THICKNESS"},
             {"THICK. FACTOR"},
             {labels.weightHeadingTop, labels.weightHeadingMiddle},
             {"SOIL COMP NO."},
             {"OVERBURDEN PRESSURE"},
             {"INIT VERTICAL STRAIN"}}};
}

// Joins two sources by the same index l: what the deck gives for the layer, from the problem, and
// what was worked out for it, from the profile. Both must hold an entry for l.
TableRecord<8> soilLayerRecord(const Problem& problem, const LayerProfile& profile, int l) {
    const SoilLayer& layer = problem.layers[l];
    const LayerState& state = profile.layers[l];
    // Widened before the multiplication, so that the percentage is formed and printed in double
    // precision.
    const double initialStrainPercent = static_cast<double>(state.initialStrain) * 100.0;
    return {kSoilLayerRow,
            literalValues(kSoilLayerRow, layer.number, state.centreDepth, state.thickness,
                          layer.thicknessFactor, layer.unitWeight, layer.compressibilityNumber,
                          state.overburdenPressure, initialStrainPercent),
            soilLayerColumns(problem.control.unitSystem)};
}

TableRecord<31> compressibilityHeadingRecord(const Compressibility& c) {
    std::string_view source = c.sourceText.view();
    // Cuts the source text into 30 pieces of two characters, which with the number make the 31
    // values. I = 0 takes characters 0 and 1, I = 29 takes 58 and 59. substr throws when its start
    // lies past the end, so the text must hold at least 58 characters.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return TableRecord<31>{
            kCompressibilityHeading,
            literalValues(kCompressibilityHeading, c.number, source.substr(2 * I, 2)...),
            {kCompressibilityNumberColumn}};
    }
    (std::make_index_sequence<30>{});
}

int printedCurvePoints(const Compressibility& c) {
    // One point does not make a curve: a count of 1 gives 0, and printCompressibility then prints
    // the slope. A count above kMaxCurvePoints is cut to it, which bounds the index that
    // printCurve passes to curvePointRecord.
    return c.pointCount >= 2 ? std::min(c.pointCount, kMaxCurvePoints) : 0;
}

TableRecord<2> curvePointRecord(const Compressibility& c, int point) {
    // The strain in percent is printed from the double product.
    const double strainPercent = static_cast<double>(c.strain[point]) * 100.0;
    return {kCurvePointRow, literalValues(kCurvePointRow, strainPercent, c.pressure[point]),
            kCurvePointColumns};
}

TableRecord<1> slopeRecord(const Compressibility& c) {
    double v = static_cast<double>(c.slope) * 100.0;
    if (v == 0.0) v = 0.0;  // a slope of zero, whatever its sign, reads 0.000
    // The sign of the slope selects the row: zero or more is printed as a logarithmic slope, less
    // than zero as a linear one without its sign. A slope of -0.025 gives v = -2.5 and prints 2.5
    // in the linear row.
    if (v >= 0.0) return {kLogSlopeRow, literalValues(kLogSlopeRow, v), kSlopeColumns};
    return {kLinearSlopeRow, literalValues(kLinearSlopeRow, -v), kSlopeColumns};
}

TableRecord<4> settlementPointRecord(const SettlementPoint& point) {
    return {kSettlementPointRow,
            literalValues(kSettlementPointRow, point.number, point.x, point.y, point.firstLayer),
            kSettlementPointColumns};
}

// The values are matched to the layout's fields and to the column names by position, so all three
// must keep the same order.
TableRecord<9> loadedAreaRecord(const LoadedArea& a) {
    return {kLoadedAreaRow,
            literalValues(kLoadedAreaRow, a.id.view(), a.shape, a.x, a.y, a.xLength, a.yLength,
                          a.slope, a.loading, a.elevation),
            kLoadedAreaColumns};
}

void printProblemControlTable(RecordWriter& report, const Problem& problem) {
    const ControlParameters& control = problem.control;
    startPage(report);
    printPageHeading(report, problem);
    report.write(R"(6X, "TABLE 1 - PROBLEM CONTROL PARAMETERS")"_layout, {});
    report.writeRecord("");
    print(report, unitSystemRecord(control));
    report.write(R"(11X, "     1 = U.S. GRAVITATIONAL SYSTEM")"_layout, {});
    report.write(R"(11X, "     2 = S.I. ABSOLUTE SYSTEM")"_layout, {});
    report.write(R"(11X, "NUMBER OF SOIL LAYERS               =", I4)"_layout,
                 {control.layerCount});
    report.write(R"(11X, "NUMBER OF SOIL COMPRESSIBILITIES    =", I4)"_layout,
                 {control.compressibilityCount});
    report.write(R"(11X, "NUMBER OF SETTLEMENT POINTS         =", I4)"_layout,
                 {control.pointCount});
    report.write(R"(11X, "NUMBER OF LOADED AREAS              =", I4)"_layout, {control.areaCount});
    report.writeRecord("");
}

// Starts no page of its own: the leading slashes only set the title off from what was written
// before it. The three heading lines are spaced by hand to stand over the fields of kSoilLayerRow,
// so a change of a width there has to be repeated here.
void printSoilLayerTable(RecordWriter& report, const Problem& problem,
                         const LayerProfile& profile) {
    const UnitHeadings labels = unitHeadingsOfCode(problem.control.unitSystem);
    report.write(R"(/, /, /, 6X, "TABLE 2 - SOIL AND LAYER INFORMATION", /)"_layout, {});
    report.write(
        R"(6X, "SOIL  DEPTH TO   LAYER   LAYER", 4X, A4, 3X, "SOIL OVERBURDEN INIT VERTICAL")"_layout,
        {labels.weightHeadingTop});
    // The raw string needs the ~ delimiter because its text holds a closing parenthesis followed
    // by a quote, after F0, which would end a plain raw string early.
    report.write(
        R"~(6X, "LAYER  CENTER  THICKNESS", " THICK.", 2X, A7, " COMP  PRESSURE   STRAIN (F0)")~"_layout,
        {labels.weightHeadingMiddle});
    // The length unit is given twice, for the depth and for the thickness.
    report.write(
        R"(7X, "NO.", 5X, A2, 8X, A2, 4X, "FACTOR ", A8, "  NO.", 4X, A3, 11X, "%")"_layout,
        {labels.lengthUnit, labels.lengthUnit, labels.weightUnit, labels.pressureUnit});
    report.writeRecord("");
    for (int l = 0; l < problem.control.layerCount; ++l)
        print(report, soilLayerRecord(problem, profile, l));
}

void printCompressibilityTable(RecordWriter& report, const Problem& problem) {
    const UnitHeadings labels = unitHeadingsOfCode(problem.control.unitSystem);
    const int count = problem.control.compressibilityCount;
    // Lives outside the loop because takePageMark clears it with the first title, so that the
    // titles of later pages read (CONT).
    bool firstPage = true;
    // Each turn prints one page of up to kCompressibilitiesPerPage entries, and the last page
    // takes what is left. A count of zero starts no page at all.
    for (int first = 0; first < count; first += kCompressibilitiesPerPage) {
        startPage(report);
        printPageHeading(report, problem);
        report.write(R"(6X, "TABLE 3 - SOIL COMPRESSIBILITY SOURCE AND DATA", A6, /)"_layout,
                     {takePageMark(firstPage)});
        const int last = std::min(first + kCompressibilitiesPerPage, count);
        for (int c = first; c < last; ++c) {
            printCompressibility(report, problem.compressibilities[c], labels);
        }
    }
}

void printSettlementPointTable(RecordWriter& report, const Problem& problem) {
    const UnitHeadings labels = unitHeadingsOfCode(problem.control.unitSystem);
    startPage(report);
    printPageHeading(report, problem);
    report.write(R"(6X, "TABLE 4 - SETTLEMENT POINT DATA", /)"_layout, {});
    // The two adjacent literals are joined by the compiler before _layout applies, so they form
    // one layout of three heading lines.
    report.write(R"(6X, "POINT   POINT COORDINATES   LAYER", /, )"
                 R"(6X, " NO,       X          Y      NO.*", /, 17X, A2, 9X, A2, /)"_layout,
                 {labels.lengthUnit, labels.lengthUnit});
    for (int p = 0; p < problem.control.pointCount; ++p)
        print(report, settlementPointRecord(problem.points[p]));
    report.write(
        R"(/, 6X, "* NUMBER OF SOIL LAYER AT WHICH SETTLEMENT ", "COMPUTATION BEGINS")"_layout, {});
}

// Writes to two outputs in one pass: the printed table to the report and the same areas to the
// results file. Only the first areaCount areas are taken, which leaves out the spread areas stored
// behind them.
void printLoadedAreaTable(RecordWriter& report, RecordWriter& results, const Problem& problem) {
    const UnitHeadings labels = unitHeadingsOfCode(problem.control.unitSystem);
    const int count = problem.control.areaCount;
    if (count <= 0) {
        // Without loaded areas the report gets no Table 5, not even a page start, but the results
        // file still gets its section header, with a count of 0.
        writeAreaSectionHeader(results, 0);
        return;
    }
    // A page holds more rows than the deck can have areas, so Table 5 is
    // always one page.
    static_assert(kAreasPerPage >= kMaxAreas);
    startPage(report);
    // The mark has to follow the page start directly, ahead of the heading records.
    writePageMark(report);
    printPageHeading(report, problem);
    report.write(R"(6X, "TABLE 5 - LOADED AREA INFORMATION", 1X, A6, /)"_layout, {kFirstPageMark});
    report.write(R"(6X, "AREA AREA  LOADED AREA CENTER   AREA DIMEN.   AREA", 3X, )"
                 R"("SUSTAINED   AREA")"_layout,
                 {});
    report.write(R"(7X, "ID  SHAPE  X-COORD  Y-COORD   ", )"
                 R"("XLEN    YLEN  SLOPE    LOADING    ELEV")"_layout,
                 {});
    // Units stand under the four coordinates and lengths, the loading and the elevation; ID, shape
    // and slope have none.
    report.write("21X, A2, 7X, A2, 6X, A2, 6X, A2, 14X, A3, 7X, A2"_layout,
                 {labels.lengthUnit, labels.lengthUnit, labels.lengthUnit, labels.lengthUnit,
                  labels.pressureUnit, labels.lengthUnit});
    report.writeRecord("");
    // The header with the count goes ahead of the area records, and the loop below then writes
    // records for exactly that many areas.
    writeAreaSectionHeader(results, count);
    for (int k = 0; k < count; ++k) {
        print(report, loadedAreaRecord(problem.areas[k]));
        writeAreaRecords(results, problem.areas[k]);
    }
}

}  // namespace settle
