/*
 * Turns loaded areas and settlement points from plan coordinates into shapes on the sheet and
 * writes them as SVG. areaOnSheet does the conversion once, so the outlines drawn here and the
 * label search in PlanLabels.cpp work from the same centre, corners and bounds. That search then
 * asks contains and containsBox whether an ID or the start of its leader lies inside.
 */
#include "map/PlanOutlines.h"

#include <cmath>
#include <string>

#include "map/LoadSchedule.h"
#include "map/SheetText.h"
#include "model/PlanGeometry.h"

namespace settle::map {

// A circle compares distances, its rim counting as inside. Other outlines count the sides crossed
// by a ray towards greater x, an odd count meaning inside: in a square from 0 to 10, the ray from
// (5, 5) crosses only the side at x = 10.
bool AreaOnSheet::contains(double x, double y) const {
    if (circle) return std::hypot(x - cx, y - cy) <= radius;
    bool inside = false;
    for (std::size_t k = 0, l = corners.size() - 1; k < corners.size(); l = k++) {
        const SheetPoint& a = corners[k];
        const SheetPoint& b = corners[l];
        // A corner level with y counts as not above it, so a ray through a corner is not counted
        // twice. Level sides fail the first test, which keeps the division from a zero height.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Testing the four corners is enough only for a convex outline.
bool AreaOnSheet::containsBox(const Box& b) const {
    return contains(b.left, b.top) && contains(b.right, b.top) && contains(b.left, b.bottom) &&
           contains(b.right, b.bottom);
}

AreaOnSheet areaOnSheet(const PlanFrame& f, const LoadedArea& area) {
    const PlanOutline outline = planOutline(area);
    AreaOnSheet s;
    s.cx = f.px(outline.centre.x);
    s.cy = f.py(outline.centre.y);
    if (outline.circle) {
        s.circle = true;
        s.radius = outline.radius * f.scale;
        s.bounds = {s.cx - s.radius, s.cy - s.radius, s.cx + s.radius, s.cy + s.radius};
        return s;
    }
    // Corners are assigned by index, so s.corners must already have a place for each.
    for (std::size_t k = 0; k < outline.corners.size(); ++k)
        s.corners[k] = {f.px(outline.corners[k].x), f.py(outline.corners[k].y)};
    // The sheet's y runs downwards.
    const PlanBox box = planBox(area);
    // Hence yMax gives the top, keeping bottom - top positive for the half height in
    // placeAreaLabel.
    s.bounds = {f.px(box.xMin), f.py(box.yMax), f.px(box.xMax), f.py(box.yMin)};
    return s;
}

void writeAreaOutlines(std::ostream& out, const PlanFrame& f, const Problem& problem) {
    out << "<g class=\"areas\" fill=\"none\" stroke=\"" << kAreaInk
        << "\" stroke-width=\"0.45\" stroke-linejoin=\"miter\">\n";
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const LoadedArea& area = problem.areas[a];
        const AreaOnSheet s = areaOnSheet(f, area);
        const std::string title = "<title>" + xmlText(areaHoverText(problem, a)) + "</title>";
        if (s.circle) {
            out << "<circle class=\"circle\" cx=\"" << mm(s.cx) << "\" cy=\"" << mm(s.cy)
                << "\" r=\"" << mm(s.radius) << "\">" << title << "</circle>\n";
            continue;
        }
        out << "<polygon class=\"" << (area.shape == Rectangle ? "rectangle" : "spread") << "\"";
        if (area.shape == Spread) out << " stroke-dasharray=\"2 1\"";
        out << " points=\"";
        for (std::size_t k = 0; k < s.corners.size(); ++k)
            out << (k ? " " : "") << mm(s.corners[k].x) << ',' << mm(s.corners[k].y);
        out << "\">" << title << "</polygon>\n";
    }
    out << "</g>\n";
}

// Reaches as far from the point as the clearance placePointLabels gives its targets.
Box markerBox(const PlanFrame& f, const SettlementPoint& p) {
    const double x = f.px(p.x), y = f.py(p.y);
    return {x - kMarkerRadius - kMarkerClearance, y - kMarkerRadius - kMarkerClearance,
            x + kMarkerRadius + kMarkerClearance, y + kMarkerRadius + kMarkerClearance};
}

// Totals are matched to points by index, so results must hold one for each point.
void writePointMarkers(std::ostream& out, const PlanFrame& f, const Problem& problem,
                       const SettlementResults& results, const Units& u) {
    out << "<g class=\"settlement-points\">\n";
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        const float total = results.totalSettlement[p];
        out << "<g class=\"settlement-point\" data-number=\"" << point.number << "\" data-x=\""
            << exact(point.x) << "\" data-y=\"" << exact(point.y) << "\" data-total=\""
            << exact(total) << "\">\n";
        out << "<title>"
            << xmlText("Settlement point " + std::to_string(point.number) +
                       " at X = " + coordinate(point.x) + ", Y = " + coordinate(point.y) + " " +
                       std::string(u.length) + ", from layer " + std::to_string(point.firstLayer) +
                       ": total settlement " + tableSettlement(total) + " " +
                       std::string(u.settlement))
            << "</title>\n";
        // The white fill hides whatever was drawn earlier beneath the marker.
        out << "<circle class=\"point-marker\" cx=\"" << mm(f.px(point.x)) << "\" cy=\""
            << mm(f.py(point.y)) << "\" r=\"" << mm(kMarkerRadius)
            << "\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
        out << "</g>\n";
    }
    out << "</g>\n";
}

}  // namespace settle::map
