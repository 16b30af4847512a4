/*
 * Draws one settlement point's excess pore pressure against depth as an SVG element, written as
 * text from back to front. A first pass over the point's node values finds the ranges, from which
 * two axes are made; from then on each position goes through place on one of them. Grid, soil
 * layers, frame and titles come first and the isochrones last, because SVG paints later elements
 * over earlier ones. The colour function is separate so that a legend elsewhere can use the same
 * shades.
 */
#include "time/Isochrones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "model/Units.h"
#include "report/MarkupText.h"
#include "time/ChartAxes.h"
#include "time/CourseText.h"

namespace settle::timecourse {

namespace {

// The sheet and the plot frame in millimetres, which are also the viewBox units. The frame is 124
// wide and 90 high; the margins at the left and top hold the tick labels and axis titles.
constexpr double kWidth = 160.0;
constexpr double kHeight = 122.0;
constexpr double kLeft = 26.0;
constexpr double kRight = 150.0;
constexpr double kTop = 24.0;
constexpr double kBottom = 114.0;

// The text is escaped but extra goes into the tag as it stands, so it must already be well-formed
// attributes.
void letter(std::ostream& out, double x, double y, const std::string& text, double size,
            const char* extra) {
    out << "<text x=\"" << mm(x) << "\" y=\"" << mm(y) << "\" font-size=\"" << mm(size) << "\" "
        << extra << '>' << xmlText(text) << "</text>\n";
}

void stroke(std::ostream& out, double x1, double y1, double x2, double y2, const char* colour,
            double width) {
    out << "<path d=\"M" << mm(x1) << ' ' << mm(y1) << 'L' << mm(x2) << ' ' << mm(y2)
        << "\" stroke=\"" << colour << "\" stroke-width=\"" << mm(width) << "\"/>\n";
}

}  // namespace

// A single time gets the dark end, which also avoids dividing by zero. The middle one of three
// times has share 0.5, giving red 83, green 125 and blue 166, so "#537da6". The time must lie in 0
// to count - 1 for the shade to stay between the two ends.
std::string isochroneColour(int time, int count) {
    // From #9ecae1 to #08306b.
    const double share = count > 1 ? double(time) / double(count - 1) : 1.0;
    auto channel = [share](int light, int dark) {
        return static_cast<int>(std::lround(light + (dark - light) * share));
    };
    // Room for the hash sign, six digits and the closing null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(0x9e, 0x08), channel(0xca, 0x30),
                  channel(0xe1, 0x6b));
    return text;
}

