// The settlement map as a drawing for CAD: an AutoCAD Release 12 ASCII DXF
// file (HEADER, TABLES of line types, layers and the text style, ENTITIES,
// EOF), lines ending CR LF as AutoCAD writes them. The plan is in the deck's
// plan coordinates (feet or metres); the elevation (Z) of a contour line and
// of a settlement point is its settlement in the settlement unit (in. or mm),
// as the file's opening comments state. Each kind of thing is on a layer of
// its own:
//
//   CONTOURS           the map's contour lines, traced as the sheet traces
//                      them, each a POLYLINE at its level's elevation
//   LOADED-AREAS       rectangles (turned by their slope) as closed
//                      POLYLINEs, circles as CIRCLEs, each with its ID
//   SPREAD-AREAS       spread areas at their plan size, dashed, with their
//                      number
//   SETTLEMENT-POINTS  a POINT at each settlement point, at its total
//                      settlement, and a TEXT of its number and value as the
//                      plan labels it ("1: 502.7")
//   SPAN-DISTORTION    the pair of places one span apart of the largest
//                      distortion over the span, a LINE, with its 1/N
//   LARGEST-SETTLEMENT the grid point of the largest settlement, a cross of
//                      two LINEs, and a TEXT of its value
//   POINT-PAIR         the two settlement points of the largest angular
//                      distortion between points, a LINE, with its 1/N
//   SECTIONS           each section line, a LINE, its name beyond its first
//                      end and primed beyond its second (A ... A')
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "map/GridFindings.h"
#include "map/SectionLine.h"
#include "map/SettlementGrid.h"
#include "map/TitleBlock.h"
#include "model/Problem.h"
#include "settlement/Settlement.h"

namespace settle::map {

inline constexpr std::string_view kDxfContourLayer = "CONTOURS";
inline constexpr std::string_view kDxfAreaLayer = "LOADED-AREAS";
inline constexpr std::string_view kDxfSpreadLayer = "SPREAD-AREAS";
inline constexpr std::string_view kDxfPointLayer = "SETTLEMENT-POINTS";
inline constexpr std::string_view kDxfSpanLayer = "SPAN-DISTORTION";
inline constexpr std::string_view kDxfPeakLayer = "LARGEST-SETTLEMENT";
inline constexpr std::string_view kDxfPointPairLayer = "POINT-PAIR";
inline constexpr std::string_view kDxfSectionLayer = "SECTIONS";

// A deck text as a DXF string in the file's code page, Windows 1252
// (ANSI_1252): printable ASCII and the code page's letters kept, as one
// byte each, from a well-formed UTF-8 character or from a byte above 0x9F
// (a Latin-1 deck); any other character up to U+FFFF written \U+XXXX as
// AutoCAD escapes it (and so is a backslash that would start such an
// escape); control bytes (C0, DEL and C1) and characters beyond U+FFFF
// become '?'.
std::string dxfText(std::string_view text);

// The map's drawing as a DXF file: the contour lines of the levels the sheet
// draws (`info.levels` over the grid), the loaded areas, the settlement
// points with their totals (`deckResults`), the distortion over the span
// (`spanPair`) and the sections. Throws std::runtime_error when a value to
// be written is not finite.
std::string renderMapDxf(const Problem& problem, const SettlementGrid& grid,
                         const SettlementResults& deckResults, const DrawingInfo& info,
                         const SpanPair& spanPair, std::span<const SectionLine> sections);

}  // namespace settle::map
