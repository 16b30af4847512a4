// A section through the plan: a straight line between two places in the
// deck's plan coordinates, along which the settlement is drawn and listed,
// and its name (A, B, ... by default), which marks its ends on the plan.
#pragma once

#include <string>

namespace settle::map {

struct SectionLine {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    std::string name;
};

}  // namespace settle::map
