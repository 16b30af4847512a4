/*
 * Builds the chart axes and converts values to positions on them. linearAxis and logarithmicAxis
 * fix the end values, the sheet positions and the ticks; place and within then read only those
 * ends and the scale flag, so a caller may change from and to afterwards without rebuilding the
 * ticks.
 */
#include "time/ChartAxes.h"

#include <algorithm>
#include <cmath>

#include "report/MarkupText.h"
#include "report/RoundLevels.h"

namespace settle::timecourse {

Axis linearAxis(double low, double high, int parts, double from, double to) {
    const RoundLevels levels = roundLevels(low, high, parts);
    Axis axis;
    axis.low = levels.levels.front();
    axis.high = levels.levels.back();
    axis.from = from;
    axis.to = to;
    for (const double level : levels.levels)
        axis.ticks.push_back({level, formatNumber(level, levels.decimals)});
    return axis;
}

Axis logarithmicAxis(double low, double high, double from, double to) {
    // A little tolerance, so that a time of exactly 100 is the decade's end
    // and not the start of another.
    const int first = static_cast<int>(std::floor(std::log10(low) + 1e-9));
    // Values from 3 to 100 give exponents 0 to 2. If both are 10, first and last are 1, and the
    // next line widens the axis to 10 to 100.
    int last = static_cast<int>(std::ceil(std::log10(high) - 1e-9));
    if (last <= first) last = first + 1;
    Axis axis;
    axis.low = std::pow(10.0, first);
    axis.high = std::pow(10.0, last);
    axis.logarithmic = true;
    axis.from = from;
    axis.to = to;
    for (int k = first; k <= last; ++k) {
        const double decade = std::pow(10.0, k);
        axis.ticks.push_back({decade, formatNumber(decade, std::max(0, -k))});
        if (k < last)
            for (int m = 2; m <= 9; ++m) axis.ticks.push_back({m * decade, {}});
    }
    return axis;
}

// Nothing is clamped on a linear axis, so a value outside the ends lands outside from and to. On a
// logarithmic axis from 1 to 100, the value 10 lies halfway.
double place(const Axis& axis, double value) {
    double share = 0.0;
    if (axis.logarithmic) {
        share = value > 0.0 ? (std::log10(value) - std::log10(axis.low)) /
                                  (std::log10(axis.high) - std::log10(axis.low))
                            : 0.0;
    } else {
        share = (value - axis.low) / (axis.high - axis.low);
    }
    return axis.from + (axis.to - axis.from) * share;
}

bool within(const Axis& axis, double value) {
    if (axis.logarithmic && !(value > 0.0)) return false;
    const double slack = 1e-9 * (axis.high - axis.low);
    return value >= axis.low - slack && value <= axis.high + slack;
}

}  // namespace settle::timecourse
