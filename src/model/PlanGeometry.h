// The plan of a loaded area, in the deck's length unit and double
// arithmetic: its outline (a rectangle turned by its slope, a circle, a
// spread area at its plan size) and the box that holds it, for the
// programs that draw or search the plan. The stress computation keeps its
// own single-precision corners of a rectangle (stress/RectangleInfluence.h),
// which agree with these to the last place of a stored coordinate.
#pragma once

#include <array>

#include "model/Problem.h"

namespace settle {

// A location in plan.
struct PlanPosition {
    double x = 0.0;
    double y = 0.0;
};

// A box in plan, its sides along the axes.
struct PlanBox {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;

    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
};

// The outline of an area. A rectangle's corners are turned about its centre
// by the angle whose tangent is its slope (of its XLEN side from the X
// axis); a spread area's lie along the axes, XLEN by YLEN. Either way they
// run counterclockwise from the corner at (-XLEN/2, -YLEN/2) of the area's
// own frame. A circle is its centre and half its XLEN.
struct PlanOutline {
    bool circle = false;
    PlanPosition centre;
    double radius = 0.0;                    // circles
    std::array<PlanPosition, 4> corners{};  // rectangles and spread areas
};

PlanOutline planOutline(const LoadedArea& area);

// The smallest box that holds the area's outline.
PlanBox planBox(const LoadedArea& area);

// The smaller side of the area's plan; a circle's diameter.
double smallerPlanSide(const LoadedArea& area);

}  // namespace settle
