// The deck's loaded areas and settlement points on the plan: each area's
// outline in its kind (rectangles turned by their slope, circles, spread
// areas dashed at their plan size) and each point's marker, which shows the
// point's values on hovering.
#pragma once

#include <array>
#include <ostream>

#include "map/Labels.h"
#include "map/SheetLayout.h"
#include "model/Problem.h"
#include "model/Units.h"
#include "settlement/Settlement.h"

namespace settle::map {

// The outline of an area on the sheet: a polygon, or a circle; its bounds
// and centre place its label.
struct AreaOnSheet {
    std::array<SheetPoint, 4> corners{};  // rectangles and spread areas
    double cx = 0.0, cy = 0.0, radius = 0.0;
    bool circle = false;
    Box bounds;

    bool contains(double x, double y) const;
    bool containsBox(const Box& b) const;
};

AreaOnSheet areaOnSheet(const PlanFrame& f, const LoadedArea& area);

void writeAreaOutlines(std::ostream& out, const PlanFrame& f, const Problem& problem);

// A settlement point's marker: a circle of this radius, which lettering
// keeps clear of by this much.
inline constexpr double kMarkerRadius = 0.9;
inline constexpr double kMarkerClearance = 0.2;

// The space a point's marker keeps clear of lettering.
Box markerBox(const PlanFrame& f, const SettlementPoint& p);

void writePointMarkers(std::ostream& out, const PlanFrame& f, const Problem& problem,
                       const SettlementResults& results, const Units& u);

}  // namespace settle::map
