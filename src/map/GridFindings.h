// What an engineer looks for first on a settlement map: the largest
// settlement and the largest angular distortion between neighbouring grid
// points.
#pragma once

#include "map/SettlementGrid.h"

namespace settle::map {

struct GridPeak {
    int i = 0;
    int j = 0;
    float value = 0.0f;
};

// The largest total settlement of the grid; the first in row order on a tie.
GridPeak largestSettlement(const SettlementGrid& grid);

// The difference of settlement between two neighbouring grid points (along X
// or along Y) divided by their distance, both in the deck's length unit.
struct GridDistortion {
    int i1 = 0, j1 = 0;
    int i2 = 0, j2 = 0;
    double value = 0.0;  // dimensionless
};

// `settlementFactor` converts a length into the settlement unit (12 in. per
// FT, 1000 mm per M).
GridDistortion largestAngularDistortion(const SettlementGrid& grid, double settlementFactor);

}  // namespace settle::map
