// Round values across a range, for contour levels and for the ticks of a
// drawing's axes: 1, 2, 2.5 or 5 times a power of ten apart, with the
// decimals that print each of them exactly.
#pragma once

#include <vector>

namespace settle {

struct RoundLevels {
    std::vector<double> levels;  // increasing; the first at or below the lowest value
    double step = 1.0;
    int decimals = 0;  // enough to print every level exactly
};

// Enough decimals, up to 8, to print a value exactly (2.5 as 2.5, 0.25 as
// 0.25, 3 as 3).
int decimalsToPrint(double value);

// Round levels covering [low, high] in about `parts` steps; a range of no
// width gets one step of 1 around its value. With a `finest` step (a power
// of ten: the last digit a drawing prints, 0.1 or 0.01), every step is a
// multiple of it: never finer, and 2.5 times its power of ten passed over
// for 5 where that would print a digit beyond it (0.25 with 0.1).
RoundLevels roundLevels(double low, double high, int parts, double finest = 0.0);

}  // namespace settle
