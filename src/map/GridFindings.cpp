#include "map/GridFindings.h"

#include <cmath>

namespace settle::map {

GridPeak largestSettlement(const SettlementGrid& grid) {
    GridPeak peak;
    bool any = false;
    for (int j = 0; j < grid.size; ++j)
        for (int i = 0; i < grid.size; ++i)
            if (!any || grid.at(i, j) > peak.value) {
                peak = {i, j, grid.at(i, j)};
                any = true;
            }
    return peak;
}

GridDistortion largestAngularDistortion(const SettlementGrid& grid, double settlementFactor) {
    GridDistortion worst;
    auto consider = [&](int i1, int j1, int i2, int j2) {
        const double distance = std::hypot(grid.x(i2) - grid.x(i1), grid.y(j2) - grid.y(j1));
        if (distance <= 0.0) return;
        const double difference =
            std::abs(double(grid.at(i2, j2)) - double(grid.at(i1, j1))) / settlementFactor;
        const double beta = difference / distance;
        if (beta > worst.value) worst = {i1, j1, i2, j2, beta};
    };
    for (int j = 0; j < grid.size; ++j)
        for (int i = 0; i < grid.size; ++i) {
            if (i + 1 < grid.size) consider(i, j, i + 1, j);
            if (j + 1 < grid.size) consider(i, j, i, j + 1);
        }
    return worst;
}

}  // namespace settle::map
