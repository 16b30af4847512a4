#include "map/SvgMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "map/Contours.h"
#include "map/GridFindings.h"
#include "record/RecordWriter.h"

namespace settle::map {

namespace {

// Picture layout, in SVG user units (pixels).
constexpr double kWidth = 1120.0;
constexpr double kLeft = 90.0;
constexpr double kTop = 104.0;
constexpr double kPlotMaxWidth = 720.0;
constexpr double kPlotMaxHeight = 680.0;
constexpr double kBelowPlot = 190.0;
constexpr double kLegendGap = 48.0;

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string exact(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

struct Rgb {
    double r, g, b;
};

// A sequential ramp from pale yellow (little settlement) to dark red (most).
std::string rampColour(double t) {
    static constexpr std::array<Rgb, 9> kRamp{{{255, 255, 204},
                                               {255, 237, 160},
                                               {254, 217, 118},
                                               {254, 178, 76},
                                               {253, 141, 60},
                                               {252, 78, 42},
                                               {227, 26, 28},
                                               {189, 0, 38},
                                               {128, 0, 38}}};
    t = std::clamp(t, 0.0, 1.0) * (kRamp.size() - 1);
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(t), kRamp.size() - 2);
    const double f = t - static_cast<double>(k);
    const Rgb& a = kRamp[k];
    const Rgb& b = kRamp[k + 1];
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x",
                  static_cast<unsigned>(std::lround(a.r + f * (b.r - a.r))),
                  static_cast<unsigned>(std::lround(a.g + f * (b.g - a.g))),
                  static_cast<unsigned>(std::lround(a.b + f * (b.b - a.b))));
    return text;
}

struct Units {
    std::string length;          // FT / M
    std::string settlement;      // IN. / MM
    std::string settlementLong;  // INCHES / MILLIMETRES
    double settlementFactor;     // settlement units per length unit
};

Units unitsOf(const Problem& problem) {
    if (problem.control.unitSystem == SIAbsolute) return {"M", "MM", "MILLIMETRES", 1000.0};
    return {"FT", "IN.", "INCHES", 12.0};
}

// From the deck's plan coordinates to the picture.
struct Frame {
    PlanExtent extent;
    double scale = 1.0;  // pixels per length unit
    double left = kLeft;
    double top = kTop;
    double width = 0.0;
    double height = 0.0;
    int gridSize = 0;

