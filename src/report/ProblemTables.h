// Tables 1 to 5 of the report: the problem as it was read, with the initial
// state of the layers. Table 5 also writes the loaded-area section of the
// results data file, interleaved with its rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/Problem.h"
#include "record/RecordWriter.h"
#include "settlement/LayerState.h"

namespace settle {

inline constexpr int kCompressibilitiesPerPage = 7;
inline constexpr int kAreasPerPage = 136;

// The name of a value field's column, as the table's heading names it (a
// heading over two lines, as Table 2's unit weight, joined by a blank): the
// warnings about values that print as asterisks name a field by it. A text
// field, which is cut and never asterisked, has none.
struct ColumnName {
    std::string_view text;
    std::string_view secondLine = {};

    std::string label() const;
};

// A record of Tables 1 to 5 that carries the problem's numbers, as the table
// writes it: its layout, its values and the column of each value. The tables
// print these records and the warnings about values that print as asterisks
// check their fields.
template <std::size_t N>
struct TableRecord {
    const Layout& layout;
    std::array<Value, N> values;
    std::array<ColumnName, N> columns;
};

// The columns of a record's values, by their names.
template <typename... Names>
constexpr std::array<ColumnName, sizeof...(Names)> columnsNamed(Names... names) {
    return {ColumnName{names}...};
}

// The layouts of these records, each with the names of its columns.
inline constexpr const auto& kUnitSystemRow =
    R"(11X, "COMPUTATION UNITS                   =", I4)"_layout;
inline constexpr auto kUnitSystemColumns = columnsNamed("COMPUTATION UNITS");

// The unit weight's column is named by the unit system (UNIT WEIGHT, MASS
// DENSITY), as the heading prints it.
inline constexpr const auto& kSoilLayerRow =
    "7X, I2, F10.2, F10.2, F7.2, F10.2, I4, F10.3, 4X, F8.3"_layout;
std::array<ColumnName, 8> soilLayerColumns(std::int32_t unitSystem);

// The compressibility's number, then the thirty two-character texts of its
// source.
inline constexpr const auto& kCompressibilityHeading =
    R"(/, 6X, "SOIL COMPRESSIBILITY NO.", I3, /, 16X, 30A2, /)"_layout;
inline constexpr ColumnName kCompressibilityNumberColumn{"SOIL COMPRESSIBILITY NO."};

inline constexpr const auto& kCurvePointRow = "6X, F10.3, 4X, F10.3"_layout;
inline constexpr auto kCurvePointColumns = columnsNamed("F (%)", "P");

inline constexpr const auto& kLogSlopeRow =
    R"(13X, "THE SLOPE OF THE F(%)-LOG P CURVE IS ", F6.3, /)"_layout;
inline constexpr const auto& kLinearSlopeRow =
    R"(13X, "THE SLOPE OF THE F(%)-P CURVE IS ", F6.3, /)"_layout;
inline constexpr auto kSlopeColumns = columnsNamed("SLOPE (%)");

inline constexpr const auto& kSettlementPointRow = "7X, I2, 3X, F8.2, 2X, F8.2, 5X, I2"_layout;
inline constexpr auto kSettlementPointColumns = columnsNamed("POINT NO.", "X", "Y", "LAYER NO.");

inline constexpr const auto& kLoadedAreaRow =
    "6X, A4, 1X, I3, 2X, 2(F9.2), F7.2, F8.2, F7.3, 4X, F7.3, F8.2"_layout;
inline constexpr auto kLoadedAreaColumns =
    columnsNamed("ID", "SHAPE", "X-COORD", "Y-COORD", "XLEN", "YLEN", "SLOPE", "LOADING", "ELEV");

// Table 1's unit system code.
TableRecord<1> unitSystemRecord(const ControlParameters& control);
// Layer (0-based) of Table 2: number, centre depth, thickness, thickness
// factor, unit weight, compressibility number, overburden pressure, initial
// strain in percent.
TableRecord<8> soilLayerRecord(const Problem& problem, const LayerProfile& profile, int layer);
// The heading of a compressibility's entry in Table 3.
TableRecord<31> compressibilityHeadingRecord(const Compressibility& c);
// The curve points Table 3 prints of a compressibility: all of a curve's (two
// or more), none of a single slope's.
int printedCurvePoints(const Compressibility& c);
// Curve point k (0-based): strain in percent, pressure.
TableRecord<2> curvePointRecord(const Compressibility& c, int point);
// The single slope in percent, by the layout of its form.
TableRecord<1> slopeRecord(const Compressibility& c);
// Number, X, Y, first layer.
TableRecord<4> settlementPointRecord(const SettlementPoint& point);
// ID, shape, X, Y, XLEN, YLEN, slope, loading, level.
TableRecord<9> loadedAreaRecord(const LoadedArea& area);

// The first report page: page start, heading and Table 1.
void printProblemControlTable(RecordWriter& report, const Problem& problem);

// Table 2, on the first page right after Table 1.
void printSoilLayerTable(RecordWriter& report, const Problem& problem, const LayerProfile& profile);

// Table 3, seven compressibilities to a page; nothing at all without
// compressibilities.
void printCompressibilityTable(RecordWriter& report, const Problem& problem);

// Table 4 on a page of its own, also when there are no points.
void printSettlementPointTable(RecordWriter& report, const Problem& problem);

// Table 5, 136 areas with IDs to a page, each row followed by the area's
// records in the results data file. Without areas with IDs no page is
// printed and the results data file receives the section header with 0.
void printLoadedAreaTable(RecordWriter& report, RecordWriter& results, const Problem& problem);

}  // namespace settle
