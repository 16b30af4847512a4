/*
 * Reads a section's text, finds where the line passes the deck's points and runs through its
 * areas, and writes the result as a table or an SVG sheet. No settlement is computed here:
 * sectionPlaces gives the places, the caller supplies the totals at them in the same order, and
 * sectionProfile joins these with the distances, near points and crossings. sectionCsv and
 * renderSectionSvg then only read that profile. Distances along the line stay in the deck's length
 * unit until the drawing code turns them into sheet positions. writeSectionLines needs just the
 * lines, which it clips to the plan's frame.
 */
#include "map/SectionSheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <tuple>

#include "map/ExtraSheet.h"
#include "map/GridCsv.h"
#include "map/Labels.h"
#include "map/LoadSchedule.h"
#include "map/SheetLayout.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"
#include "report/CsvTables.h"
#include "report/RoundLevels.h"

namespace settle::map {

namespace {

// The number must fill the whole text: from_chars stops at the first character it cannot use, so
// "12x" fails the ptr test, and a leading space or plus sign is not skipped. "inf" and "nan" do
// parse, and isfinite turns them away.
bool parseDouble(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

// Positive when b points counterclockwise of a, with y upwards. When a has length 1, the size of
// the result is the distance of the point b from the line through the origin along a.
double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// 1, 2, 2.5 or 5 times a power of ten, the largest at most `value`.
double roundDown(double value) {
    // Needs a value above zero, since the logarithm of zero has no finite floor.
    const double magnitude = std::pow(10.0, std::floor(std::log10(value)));
    double round = magnitude;
    // The factors rise, so the last one that fits wins: 37 has magnitude 10, 10, 20 and 25 fit, 50
    // does not, and the result is 25. The small allowance lets a value that rounding left just
    // under a step still reach it.
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (f * magnitude <= value * (1.0 + 1e-12)) round = f * magnitude;
    return round;
}

// The graph's ticks, and its values' room: a value is reckoned this wide
// per character of the text's size, and clear of the next by this many.
constexpr double kTick = 1.5;
constexpr double kValueCharacter = 0.62;
constexpr double kValueClearance = 1.0;
constexpr int kBarRows = 3;
constexpr const char* kGridInk = "#c8c8c8";
constexpr const char* kSectionInk = "#006d5b";
// A section's name at its ends, with a halo to read over the bands.
constexpr const char* kSectionEnd =
    "class=\"section-end\" stroke=\"#ffffff\" stroke-width=\"0.5\" paint-order=\"stroke\"";

// Round ticks over [low, high] whose values, `width` characters wide at a
// text size of `size`, keep clear of each other over `paperLength`
// millimetres.
RoundLevels axisTicks(double low, double high, double paperLength, int width, double size) {
    // Tries the finest division first and takes the first whose step is wide enough on paper.
    // Values 5 characters wide at size 2.5 need (5 * 0.62 + 1) * 2.5 = 10.25 mm, so a step of 10
    // over 0 to 100 on 200 mm of paper, 20 mm apart, passes. `high` must be above `low`, as their
    // difference divides.
    for (int parts = 10; parts > 1; --parts) {
        const RoundLevels r = roundLevels(low, high, parts);
        if (paperLength * r.step / (high - low) >
            (width * kValueCharacter + kValueClearance) * size)
            return r;
    }
    // Not even two parts gave room, so the coarsest division is used without a clearance test.
    return roundLevels(low, high, 1);
}

std::string primed(const std::string& name) {
    return name + "'";
}

}  // namespace

// An empty result means success. `line` is assigned only after the last check, so a refused text
// leaves it as it was.
std::string takeSection(std::string_view text, std::string defaultName, SectionLine& line) {
    const std::string quoted = "'" + std::string(text) + "'";
    std::vector<std::string_view> fields;
    // Splits at commas and keeps empty fields: "0,0,5,5," gives five fields with an empty name,
    // which is refused below, and an empty text gives one empty field.
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    double v[4] = {};
    // The count is tested first because begin() + 4 needs four fields to exist. The predicate's
    // own counter k puts each parsed number in its slot of v.
    if ((fields.size() != 4 && fields.size() != 5) ||
        !std::all_of(fields.begin(), fields.begin() + 4,
                     [&, k = 0](std::string_view f) mutable { return parseDouble(f, v[k++]); }))
        return "--section needs X1,Y1,X2,Y2 or X1,Y1,X2,Y2,NAME, the ends' coordinates in the "
               "deck's length unit, not " +
               quoted;
    // A fifth field replaces the default even when it is empty. A default name goes through the
    // same checks as a given one.
    std::string name = fields.size() == 5 ? std::string(fields[4]) : std::move(defaultName);
    // Letters are compared as plain ranges, so the locale has no say and a byte outside ASCII is
    // refused. The length is counted in bytes.
    const bool goodName = !name.empty() &&
                          name.size() <= static_cast<std::size_t>(kMaxSectionNameLength) &&
                          std::all_of(name.begin(), name.end(), [](char c) {
                              return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                     (c >= '0' && c <= '9') || c == '-' || c == '_';
                          });
    if (!goodName)
        return "--section " + quoted + ": a section's name is 1 to " +
               std::to_string(kMaxSectionNameLength) + " letters, digits, - or _, not '" + name +
               "'";
    // The length later divides to give the line's direction, so two equal ends cannot be allowed
    // through.
    if (!(std::hypot(v[2] - v[0], v[3] - v[1]) > 0.0))
        return "--section " + quoted + ": the line's ends are one place; a section needs two";
    line = {v[0], v[1], v[2], v[3], std::move(name)};
    return {};
}

double sectionLength(const SectionLine& line) {
    return std::hypot(line.x2 - line.x1, line.y2 - line.y1);
}

std::vector<PlanPosition> sectionPlaces(const SectionLine& line) {
    std::vector<PlanPosition> places;
    places.reserve(kSectionPlaces);
    for (int k = 0; k < kSectionPlaces; ++k) {
        // Runs from 0 to exactly 1, where std::lerp returns the ends themselves, so the first and
        // last places are the line's ends apart from the rounding to float.
        const double t = double(k) / (kSectionPlaces - 1);
        // As the settlement is computed at them, in single precision.
        places.push_back({double(static_cast<float>(std::lerp(line.x1, line.x2, t))),
                          double(static_cast<float>(std::lerp(line.y1, line.y2, t)))});
    }
    return places;
}

double sectionReach(double length) {
    return length > 0.0 ? roundDown(length / 20.0) : 0.0;
}

std::vector<PointNearSection> pointsNearSection(const Problem& problem,
                                                const SettlementResults& results,
                                                const SectionLine& line, double reach) {
    std::vector<PointNearSection> near;
    const double length = sectionLength(line);
    if (!(length > 0.0)) return near;
    // A unit vector along the line, so that the products below come out directly as distances.
    const double ux = (line.x2 - line.x1) / length, uy = (line.y2 - line.y1) / length;
    // Grows with the line, so that a point meant to lie exactly at an end or at the limit of the
    // reach is not lost to rounding, whatever the size of the coordinates.
    const double tolerance = 1e-9 * length;
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const double dx = double(problem.points[p].x) - line.x1;
        const double dy = double(problem.points[p].y) - line.y1;
        // On a line from (0, 0) to (100, 0) the point (30, -4) gets along = 30 and off = 4, and a
        // reach of 5 takes it in.
        const double along = dx * ux + dy * uy;
        const double off = std::abs(cross(ux, uy, dx, dy));
        if (along < -tolerance || along > length + tolerance || off > reach + tolerance) continue;
        // The clamp takes back what the tolerance let past the ends, so `along` stays within the
        // line and the point is drawn within the graph's width.
        near.push_back({p, std::clamp(along, 0.0, length), off, results.totalSettlement[p]});
    }
    return near;
}

// Starts for each area with the whole line, fractions 0 to 1, and narrows the stretch by what the
// outline cuts off. What is left, if anything, is the crossing, so a line that ends inside an area
// gets a stretch that ends with the line.
std::vector<AreaCrossing> sectionCrossings(const Problem& problem, const SectionLine& line) {
    std::vector<AreaCrossing> crossings;
    const double length = sectionLength(line);
    if (!(length > 0.0)) return crossings;
    const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
    for (int a = 0; a < problem.totalAreaCount(); ++a) {
        const PlanOutline o = planOutline(problem.areas[a]);
        // The line's stretch inside, as fractions t of it: x1 + t dx.
        double enter = 0.0, leave = 1.0;
        if (o.circle) {
            // |P(t) - C|^2 = r^2, a quadratic in t.
            const double fx = line.x1 - o.centre.x, fy = line.y1 - o.centre.y;
            // qa is the squared length, which the test above has made positive, so dividing by it
            // is sound. For a line from (0, 0) to (100, 0) and a circle of radius 10 about (50,
            // 0), qa = 10000, qb = -10000 and qc = 2400; the root is 2000 and the stretch runs
            // from 0.4 to 0.6.
            const double qa = dx * dx + dy * dy, qb = 2.0 * (fx * dx + fy * dy);
            const double qc = fx * fx + fy * fy - o.radius * o.radius;
            const double disc = qb * qb - 4.0 * qa * qc;
            // With no root the line misses the circle, and with a single one it is a tangent;
            // neither has a stretch inside.
            if (!(disc > 0.0)) continue;
            const double root = std::sqrt(disc);
            enter = std::max(enter, (-qb - root) / (2.0 * qa));
            leave = std::min(leave, (-qb + root) / (2.0 * qa));
        } else {
            // A convex outline: the line is inside on the inner side of
            // every edge (the left of each, counterclockwise).
            double twiceArea = 0.0;
            // The sum over the corners is twice the signed area, whose sign tells which way round
            // they run. `turn` then flips the edge tests for clockwise corners, so that inside
            // counts as positive either way.
            for (std::size_t k = 0; k < o.corners.size(); ++k) {
                const PlanPosition& c = o.corners[k];
                const PlanPosition& n = o.corners[(k + 1) % o.corners.size()];
                twiceArea += cross(c.x, c.y, n.x, n.y);
            }
            const double turn = twiceArea >= 0.0 ? 1.0 : -1.0;
            // Stops as soon as the stretch is empty, since further edges can only shorten it.
            for (std::size_t k = 0; k < o.corners.size() && enter < leave; ++k) {
                const PlanPosition& c = o.corners[k];
                const PlanPosition& n = o.corners[(k + 1) % o.corners.size()];
                const double ex = n.x - c.x, ey = n.y - c.y;
                // `start` tells on which side of the edge the line's first end lies, and `rate`
                // how that changes over the whole line, both scaled by the edge's length. The
                // place at fraction t is on the inner side while start + t * rate is not negative,
                // and the scale drops out of -start / rate.
                const double start = turn * cross(ex, ey, line.x1 - c.x, line.y1 - c.y);
                const double rate = turn * cross(ex, ey, dx, dy);
                if (rate == 0.0) {
                    // Parallel to the edge and outside it, so no part of the line can be inside: a
                    // leave of -1 empties the stretch and ends the loop.
                    if (start < 0.0) leave = -1.0;
                } else if (rate > 0.0) {
                    // Moving inwards, the line can be inside only after this edge. With an area
                    // from x = 20 to 60 and a line from x = 0 to 100, the left edge gives start =
                    // -200 and rate = 1000 if it is 10 long, so enter = 0.2.
                    enter = std::max(enter, -start / rate);
                } else {
                    // Moving outwards, the line is inside only up to this edge; the right edge of
                    // the same area gives leave = 0.6.
                    leave = std::min(leave, -start / rate);
                }
            }
        }
        // The small threshold drops a line that just meets a corner, where rounding may leave a
        // sliver. The fractions become distances along the line here.
        if (leave - enter > 1e-9) crossings.push_back({a, enter * length, leave * length});
    }
    return crossings;
}

// `totals` must hold the settlements at sectionPlaces(line) in that order, because totals, places
// and distances are matched by index alone. They are copied, so the profile does not depend on the
// caller's buffer.
SectionProfile sectionProfile(const Problem& problem, const SettlementResults& results,
                              const SectionLine& line, std::span<const float> totals) {
    SectionProfile s;
    s.line = line;
    s.length = sectionLength(line);
    s.places = sectionPlaces(line);
    for (int k = 0; k < kSectionPlaces; ++k)
        s.along.push_back(s.length * double(k) / (kSectionPlaces - 1));
    s.totals.assign(totals.begin(), totals.end());
    s.reach = sectionReach(s.length);
    s.points = pointsNearSection(problem, results, line, s.reach);
    s.crossings = sectionCrossings(problem, line);
    return s;
}

std::string sectionCsv(const SectionProfile& profile, const Units& u) {
    const std::string length(u.length);
    std::string out = "distance (" + length + "),x (" + length + "),y (" + length +
                      "),settlement (" + std::string(u.settlement) + ")" + kCsvLineEnd;
    // Stops at the shorter of places and totals, so a profile without settlements yields the
    // heading alone.
    for (std::size_t k = 0; k < profile.places.size() && k < profile.totals.size(); ++k) {
        appendCsvValue(out, profile.along[k]);
        out += ',';
        // The places already hold float values, so narrowing loses nothing. It keeps the text
        // short: a float 0.1 widened to double would need 0.10000000149011612 to read back.
        appendCsvValue(out, static_cast<float>(profile.places[k].x));
        out += ',';
        appendCsvValue(out, static_cast<float>(profile.places[k].y));
        out += ',';
        appendCsvValue(out, profile.totals[k]);
        out += kCsvLineEnd;
    }
    return out;
}

void writeSectionLines(std::ostream& out, const PlanFrame& f, std::span<const SectionLine> sections,
                       double size, LabelBoard& board) {
    if (sections.empty()) return;
    const Box frame = f.box();
    out << "<g class=\"sections\" fill=\"" << kSectionInk << "\">\n";
    for (const SectionLine& s : sections) {
        // The line clipped to the frame, as fractions of it.
        const double x1 = f.px(s.x1), y1 = f.py(s.y1), x2 = f.px(s.x2), y2 = f.py(s.y2);
        const double dx = x2 - x1, dy = y2 - y1;
        double enter = 0.0, leave = 1.0;
        // Each pair is one side of the frame: `rate` is the movement towards that side over the
        // whole line, `room` the distance to it from the first end, and the line is within while t
        // * rate <= room. With the frame from 10 to 110 and a line from x = 0 to 200, the left
        // side gives enter = 10 / 200 = 0.05 and the right side leave = 110 / 200 = 0.55.
        for (const auto& [rate, room] : {std::pair{-dx, x1 - frame.left},
                                         {dx, frame.right - x1},
                                         {-dy, y1 - frame.top},
                                         {dy, frame.bottom - y1}}) {
            if (rate == 0.0) {
                // Parallel to this side and beyond it, so nothing is left to draw.
                if (room < 0.0) leave = -1.0;
            } else if (rate < 0.0) {
                // The signs run opposite to those in sectionCrossings: here a negative rate means
                // moving in from beyond the side, a positive one moving out through it.
                enter = std::max(enter, room / rate);
            } else {
                leave = std::min(leave, room / rate);
            }
        }
        // The group is written even when the line lies wholly outside the frame, so a section
        // keeps its element, though an empty one.
        out << "<g class=\"section\" data-name=\"" << xmlText(s.name) << "\">\n";
        if (leave > enter) {
            const double ax = x1 + enter * dx, ay = y1 + enter * dy;
            const double bx = x1 + leave * dx, by = y1 + leave * dy;
            line(out, ax, ay, bx, by, kSectionInk, 0.5, "stroke-dasharray=\"4 1 1 1\"");
            const double length = std::hypot(dx, dy);
            // The direction on the sheet, where y grows downwards. It needs ends that are apart,
            // which takeSection checks.
            const double ux = dx / length, uy = dy / length;
            // Each name just beyond its end of the line, else just inside it
            // beside the line.
            for (const auto& [x, y, out1, label] :
                 {std::tuple{ax, ay, -1.0, s.name}, std::tuple{bx, by, 1.0, primed(s.name)}}) {
                // From the end of the line to the middle of the name: half the name's width plus a
                // gap of 1.2 mm, enough for a line running level, where the width counts in full.
                const double away = 1.2 + textWidth(label, size, true) / 2.0;
                double cx = x + out1 * ux * away, cy = y + out1 * uy * away;
                Box b = textBox(cx, centredBaseline(cy, size), label, size, true, Anchor::Middle);
                if (!frame.contains(b)) {
                    // Steps back along the line and then sideways by the same amount. The sideways
                    // step does not depend on out1, so both names fall on the same side of the
                    // line when both have to move in.
                    cx = x - out1 * ux * away - uy * away;
                    cy = y - out1 * uy * away + ux * away;
                    b = textBox(cx, centredBaseline(cy, size), label, size, true, Anchor::Middle);
                }
                // Taken wherever the name ended up, because the text is drawn at that place in any
                // case.
                board.take(b);
                text(out, cx, centredBaseline(cy, size), label,
                     {size, true, Anchor::Middle, kSectionEnd});
            }
        }
        out << "</g>\n";
    }
    out << "</g>\n";
}

// First settles the heights of the sheet's parts, then the two scales, then draws from back to
// front: grid, area bars, settlement curve, points, notes and title block. Later elements cover
// earlier ones, so the order of the blocks decides what stays readable.
std::string renderSectionSvg(const Problem& problem, const SectionProfile& s,
                             const DrawingInfo& info, bool standalone) {
    const Units u = unitsOfCode(problem.control.unitSystem);
    const SheetLayout sheet = sheetLayout(info.sheet);
    const Lettering& letters = sheet.letters;
    const double t = letters.text;
    const std::string length(u.length), settlement(u.settlement);
    const std::string& name = s.line.name;
    const std::string ends = name + " - " + primed(name);
    std::ostringstream out;
    writeExtraSheetStart(
        out, sheet, "section-sheet",
        "Section " + ends + atTimeText(info) + ": " + trimmed(problem.control.titleLines[0].view()),
        "SECTION " + ends + " - TOTAL SETTLEMENT" + atTimeText(info) + " IN " +
            std::string(u.settlementWord) + " (" + settlement + ")",
        false, standalone);

    // The sheet's parts, down from the heading: the names of the line's
    // ends, the rows of the areas' bars, the graph (its values left of it and
    // below it), the notes above the title block.
    const double endsBaseline = sheet.planHeadingBaseline + 2.2 * letters.heading;
    const double barRow = 1.8 * t;
    const double barsBottom = endsBaseline + 0.6 * t + kBarRows * barRow;
    // Leaves five lines for the notes, of which there are four, or five when there are totals to
    // find a largest in. A further note would run into the title block.
    const double notesTop = sheet.titleBlockTop - 5.0 * sheet.lead - 0.4 * t;
    const double graphLeft = sheet.frameLeft + 9.0 * t, graphRight = sheet.frameRight - 4.0 * t;
    // The gap above the notes holds the tick marks, the distance values and the axis heading,
    // whose baseline lies kTick + 2.6 t below the graph.
    const double graphTop = barsBottom + 0.8 * t, graphBottom = notesTop - 4.4 * t;

    // Along the line at a round scale; the settlement downwards at a round
    // number of millimetres on the sheet to its unit.
    const double ratio = planScale(s.length * u.millimetresPerLength, 0.0, graphRight - graphLeft,
                                   graphBottom - graphTop);
    // Millimetres on the sheet to one length unit: at a ratio of 500 a metre takes 1000 / 500 = 2
    // mm.
    const double perLength = u.millimetresPerLength / ratio;
    // Starting both at zero keeps the zero line in the range. The points are included as well,
    // since their totals may lie outside those of the curve.
    double low = 0.0, high = 0.0;
    for (float v : s.totals) low = std::min(low, double(v)), high = std::max(high, double(v));
    for (const PointNearSection& p : s.points)
        low = std::min(low, double(p.total)), high = std::max(high, double(p.total));
    const RoundLevels values = roundLevels(low, high, 8);
    const double top = values.levels.front(), bottom = values.levels.back();
    // Rounding down keeps the graph within its room: 120 mm for a range of 50 gives 2.4, rounded
    // to 2, and the graph becomes 100 mm high. The box below is therefore taken from gx and gy,
    // not from the room set aside.
    const double perSettlement = roundDown((graphBottom - graphTop) / (bottom - top));
    auto gx = [&](double along) { return graphLeft + along * perLength; };
    // Larger settlements get a larger y, which on an SVG sheet is further down.
    auto gy = [&](double total) { return graphTop + (total - top) * perSettlement; };
    const Box graph{graphLeft, graphTop, gx(s.length), gy(bottom)};

    // Grid lines and ticks: settlement on the left, distance below.
    out << "<g class=\"section-axes\" fill=\"" << kInk << "\">\n";
    // The length itself, with two decimals, stands in for the widest value, as the real number of
    // decimals is known only once the step is chosen.
    const int widest = static_cast<int>(formatNumber(s.length, 2).size());
    const RoundLevels distances = axisTicks(0.0, s.length, graph.right - graph.left, widest, t);
    const double eps = 1e-9 * s.length;
    for (double d : distances.levels) {
        // Round levels may reach past the line's ends, where the graph has no room. The allowance
        // keeps a level that falls on an end but for rounding.
        if (d < -eps || d > s.length + eps) continue;
        line(out, gx(d), graph.top, gx(d), graph.bottom, kGridInk, 0.15);
        line(out, gx(d), graph.bottom, gx(d), graph.bottom + kTick, kInk, 0.25);
        text(out, gx(d), graph.bottom + kTick + 1.1 * t, formatNumber(d, distances.decimals),
             {t, false, Anchor::Middle});
    }
    for (double v : values.levels) {
        // The zero line is drawn in the stronger ink, to set settlement apart from movement the
        // other way.
        line(out, graph.left, gy(v), graph.right, gy(v), v == 0.0 ? kInk : kGridInk,
             v == 0.0 ? 0.25 : 0.15);
        line(out, graph.left - kTick, gy(v), graph.left, gy(v), kInk, 0.25);
        text(out, graph.left - kTick - 0.4 * t, centredBaseline(gy(v), t),
             formatNumber(v, values.decimals), {t, false, Anchor::End});
    }
    rect(out, graph, "none", kInk, 0.35);
    text(out, (graph.left + graph.right) / 2.0, graph.bottom + kTick + 2.6 * t,
         "DISTANCE ALONG " + ends + " (" + length + ")", {t, true, Anchor::Middle});
    const double nameX = sheet.frameLeft + 1.6 * t, nameY = (graph.top + graph.bottom) / 2.0;
    // Turned about the text's own anchor, so nameX and nameY still say where its middle lies.
    out << "<g transform=\"rotate(-90 " << mm(nameX) << ' ' << mm(nameY) << ")\">\n";
    text(out, nameX, nameY, "SETTLEMENT" + atTimeText(info) + " (" + settlement + ")",
         {t, true, Anchor::Middle});
    out << "</g>\n</g>\n";

    // The loaded areas the line crosses, as bars above the graph, each with
    // its ID, in rows so that no two overlap; their ends dashed down the
    // graph.
    out << "<g class=\"section-areas\" fill=\"" << kAreaInk << "\">\n";
    // A value far to the left of the sheet, so that an empty row accepts whatever comes first.
    std::vector<double> rowEnds(kBarRows, -1e300);
    for (const AreaCrossing& c : s.crossings) {
        const std::string id = areaLabel(problem, c.area);
        const double left = gx(c.from), right = gx(c.to);
        const double labelWidth = textWidth(id, letters.small);
        // A bar takes up the wider of itself and its ID, so an ID longer than its bar still keeps
        // its neighbours away.
        const double start = std::min(left, (left + right - labelWidth) / 2.0);
        const double end = std::max(right, (left + right + labelWidth) / 2.0);
        // Looks for the first row whose last bar ends at least one text size before this one: at t
        // = 2.5, a bar starting at 81 cannot follow one ending at 80 and moves up a row. The
        // search stops at the last row, which takes what fits in no other.
        int row = 0;
        while (row + 1 < kBarRows && rowEnds[static_cast<std::size_t>(row)] + t > start) ++row;
        rowEnds[static_cast<std::size_t>(row)] = end;
        const double y = barsBottom - row * barRow;
        // The attributes give distances along the line in the deck's unit, not positions on the
        // sheet.
        out << "<g class=\"section-area\" data-area=\"" << xmlText(id) << "\" data-from=\""
            << exact(c.from) << "\" data-to=\"" << exact(c.to) << "\">\n";
        // At least 0.2 mm wide, so that a very short crossing still shows.
        rect(out, {left, y - 0.3 * t, std::max(right, left + 0.2), y}, kAreaInk, kAreaInk, 0.1);
        text(out, (left + right) / 2.0, y - 0.5 * t, id, {letters.small, false, Anchor::Middle});
        for (double x : {left, right})
            line(out, x, y, x, graph.bottom, kAreaInk, 0.2, "stroke-dasharray=\"1 1\"");
        out << "</g>\n";
    }
    out << "</g>\n";

    // The section's ends, named as on the plan.
    text(out, graph.left, endsBaseline, name,
         {letters.heading, true, Anchor::Middle, "class=\"section-end\""});
    text(out, graph.right, endsBaseline, primed(name),
         {letters.heading, true, Anchor::Middle, "class=\"section-end\""});

    // The settlement along the line.
    out << "<polyline class=\"section-settlement\" fill=\"none\" stroke=\"" << kSectionInk
        << "\" stroke-width=\"0.5\" stroke-linejoin=\"round\" points=\"";
    // Needs a distance for every total, so `totals` may not be longer than `along`.
    for (std::size_t k = 0; k < s.totals.size(); ++k)
        out << (k ? " " : "") << mm(gx(s.along[k])) << ',' << mm(gy(s.totals[k]));
    out << "\"/>\n";

    // The deck's points near the line, at their own totals.
    out << "<g class=\"section-points\">\n";
    for (const PointNearSection& p : s.points) {
        const SettlementPoint& sp = problem.points[p.point];
        // A circle may stand off the curve: the point can lie up to the reach away from the line,
        // and its total comes from the deck's results, while the curve is computed from layer 1
        // throughout.
        const double x = gx(p.along), y = gy(p.total);
        out << "<g class=\"section-point\" data-number=\"" << sp.number << "\" data-along=\""
            << exact(p.along) << "\" data-total=\"" << exact(p.total) << "\">\n";
        out << "<circle cx=\"" << mm(x) << "\" cy=\"" << mm(y)
            << "\" r=\"0.9\" fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"0.3\"/>\n";
        text(out, x + 1.4, y - 1.4, std::to_string(sp.number) + ": " + planSettlement(p.total, u),
             {letters.label, false, Anchor::Start, kHalo});
        out << "</g>\n";
    }
    out << "</g>\n";

    // The notes: what the section is and how it is drawn.
    const auto largest = std::max_element(s.totals.begin(), s.totals.end());
    std::vector<std::string> notes = {
        "SECTION " + ends + " FROM X = " + formatNumber(s.line.x1, 2) +
            ", Y = " + formatNumber(s.line.y1, 2) + " TO X = " + formatNumber(s.line.x2, 2) +
            ", Y = " + formatNumber(s.line.y2, 2) + " " + length + ", " +
            formatNumber(s.length, 2) + " " + length + " LONG",
        "HORIZONTAL " + scaleText(ratio) + "; VERTICAL " + shortNumber(perSettlement) +
            " MM ON THE SHEET TO 1 " + settlement + " OF SETTLEMENT",
        "SETTLEMENT COMPUTED AT " + std::to_string(s.totals.size()) +
            " PLACES ALONG THE LINE, AS AT A SETTLEMENT POINT FROM LAYER 1",
        "SETTLEMENT POINTS WITHIN " + formatNumber(s.reach, 2) + " " + length +
            " OF THE LINE AT THEIR TOTALS (NUMBER: TOTAL " + settlement + ")"};
    // Without totals there is no largest to report. Among equal values max_element gives the
    // first, so the distance named is the one nearest the first end.
    if (largest != s.totals.end())
        notes.push_back(
            "LARGEST SETTLEMENT ON THE SECTION " + planSettlement(*largest, u) + " " + settlement +
            " AT " +
            formatNumber(s.along[static_cast<std::size_t>(largest - s.totals.begin())], 2) + " " +
            length + " FROM " + name);
    out << "<g class=\"section-notes\" fill=\"" << kInk << "\">\n";
    for (std::size_t k = 0; k < notes.size(); ++k)
        text(out, sheet.frameLeft + 4.0, notesTop + double(k) * sheet.lead + kAscent * t, notes[k],
             {t}, sheet.frameRight - sheet.frameLeft - 8.0);
    out << "</g>\n";

    writeTitleBlock(out, problem, u, info,
                    {"SECTION " + ends + " - TOTAL SETTLEMENT" + atTimeText(info) + " IN " +
                         std::string(u.settlementWord),
                     "H " + scaleText(ratio) + ", V " + shortNumber(perSettlement) + " MM TO 1 " +
                         settlement + " ON " + std::string(sheet.name) + " LANDSCAPE",
                     "SECTION", ends + ", " + std::to_string(s.totals.size()) + " PLACES",
                     "POINTS SHOWN WITHIN", formatNumber(s.reach, 2) + " " + length},
                    sheet);
    out << "</svg>\n";
    return out.str();
}

}  // namespace settle::map
