/*
 * Picks a round step for a range and lists the multiples of it that cover the range. The step
 * comes first, then the levels as whole multiples of it, then the decimals that print the step.
 */
#include "report/RoundLevels.h"

#include <algorithm>
#include <cmath>

namespace settle {

int decimalsToPrint(double value) {
    int decimals = 0;
    while (decimals < 8) {
        const double scaled = std::abs(value) * std::pow(10.0, decimals);
        // The tolerance absorbs binary rounding: 0.25 passes at two decimals, where it scales to
        // 25.
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) break;
        ++decimals;
    }
    return decimals;
}

namespace {

// Whether a step prints no digit beyond the finest one (a power of ten).
bool printsWithin(double step, double finest) {
    if (!(finest > 0.0)) return true;
    const double multiple = step / finest;
    return multiple >= 1.0 - 1e-9 && std::abs(multiple - std::round(multiple)) < 1e-6 * multiple;
}

}  // namespace

RoundLevels roundLevels(double low, double high, int parts, double finest) {
    RoundLevels c;
    // Written as a negation, so a reversed range or a NaN bound also lands here.
    if (!(high - low > 1e-9 * std::max({1.0, std::abs(low), std::abs(high)}))) {
        // A flat range: one step of unit width around the value.
        const double base = std::floor(low);
        c.levels = {base, base + 1.0};
        c.step = 1.0;
        c.decimals = 0;
        return c;
    }
    const double raw = (high - low) / std::max(1, parts);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * magnitude;
    // For 0 to 7 in 5 parts, raw is 1.4 and the step 2, giving levels 0, 2, 4, 6, 8.
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (f * magnitude >= raw * (1.0 - 1e-12) && printsWithin(f * magnitude, finest)) {
            step = f * magnitude;
            break;
        }
    if (!printsWithin(step, finest)) step = finest;
    c.step = step;
    // The small slack keeps a bound already on a multiple from gaining an extra level.
    const long first = static_cast<long>(std::floor(low / step + 1e-9));
    long last = static_cast<long>(std::ceil(high / step - 1e-9));
    if (last <= first) last = first + 1;
    for (long k = first; k <= last; ++k) c.levels.push_back(static_cast<double>(k) * step);
    c.decimals = decimalsToPrint(step);
    return c;
}

}  // namespace settle