    double px(double x) const { return left + (x - extent.xMin) * scale; }
    double py(double y) const { return top + (extent.yMax - y) * scale; }
    // Grid index space (column, row) to the picture.
    double gx(double i) const {
        return gridSize < 2 ? px(extent.xMin)
                            : px(extent.xMin + i * extent.width() / (gridSize - 1));
    }
    double gy(double j) const {
        return gridSize < 2 ? py(extent.yMin)
                            : py(extent.yMin + j * extent.height() / (gridSize - 1));
    }
};

Frame frameFor(const SettlementGrid& grid) {
    Frame f;
    f.extent = grid.extent;
    f.gridSize = grid.size;
    const double w = std::max(grid.extent.width(), 1e-9);
    const double h = std::max(grid.extent.height(), 1e-9);
    f.scale = std::min(kPlotMaxWidth / w, kPlotMaxHeight / h);
    f.width = w * f.scale;
    f.height = h * f.scale;
    return f;
}

void text(std::ostream& out, double x, double y, std::string_view content,
          std::string_view attributes = {}) {
    out << "<text x=\"" << num(x) << "\" y=\"" << num(y) << "\"";
    if (!attributes.empty()) out << ' ' << attributes;
    out << '>' << xmlText(content) << "</text>\n";
}

void writeBands(std::ostream& out, const Frame& f, const SettlementGrid& grid,
                const ContourLevels& c) {
    const auto bands = bandPolygons(grid, c.levels);
    const double span = c.levels.back() - c.levels.front();
    out << "<g class=\"bands\" stroke-linejoin=\"round\">\n";
    for (std::size_t k = 0; k < bands.size(); ++k) {
        if (bands[k].empty()) continue;
        const double mid = (c.levels[k] + c.levels[k + 1]) / 2.0;
        const std::string colour = rampColour((mid - c.levels.front()) / span);
        // A hairline of the band's own colour hides the seams between pieces.
        out << "<path fill=\"" << colour << "\" stroke=\"" << colour
            << "\" stroke-width=\"0.6\" data-low=\"" << formatNumber(c.levels[k], c.decimals)
            << "\" data-high=\"" << formatNumber(c.levels[k + 1], c.decimals) << "\" d=\"";
        for (const Polygon& poly : bands[k]) {
            for (std::size_t v = 0; v < poly.size(); ++v)
                out << (v == 0 ? 'M' : 'L') << num(f.gx(poly[v].x)) << ' ' << num(f.gy(poly[v].y));
            out << 'Z';
        }
        out << "\"/>\n";
    }
    out << "</g>\n";
}

void writeContourLines(std::ostream& out, const Frame& f, const SettlementGrid& grid,
                       const ContourLevels& c) {
    const auto lines = contourSegments(grid, c.levels);
    out << "<g class=\"contours\" fill=\"none\" stroke=\"#3a2a1a\" stroke-width=\"0.8\">\n";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) continue;
        out << "<path data-level=\"" << formatNumber(c.levels[k], c.decimals) << "\" d=\"";
        for (const Segment& s : lines[k])
            out << 'M' << num(f.gx(s.a.x)) << ' ' << num(f.gy(s.a.y)) << 'L' << num(f.gx(s.b.x))
                << ' ' << num(f.gy(s.b.y));
        out << "\"/>\n";
    }
    out << "</g>\n";
    // One label per level, at the contour's highest point in the picture.
    out << "<g class=\"contour-labels\" font-size=\"10\" fill=\"#3a2a1a\" text-anchor=\"middle\""
           " stroke=\"#ffffff\" stroke-width=\"2.5\" paint-order=\"stroke\">\n";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].size() < 4) continue;
        const Segment* best = &lines[k].front();
        for (const Segment& s : lines[k])
            if (s.a.y + s.b.y > best->a.y + best->b.y) best = &s;
        const double x = f.gx((best->a.x + best->b.x) / 2.0);
        const double y = f.gy((best->a.y + best->b.y) / 2.0);
        text(out, x, y + 3.5, formatNumber(c.levels[k], c.decimals));
    }
    out << "</g>\n";
}

void writeAxes(std::ostream& out, const Frame& f, const Units& u) {
    out << "<rect class=\"plot-frame\" x=\"" << num(f.left) << "\" y=\"" << num(f.top)
        << "\" width=\"" << num(f.width) << "\" height=\"" << num(f.height)
        << "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    out << "<g class=\"axes\" font-size=\"11\" fill=\"#000000\">\n";
    const ContourLevels xs = chooseContourLevels(f.extent.xMin, f.extent.xMax, 8);
    const ContourLevels ys = chooseContourLevels(f.extent.yMin, f.extent.yMax, 8);
    const double eps = 1e-9 * std::max(f.extent.width(), f.extent.height());
    for (double x : xs.levels) {
        if (x < f.extent.xMin - eps || x > f.extent.xMax + eps) continue;
        const double p = f.px(x);
        const double b = f.top + f.height;
        out << "<path stroke=\"#000000\" d=\"M" << num(p) << ' ' << num(b) << "L" << num(p) << ' '
            << num(b + 6) << "\"/>\n";
        text(out, p, b + 19, formatNumber(x, xs.decimals), "text-anchor=\"middle\"");
    }
    for (double y : ys.levels) {
        if (y < f.extent.yMin - eps || y > f.extent.yMax + eps) continue;
        const double p = f.py(y);
        out << "<path stroke=\"#000000\" d=\"M" << num(f.left - 6) << ' ' << num(p) << "L"
            << num(f.left) << ' ' << num(p) << "\"/>\n";
        text(out, f.left - 9, p + 4, formatNumber(y, ys.decimals), "text-anchor=\"end\"");
    }
    text(out, f.left + f.width / 2, f.top + f.height + 38, "X, " + u.length,
         "text-anchor=\"middle\" font-size=\"12\"");
    const double yMid = f.top + f.height / 2;
    out << "<text x=\"" << num(f.left - 58) << "\" y=\"" << num(yMid)
        << "\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 " << num(f.left - 58)
        << ' ' << num(yMid) << ")\">" << xmlText("Y, " + u.length) << "</text>\n";
    out << "</g>\n";
}

