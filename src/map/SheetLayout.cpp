#include "map/SheetLayout.h"

#include <algorithm>
#include <cmath>

#include "map/SheetText.h"

namespace settle::map {

double planScale(double groundWidth, double groundHeight, double spaceWidth, double spaceHeight) {
    const double least = std::max({groundWidth / spaceWidth, groundHeight / spaceHeight, 1.0});
    double magnitude = std::pow(10.0, std::floor(std::log10(least)));
    for (;; magnitude *= 10.0)
        for (double k : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.5}) {
            const double n = k * magnitude;
            if (n >= least * (1.0 - 1e-12) && n == std::floor(n)) return n;
        }
}

std::string scaleText(double ratio) {
    return "1:" + formatNumber(ratio, 0);
}

PlanFrame planFrameOf(const SettlementGrid& grid, double millimetresPerLength) {
    PlanFrame f;
    f.extent = grid.extent;
    f.gridSize = grid.size;
    // A plan of no width or height still gets a scale.
    const double w = std::max(grid.extent.width(), 1e-9);
    const double h = std::max(grid.extent.height(), 1e-9);
    f.ratio = planScale(w * millimetresPerLength, h * millimetresPerLength, kPlanRight - kPlanLeft,
                        kPlanBottom - kPlanTop);
    f.scale = millimetresPerLength / f.ratio;
    f.width = w * f.scale;
    f.height = h * f.scale;
    f.left = (kPlanLeft + kPlanRight - f.width) / 2.0;
    f.top = (kPlanTop + kPlanBottom - f.height) / 2.0;
    return f;
}

}  // namespace settle::map
