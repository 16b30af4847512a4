/*
 * Works out the plan shape of a loaded area from its centre, sides and slope: an outline, an
 * enclosing box and the smaller side. Only a rectangle is turned by its slope; circles and spread
 * areas keep their sides along the axes.
 */
#include "model/PlanGeometry.h"

#include <algorithm>
#include <cmath>

namespace settle {

namespace {

std::array<PlanPosition, 4> turnedCorners(const LoadedArea& a) {
    // The slope is the tangent of the angle between the rectangle's x side and the x axis.
    const double angle = std::atan(static_cast<double>(a.slope));
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double hl = a.xLength / 2.0;
    const double hw = a.yLength / 2.0;
    auto corner = [&](double u, double v) {
        // Turns the offset (u, v) about the centre. For sides 10 and 4, slope 1 and centre (0, 0),
        // the offset (5, 2) lands at about (2.12, 4.95).
        return PlanPosition{a.x + u * c - v * s, a.y + u * s + v * c};
    };
    return {corner(-hl, -hw), corner(hl, -hw), corner(hl, hw), corner(-hl, hw)};
}

// Half the sides of the box of a circle (its radius both ways) or of a
// spread area.
PlanPosition halfSides(const LoadedArea& a) {
    // The absolute values keep the minimum below the maximum when a side is negative.
    return {std::abs(a.xLength) / 2.0, std::abs(a.shape == Circle ? a.xLength : a.yLength) / 2.0};
}

}  // namespace

PlanOutline planOutline(const LoadedArea& area) {
    PlanOutline o;
    o.centre = {area.x, area.y};
    if (area.shape == Rectangle) {
        o.corners = turnedCorners(area);
        return o;
    }
    const PlanPosition h = halfSides(area);
    if (area.shape == Circle) {
        o.circle = true;
        o.radius = h.x;
        return o;
    }
    o.corners = {PlanPosition{area.x - h.x, area.y - h.y}, PlanPosition{area.x + h.x, area.y - h.y},
                 PlanPosition{area.x + h.x, area.y + h.y},
                 PlanPosition{area.x - h.x, area.y + h.y}};
    return o;
}

PlanBox planBox(const LoadedArea& area) {
    if (area.shape == Rectangle) {
        const std::array<PlanPosition, 4> corners = turnedCorners(area);
        // Starts from a real corner, not from 0, which could lie outside the rectangle. A 2 by 2
        // square turned by slope 1 about (0, 0) reaches from about -1.414 to 1.414 both ways.
        PlanBox box{corners[0].x, corners[0].x, corners[0].y, corners[0].y};
        for (const PlanPosition& c : corners) {
            box.xMin = std::min(box.xMin, c.x);
            box.xMax = std::max(box.xMax, c.x);
            box.yMin = std::min(box.yMin, c.y);
            box.yMax = std::max(box.yMax, c.y);
        }
        return box;
    }
    const PlanPosition h = halfSides(area);
    return {area.x - h.x, area.x + h.x, area.y - h.y, area.y + h.y};
}

double smallerPlanSide(const LoadedArea& area) {
    // A circle's xLength is its diameter, and its yLength is not read.
    if (area.shape == Circle) return std::abs(area.xLength);
    return std::min(std::abs(area.xLength), std::abs(area.yLength));
}

}  // namespace settle
