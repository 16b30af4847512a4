/*
 * Turns a settlement grid into the filled bands and contour lines of the plan, as SVG paths in
 * sheet coordinates. Bands and lines take their values from the same ContourLevels, so a band's
 * edges and the lines carry the same level texts. While the lines are written, their points also
 * go into a SheetLines, which files each segment under square cells of the sheet. A later query
 * for a box then looks only at the cells the box touches.
 */
#include "map/PlanContours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "map/SheetText.h"

namespace settle::map {

namespace {

// All rings go into one path's data, so the even-odd fill of the enclosing group leaves a ring
// within another as a hole. After "L" a space is enough, since SVG repeats the line command for
// further coordinate pairs.
void writeRingPath(std::ostream& out, const PlanFrame& f, const std::vector<Ring>& rings) {
    for (const Ring& ring : rings) {
        for (std::size_t v = 0; v < ring.size(); ++v)
            out << (v == 0   ? "M"
                    : v == 1 ? "L"
                             : " ")
                << mm(f.gx(ring[v].x)) << ' ' << mm(f.gy(ring[v].y));
        out << 'Z';
    }
}

}  // namespace

std::string levelText(const ContourLevels& c, std::size_t k) {
    return formatNumber(c.levels[k], c.decimals);
}

// Band k lies between levels k and k + 1, so k + 1 must be a valid index and the first and last
// levels must differ. With levels 0, 1, 2, 3, 4, band 1 has its middle at 1.5 and takes the
// palette at 0.375.
std::string bandColour(const ContourLevels& c, std::size_t k, Palette palette) {
    const double span = c.levels.back() - c.levels.front();
    const double mid = (c.levels[k] + c.levels[k + 1]) / 2.0;
    return colourText(paletteColour(palette, (mid - c.levels.front()) / span));
}

void writeBands(std::ostream& out, const PlanFrame& f, const SettlementGrid& grid,
                const ContourLevels& levels, const Units& u, Palette palette) {
    const auto bands = bandRings(grid, levels.levels);
    out << "<g class=\"bands\" fill-rule=\"evenodd\" stroke=\"none\">\n";
    for (std::size_t k = 0; k < bands.size(); ++k) {
        if (bands[k].empty()) continue;
        out << "<path class=\"band\" fill=\"" << bandColour(levels, k, palette) << "\" data-low=\""
            << levelText(levels, k) << "\" data-high=\"" << levelText(levels, k + 1) << "\" d=\"";
        writeRingPath(out, f, bands[k]);
        out << "\"><title>"
            << xmlText("Total settlement " + levelText(levels, k) + " to " +
                       levelText(levels, k + 1) + " " + std::string(u.settlement))
            << "</title></path>\n";
    }
    out << "</g>\n";
}

// Positions off the sheet fall into the edge cells; add and crossesOther share this clamping, so
// such segments are still found.
int SheetLines::column(double x) const {
    return std::clamp(static_cast<int>(x / kCell), 0, columns - 1);
}

int SheetLines::row(double y) const {
    return std::clamp(static_cast<int>(y / kCell), 0, rows - 1);
}

void SheetLines::add(const std::vector<SheetPoint>& pts, int level) {
    const int index = static_cast<int>(polylines.size());
    polylines.push_back(pts);
    polylineLevel.push_back(level);
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const Segment s{pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y, level, index};
        const int id = static_cast<int>(segments.size());
        segments.push_back(s);
        // The segment enters every cell of its bounding box, which may include cells it does not
        // cross but misses none.
        for (int r = row(std::min(s.y1, s.y2)); r <= row(std::max(s.y1, s.y2)); ++r)
            for (int c = column(std::min(s.x1, s.x2)); c <= column(std::max(s.x1, s.x2)); ++c)
                cells[static_cast<std::size_t>(r * columns + c)].push_back(id);
    }
}

// `own` is an index into polylines, not a level: another line of the same level still counts as
// crossing.
bool SheetLines::crossesOther(const Box& b, int own) const {
    for (int r = row(b.top); r <= row(b.bottom); ++r)
        for (int c = column(b.left); c <= column(b.right); ++c)
            for (int id : cells[static_cast<std::size_t>(r * columns + c)]) {
                const Segment& s = segments[static_cast<std::size_t>(id)];
                if (s.line != own && segmentMeetsBox(s.x1, s.y1, s.x2, s.y2, b)) return true;
            }
    return false;
}

SheetLines writeContourLines(std::ostream& out, const PlanFrame& f, const SettlementGrid& grid,
                             const ContourLevels& levels) {
    const auto lines = contourLines(grid, levels.levels);
    SheetLines sheet;
    out << "<g class=\"contours\" fill=\"none\" stroke=\"" << kContourInk
        << "\" stroke-width=\"0.18\" stroke-linejoin=\"round\">\n";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Skipping leaves k unchanged, so it still names the right level.
        if (lines[k].empty()) continue;
        out << "<path data-level=\"" << levelText(levels, k) << "\" d=\"";
        for (const Polyline& pl : lines[k]) {
            std::vector<SheetPoint> pts;
            pts.reserve(pl.size());
            for (std::size_t v = 0; v < pl.size(); ++v) {
                const SheetPoint p{f.gx(pl[v].x), f.gy(pl[v].y)};
                pts.push_back(p);
                out << (v == 0 ? "M" : v == 1 ? "L" : " ") << mm(p.x) << ' ' << mm(p.y);
            }
            sheet.add(pts, static_cast<int>(k));
        }
        out << "\"/>\n";
    }
    out << "</g>\n";
    return sheet;
}

}  // namespace settle::map