std::string renderIsochroneSvg(const Run& run, const ConsolidationData& data,
                               const ConsolidationResults& r, int point) {
    const Problem& problem = run.problem;
    const Units units = unitsOfCode(problem.control.unitSystem);
    const int number = problem.points[point].number;
    const int nodes = static_cast<int>(r.nodeDepth.size());
    const int layers = problem.control.layerCount;
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"isochrones\" data-point=\"" << number
        << "\" width=\"" << mm(kWidth) << "mm\" height=\"" << mm(kHeight) << "mm\" viewBox=\"0 0 "
        << mm(kWidth) << ' ' << mm(kHeight)
        << "\" font-family=\"Arial, 'Liberation Sans', Helvetica, sans-serif\">\n";
    out << "<title>"
        << xmlText("Settlement point " + std::to_string(number) +
                   ": excess pore pressure with depth")
        << "</title>\n";
    out << "<rect x=\"0\" y=\"0\" width=\"" << mm(kWidth) << "\" height=\"" << mm(kHeight)
        << "\" fill=\"#ffffff\"/>\n";

    // Both pressure limits start at zero, so the zero line is within the range even when the
    // values all have one sign, and negative excess pressure widens the range to the other side.
    // There is one boundary more than there are layers, so index layers is the bottom of the
    // lowest one.
    double low = 0.0, high = 0.0, deepest = layers > 0 ? problem.boundaryDepths[layers] : 0.0;
    for (int t = 0; t < r.timeCount; ++t)
        for (int n = 0; n < nodes; ++n) {
            const double u = r.nodeExcess[r.nodeAt(t, point, n)];
            low = std::min(low, u);
            high = std::max(high, u);
        }
    // Nodes deeper than the last boundary still have to fit within the frame.
    for (const double depth : r.nodeDepth) deepest = std::max(deepest, depth);
    const Axis pressure = linearAxis(low, high, 5, kLeft, kRight);
    // SVG's y grows downward, so running from kTop to kBottom puts depth 0 at the top edge.
    const Axis depth = linearAxis(0.0, deepest, 8, kTop, kBottom);

    for (const Tick& tick : pressure.ticks) {
        const double x = place(pressure, tick.value);
        stroke(out, x, kTop, x, kBottom, "#c8c8c8", 0.15);
        stroke(out, x, kTop - 1.5, x, kTop, "#000000", 0.2);
        letter(out, x, kTop - 2.4, tick.label, 2.6,
               "class=\"pressure-tick\" text-anchor=\"middle\"");
    }
    for (const Tick& tick : depth.ticks) {
        const double y = place(depth, tick.value);
        stroke(out, kLeft - 1.5, y, kLeft, y, "#000000", 0.2);
        letter(out, kLeft - 2.2, y + 0.9, tick.label, 2.6,
               "class=\"depth-tick\" text-anchor=\"end\"");
    }
    // The soil layers, each boundary a line, each layer named at its centre.
    for (int l = 0; l <= layers; ++l) {
        // The loop runs once more than there are layers to draw the bottom boundary; the inner
        // test keeps that last turn from reading a layer that does not exist.
        const double y = place(depth, problem.boundaryDepths[l]);
        stroke(out, kLeft, y, kRight, y, "#8c6d46", 0.25);
        if (l < layers) {
            const double centre = place(
                depth, (double(problem.boundaryDepths[l]) + problem.boundaryDepths[l + 1]) / 2.0);
            letter(out, kRight - 1.0, centre + 0.8,
                   "LAYER " + std::to_string(problem.layers[l].number), 2.2,
                   "class=\"layer-name\" text-anchor=\"end\" fill=\"#8c6d46\"");
        }
    }
    out << "<rect x=\"" << mm(kLeft) << "\" y=\"" << mm(kTop) << "\" width=\"" << mm(kRight - kLeft)
        << "\" height=\"" << mm(kBottom - kTop)
        << "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
    letter(out, (kLeft + kRight) / 2.0, 8.0, "EXCESS PORE PRESSURE, " + std::string(units.pressure),
           2.8, "class=\"axis-title\" text-anchor=\"middle\" font-weight=\"bold\"");
    // Written out instead of through letter because the text is turned: it sits at the origin, and
    // the transform moves it to x = 11, y = 69 and rotates it there to read upward.
    out << "<text class=\"axis-title\" x=\"0\" y=\"0\" font-size=\"2.80\" font-weight=\"bold\" "
           "text-anchor=\"middle\" transform=\"translate("
        << mm(kLeft - 15.0) << ' ' << mm((kTop + kBottom) / 2.0) << ") rotate(-90)\">"
        << xmlText("DEPTH, " + std::string(units.length)) << "</text>\n";

    // Without nodes each path would have empty data, so a sentence takes the place of the curves.
    if (nodes == 0) {
        letter(out, kLeft + 3.0, kTop + 8.0, "No consolidating layer: no excess pore pressure.",
               2.6, "class=\"no-isochrones\"");
    } else {
        for (int t = 0; t < r.timeCount; ++t) {
            out << "<path class=\"isochrone\" data-time=\"" << timeText(r.times[t]) << "\" d=\"";
            // The first node moves the pen and the later ones draw straight lines, in stored
            // order. The index n must mean the same node in nodeExcess and nodeDepth; the depths
            // are shared by all points and times.
            for (int n = 0; n < nodes; ++n)
                out << (n == 0 ? "M" : "L")
                    << mm(place(pressure, r.nodeExcess[r.nodeAt(t, point, n)])) << ' '
                    << mm(place(depth, r.nodeDepth[n]));
            // The title inside the path names the time of that curve, which browsers show when the
            // pointer rests on it.
            out << "\" fill=\"none\" stroke=\"" << isochroneColour(t, r.timeCount)
                << "\" stroke-width=\"0.4\"><title>"
                << xmlText(timeText(r.times[t]) + " " + timeUnitName(data.timeUnit))
                << "</title></path>\n";
        }
    }
    out << "</svg>\n";
    return out.str();
}

}  // namespace settle::timecourse
