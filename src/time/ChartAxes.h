// The axes of the charts of settlement with time: a value's place on the
// sheet along a linear or a logarithmic scale, and the ticks of the axis
// with their labels (round values across a linear range; whole decades,
// labelled, and the multiples between them, not, across a logarithmic one).
#pragma once

#include <string>
#include <vector>

namespace settle::timecourse {

struct Tick {
    double value = 0.0;
    std::string label;  // empty for a minor tick
};

struct Axis {
    double low = 0.0, high = 1.0;  // the values at the ends of the axis
    bool logarithmic = false;
    double from = 0.0, to = 1.0;  // where those ends are on the sheet, in mm
    std::vector<Tick> ticks;
};

// A linear axis from a round value at or below `low` to one at or above
// `high`, in about `parts` steps.
Axis linearAxis(double low, double high, int parts, double from, double to);

// A logarithmic axis over whole decades, from the one at or below `low` to
// the one at or above `high`, at least one decade; both above 0.
Axis logarithmicAxis(double low, double high, double from, double to);

// Where a value lies on the sheet; a value at or below 0 on a logarithmic
// axis lies at its low end.
double place(const Axis& axis, double value);

// Whether a value lies within the axis's ends (and, on a logarithmic axis,
// above 0).
bool within(const Axis& axis, double value);

}  // namespace settle::timecourse
