// Contours of total settlement over a grid: contour levels at round values,
// the filled bands between levels and the contour lines at each level. Each
// grid cell is split into two triangles over which the settlement varies
// linearly, so bands and lines agree and no cell is ambiguous.
#pragma once

#include <string>
#include <vector>

#include "map/SettlementGrid.h"

namespace settle::map {

struct ContourLevels {
    std::vector<double> levels;  // increasing; the first at or below the lowest value
    double step = 1.0;
    int decimals = 0;  // enough to print every level exactly
};

// Round levels (1, 2, 2.5 or 5 times a power of ten apart) covering
// [low, high] in about `bands` bands.
ContourLevels chooseContourLevels(double low, double high, int bands = 10);

std::string formatNumber(double value, int decimals);

// Points here are in grid index space: x is the column i, y the row j.
using Polygon = std::vector<PlanPoint>;

struct Segment {
    PlanPoint a;
    PlanPoint b;
};

// Polygons covering the grid, per band: band k holds the parts of the grid
// whose settlement lies between levels k and k + 1.
std::vector<std::vector<Polygon>> bandPolygons(const SettlementGrid& grid,
                                               const std::vector<double>& levels);

// Contour line pieces, per level.
std::vector<std::vector<Segment>> contourSegments(const SettlementGrid& grid,
                                                  const std::vector<double>& levels);

}  // namespace settle::map
