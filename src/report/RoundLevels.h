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

// Round levels covering [low, high] in about `parts` steps; a range of no
// width gets one step of 1 around its value.
RoundLevels roundLevels(double low, double high, int parts);

}  // namespace settle