void writeScaleBar(std::ostream& out, const Frame& f, const Units& u, double y) {
    // About a fifth of the plot's width, at a round length, in four parts.
    const ContourLevels c = chooseContourLevels(0.0, f.extent.width() / 5.0, 1);
    const double length = c.levels.back() > 0.0 ? c.levels.back() : c.step;
    const double x0 = f.left;
    const double part = length * f.scale / 4.0;
    out << "<g class=\"scale-bar\" font-size=\"11\">\n";
    for (int k = 0; k < 4; ++k)
        out << "<rect x=\"" << num(x0 + k * part) << "\" y=\"" << num(y) << "\" width=\""
            << num(part) << "\" height=\"6\" fill=\"" << (k % 2 == 0 ? "#000000" : "#ffffff")
            << "\" stroke=\"#000000\" stroke-width=\"0.8\"/>\n";
    text(out, x0, y + 20, "0", "text-anchor=\"middle\"");
    text(out, x0 + 4 * part, y + 20, formatNumber(length, c.decimals) + " " + u.length,
         "text-anchor=\"middle\"");
    out << "</g>\n";
}

PlanExtent areaExtent(const LoadedArea& area) {
    Problem one;
    one.control.areaCount = 1;
    one.areas[0] = area;
    return planExtent(one);
}

void writeAreas(std::ostream& out, const Frame& f, const Problem& problem) {
    out << "<g class=\"areas\" fill=\"none\" stroke=\"#0b2e59\" stroke-width=\"1.6\">\n";
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const LoadedArea& area = problem.areas[a];
        if (area.shape == Rectangle) {
            out << "<polygon class=\"rectangle\" points=\"";
            bool first = true;
            for (const PlanPoint& c : rectangleCorners(area)) {
                out << (first ? "" : " ") << num(f.px(c.x)) << ',' << num(f.py(c.y));
                first = false;
            }
            out << "\"/>\n";
        } else if (area.shape == Circle) {
            out << "<circle class=\"circle\" cx=\"" << num(f.px(area.x)) << "\" cy=\""
                << num(f.py(area.y)) << "\" r=\"" << num(std::abs(area.xLength) / 2.0 * f.scale)
                << "\"/>\n";
        } else {
            const double w = std::abs(area.xLength) * f.scale;
            const double h = std::abs(area.yLength) * f.scale;
            out << "<rect class=\"spread\" stroke-dasharray=\"7 4\" x=\""
                << num(f.px(area.x) - w / 2) << "\" y=\"" << num(f.py(area.y) - h / 2)
                << "\" width=\"" << num(w) << "\" height=\"" << num(h) << "\"/>\n";
        }
    }
    out << "</g>\n";
    out << "<g class=\"area-labels\" font-size=\"12\" font-weight=\"bold\" fill=\"#0b2e59\""
           " text-anchor=\"middle\" stroke=\"#ffffff\" stroke-width=\"3\" "
           "paint-order=\"stroke\">\n";
    int spread = 0;
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const LoadedArea& area = problem.areas[a];
        const std::string label =
            area.shape == Spread ? "SPREAD " + std::to_string(++spread) : trimmed(area.id.view());
        const PlanExtent e = areaExtent(area);
        const double x = f.px(area.x);
        double y = f.py(area.y) + 4;
        // A small area would vanish under its label, and a settlement point at
        // an area's centre under it too: such labels go above the outline.
        const bool small = std::min(e.width(), e.height()) * f.scale < 60.0;
        bool pointAtCentre = false;
        for (int p = 0; p < problem.control.pointCount; ++p)
            pointAtCentre = pointAtCentre || std::hypot(f.px(problem.points[p].x) - x,
                                                        f.py(problem.points[p].y) - (y - 4)) < 14.0;
        if (small)
            y = f.py(e.yMax) - 5;
        else if (pointAtCentre)
            y -= 16;
        text(out, x, y, label);
    }
    out << "</g>\n";
}

