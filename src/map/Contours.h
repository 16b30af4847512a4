// Contours of total settlement over a grid: contour levels at round values,
// the filled bands between levels as closed rings, and the contour lines as
// joined polylines. Both are traced by marching squares: within a cell each
// level is cut by straight segments between the points where it crosses the
// cell's sides; a saddle cell (corners alternately above and below a level)
// is resolved by the mean of its four corners, the same way for every level,
// so that lines of different levels never cross and bands and lines agree.
#pragma once

#include <vector>

#include "map/SettlementGrid.h"
#include "report/RoundLevels.h"

namespace settle::map {

using ContourLevels = RoundLevels;

// The number of bands the map aims at between its lowest and highest value.
inline constexpr int kContourBands = 10;

// Round levels (1, 2, 2.5 or 5 times a power of ten apart) covering
// [low, high] in about `bands` bands; with a `finest` step, multiples of it
// (roundLevels).
inline ContourLevels chooseContourLevels(double low, double high, int bands = kContourBands,
                                         double finest = 0.0) {
    return roundLevels(low, high, bands, finest);
}

// The settlements the sheet prints (the schedule, the point labels) carry
// three decimals; a settlement within half of that last digit of zero is
// round-off of a place no load reaches, drawn as no settlement at all: it
// neither opens a band of heave nor carries a contour of its own.
inline constexpr double kPrintedSettlementStep = 0.001;
inline double drawnSettlement(double v) {
    return v < kPrintedSettlementStep / 2.0 && v > -kPrintedSettlementStep / 2.0 ? 0.0 : v;
}

// The levels of settlements from `low` to `high`, as drawn; with a `finest`
// step (the last digit the plan prints of a settlement, planSettlementStep),
// multiples of it, so that no contour label prints a digit beyond it.
inline ContourLevels settlementLevels(double low, double high, double finest = 0.0) {
    return chooseContourLevels(drawnSettlement(low), drawnSettlement(high), kContourBands, finest);
}

// The grid with its settlements as drawn, for the bands and contour lines.
SettlementGrid drawnGrid(const SettlementGrid& grid);

// Points here are in grid index space: x is the column i, y the row j.
// A ring is closed (its last point joins its first); a polyline is open
// where it meets the edge of the grid and closed (first point repeated at
// the end) where it runs round.
using Ring = std::vector<PlanPosition>;
using Polyline = std::vector<PlanPosition>;

// Where a value lies among the levels: how many of them lie at or below it.
// Between levels k and k + 1 it is k + 1, for band k; it is 0 below the
// first level and levels.size() at or above the last. The drawing's outer
// bands also hold the values beyond the outer levels, but a contour line is
// drawn at every level, the outer ones too: whether a cell is crossed by a
// contour is whether its corners lie at different places by this rule.
int levelsAtOrBelow(const std::vector<double>& levels, double v);

// Per band k (between levels k and k + 1), the rings bounding the part of
// the grid in that band: outer boundaries and holes alike, each traced with
// the band on its left, so the band is the region that the rings enclose an
// odd number of times (SVG fill-rule evenodd).
std::vector<std::vector<Ring>> bandRings(const SettlementGrid& grid,
                                         const std::vector<double>& levels);

// Per level, the contour lines, traced with higher settlement on the left.
std::vector<std::vector<Polyline>> contourLines(const SettlementGrid& grid,
                                                const std::vector<double>& levels);

}  // namespace settle::map
