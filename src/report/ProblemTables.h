// Tables 1 to 5 of the report: the problem as it was read, with the initial
// state of the layers. Table 5 also writes the loaded-area section of the
// results data file, interleaved with its rows.
#pragma once

#include <array>
#include <string_view>

#include "model/Problem.h"
#include "record/RecordWriter.h"
#include "settlement/LayerState.h"

namespace settle {

inline constexpr int kCompressibilitiesPerPage = 7;
inline constexpr int kAreasPerPage = 136;

// The records of Tables 1 to 5 that carry the problem's numbers: each layout
// with the values of one record, as the tables write them (the warnings about
// values that print as asterisks check the same fields).
inline constexpr const Layout& kUnitSystemRow =
    R"(11X, "COMPUTATION UNITS                   =", I4)"_layout;
inline constexpr const Layout& kSoilLayerRow =
    "7X, I2, F10.2, F10.2, F7.2, F10.2, I4, F10.3, 4X, F8.3"_layout;
inline constexpr const Layout& kCompressibilityHeading =
    R"(/, 6X, "SOIL COMPRESSIBILITY NO.", I3, /, 16X, 30A2, /)"_layout;
inline constexpr const Layout& kCurvePointRow = "6X, F10.3, 4X, F10.3"_layout;
inline constexpr const Layout& kLogSlopeRow =
    R"(13X, "THE SLOPE OF THE F(%)-LOG P CURVE IS ", F6.3, /)"_layout;
inline constexpr const Layout& kLinearSlopeRow =
    R"(13X, "THE SLOPE OF THE F(%)-P CURVE IS ", F6.3, /)"_layout;
inline constexpr const Layout& kSettlementPointRow = "7X, I2, 3X, F8.2, 2X, F8.2, 5X, I2"_layout;
inline constexpr const Layout& kLoadedAreaRow =
    "6X, A4, 1X, I3, 2X, 2(F9.2), F7.2, F8.2, F7.3, 4X, F7.3, F8.2"_layout;

// Layer (0-based) of Table 2: number, centre depth, thickness, thickness
// factor, unit weight, compressibility number, overburden pressure, initial
// strain in percent.
std::array<Value, 8> soilLayerRow(const Problem& problem, const LayerProfile& profile, int layer);
// The compressibility's number and the thirty two-character fields of its source.
std::array<Value, 31> compressibilityHeadingValues(const Compressibility& c);
// Curve point k (0-based): strain in percent, pressure.
std::array<Value, 2> curvePointRow(const Compressibility& c, int point);
// The single slope in percent, with the layout of its form.
struct SlopeRow {
    const Layout& layout;
    double slopePercent;
};
SlopeRow slopeRow(const Compressibility& c);
// Number, X, Y, first layer.
std::array<Value, 4> settlementPointRow(const SettlementPoint& point);
// ID, shape, X, Y, XLEN, YLEN, slope, loading, level.
std::array<Value, 9> loadedAreaRow(const LoadedArea& area);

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