void writePoints(std::ostream& out, const Frame& f, const Problem& problem,
                 const SettlementResults& results) {
    out << "<g class=\"settlement-points\" font-size=\"11\">\n";
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        const float total = results.totalSettlement[p];
        const double x = f.px(point.x);
        const double y = f.py(point.y);
        out << "<g class=\"settlement-point\" data-number=\"" << point.number << "\" data-x=\""
            << exact(point.x) << "\" data-y=\"" << exact(point.y) << "\" data-total=\""
            << exact(total) << "\">\n";
        out << "<circle cx=\"" << num(x) << "\" cy=\"" << num(y)
            << "\" r=\"4\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1.5\"/>\n";
        text(out, x + 6, y - 6, std::to_string(point.number) + ": " + tableSettlement(total),
             "class=\"point-label\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"");
        out << "</g>\n";
    }
    out << "</g>\n";
}

void writeFindings(std::ostream& out, const Frame& f, const SettlementGrid& grid, const Units& u,
                   double y) {
    const GridPeak peak = largestSettlement(grid);
    const GridDistortion d = largestAngularDistortion(grid, u.settlementFactor);
    const int decimals = 2;
    // The peak as a cross, the distortion as a bar between its two grid points.
    const double cx = f.px(grid.x(peak.i));
    const double cy = f.py(grid.y(peak.j));
    out << "<g class=\"largest-settlement\" data-x=\"" << exact(grid.x(peak.i)) << "\" data-y=\""
        << exact(grid.y(peak.j)) << "\" data-value=\"" << exact(peak.value)
        << "\" stroke=\"#000000\" stroke-width=\"2\">\n";
    out << "<path d=\"M" << num(cx - 7) << ' ' << num(cy - 7) << "L" << num(cx + 7) << ' '
        << num(cy + 7) << "M" << num(cx - 7) << ' ' << num(cy + 7) << "L" << num(cx + 7) << ' '
        << num(cy - 7) << "\"/>\n</g>\n";
    if (d.value > 0.0) {
        const double mx = f.px((grid.x(d.i1) + grid.x(d.i2)) / 2.0);
        const double my = f.py((grid.y(d.j1) + grid.y(d.j2)) / 2.0);
        out << "<circle cx=\"" << num(mx) << "\" cy=\"" << num(my)
            << "\" r=\"9\" fill=\"none\" stroke=\"#7a00b3\" stroke-width=\"2\"/>\n";
        out << "<path class=\"largest-distortion\" stroke=\"#7a00b3\" stroke-width=\"4\""
               " stroke-linecap=\"round\" d=\"M"
            << num(f.px(grid.x(d.i1))) << ' ' << num(f.py(grid.y(d.j1))) << "L"
            << num(f.px(grid.x(d.i2))) << ' ' << num(f.py(grid.y(d.j2))) << "\"/>\n";
    }
    out << "<g class=\"findings\" font-size=\"12\">\n";
    text(out, f.left, y,
         "Largest settlement on the grid " + tableSettlement(peak.value) + " " + u.settlement +
             " at X = " + formatNumber(grid.x(peak.i), decimals) +
             ", Y = " + formatNumber(grid.y(peak.j), decimals) + " " + u.length + " (cross)");
    std::string distortion = "Largest angular distortion between neighbouring grid points: ";
    if (d.value > 0.0) {
        distortion +=
            "1/" + std::to_string(std::lround(1.0 / d.value)) + " (" + formatNumber(d.value, 6) +
            ") between X = " + formatNumber(grid.x(d.i1), decimals) +
            ", Y = " + formatNumber(grid.y(d.j1), decimals) +
            " and X = " + formatNumber(grid.x(d.i2), decimals) +
            ", Y = " + formatNumber(grid.y(d.j2), decimals) + " " + u.length + " (purple ring)";
    } else {
        distortion += "none";
    }
    text(out, f.left, y + 18, distortion);
    text(out, f.left, y + 36,
         "Grid " + std::to_string(grid.size) + " x " + std::to_string(grid.size) +
             ", each grid point computed from layer 1; settlement points (circles) from their "
             "own first layer, labelled NUMBER: TOTAL " +
             u.settlement);
    out << "</g>\n";
}

void writeLegend(std::ostream& out, double x, double top, const ContourLevels& c, const Units& u) {
    const std::size_t bands = c.levels.size() - 1;
    const double boxHeight = std::min(36.0, 520.0 / static_cast<double>(bands));
    const double span = c.levels.back() - c.levels.front();
    out << "<g class=\"legend\" font-size=\"11\">\n";
    text(out, x, top - 26, "TOTAL SETTLEMENT", "font-weight=\"bold\" font-size=\"12\"");
    text(out, x, top - 10, u.settlementLong + " (" + u.settlement + ")", "font-size=\"11\"");
    for (std::size_t k = 0; k < bands; ++k) {
        // Largest settlements on top.
        const double y = top + static_cast<double>(bands - 1 - k) * boxHeight;
        const double mid = (c.levels[k] + c.levels[k + 1]) / 2.0;
        out << "<rect x=\"" << num(x) << "\" y=\"" << num(y) << "\" width=\"28\" height=\""
            << num(boxHeight) << "\" fill=\"" << rampColour((mid - c.levels.front()) / span)
            << "\" stroke=\"#3a2a1a\" stroke-width=\"0.6\"/>\n";
    }
    for (std::size_t k = 0; k <= bands; ++k) {
        const double y = top + static_cast<double>(bands - k) * boxHeight;
        text(out, x + 34, y + 4, formatNumber(c.levels[k], c.decimals));
    }
    out << "</g>\n";
}

}  // namespace

std::string xmlText(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += (c >= 0x20 && c < 0x7f) ? ch : '?';
        }
    }
    return out;
}

std::string tableSettlement(float total) {
    return trimmed(formatFixed(total, 8, 3));
}

std::string renderMapSvg(const Problem& problem, const SettlementGrid& grid,
                         const SettlementResults& deckResults) {
    const Units u = unitsOf(problem);
    const Frame f = frameFor(grid);
    double low = 0.0, high = 0.0;
    if (!grid.total.empty()) {
        const auto [lo, hi] = std::minmax_element(grid.total.begin(), grid.total.end());
        low = *lo;
        high = *hi;
    }
    const ContourLevels c = chooseContourLevels(low, high, 10);
    const double legendX = f.left + f.width + kLegendGap;
    const double legendHeight =
        std::min(36.0, 520.0 / double(c.levels.size() - 1)) * double(c.levels.size() - 1);
    const double height = std::max(f.top + f.height + kBelowPlot, f.top + legendHeight + 60.0);

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(kWidth) << "\" height=\""
        << num(height) << "\" viewBox=\"0 0 " << num(kWidth) << ' ' << num(height)
        << "\" font-family=\"sans-serif\">\n";
    out << "<title>" << xmlText("Settlement map: " + trimmed(problem.control.titleLines[0].view()))
        << "</title>\n";
    out << "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" << num(kWidth) << "\" height=\""
        << num(height) << "\" fill=\"#ffffff\"/>\n";
    out << "<g class=\"title\">\n";
    text(out, kLeft, 30, trimmed(problem.control.titleLines[0].view()),
         "font-size=\"16\" font-weight=\"bold\"");
    text(out, kLeft, 52, trimmed(problem.control.titleLines[1].view()), "font-size=\"14\"");
    text(out, kLeft, 78, "SETTLEMENT MAP - TOTAL SETTLEMENT IN " + u.settlementLong,
         "font-size=\"13\" fill=\"#444444\"");
    out << "</g>\n";
    writeBands(out, f, grid, c);
    writeContourLines(out, f, grid, c);
    writeAxes(out, f, u);
    writeAreas(out, f, problem);
    writeFindings(out, f, grid, u, f.top + f.height + 110);
    writePoints(out, f, problem, deckResults);
    writeScaleBar(out, f, u, f.top + f.height + 58);
    writeLegend(out, legendX, f.top + 30, c, u);
    out << "</svg>\n";
    return out.str();
}

}  // namespace settle::map
