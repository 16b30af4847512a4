/*
 * Describes the loaded and spread areas in words, for the page's table and for hovering an
 * outline. describeArea does the formatting, with areaLabel supplying the name, and both
 * areaHoverText and loadScheduleTable build on its strings, so the two show the same figures. Area
 * numbers index problem.areas directly and are not range-checked here. The strings stay plain text
 * until loadScheduleTable escapes them for the page.
 */
#include "map/LoadSchedule.h"

#include <cctype>
#include <sstream>

#include "map/SheetText.h"
#include "model/Units.h"
#include "model/ValueText.h"
#include "report/UnitHeadings.h"

namespace settle::map {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char outside ASCII can have.
std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// A spread area is numbered by counting the spread shapes up to and including `a`: with two loaded
// areas before them, areas 2 and 3 become SPREAD 1 and SPREAD 2.
std::string areaLabel(const Problem& problem, int a) {
    int spread = 0;
    for (int k = 0; k <= a; ++k)
        if (problem.areas[k].shape == Spread) ++spread;
    return problem.areas[a].shape == Spread ? "SPREAD " + std::to_string(spread)
                                            : trimmed(problem.areas[a].id.view());
}

AreaDescription describeArea(const Problem& problem, int a) {
    const LoadedArea& area = problem.areas[a];
    const Units u = unitsOfCode(problem.control.unitSystem);
    const std::string length(u.length);
    AreaDescription d;
    d.id = areaLabel(problem, a);
    // Spread areas return early because their loading is a total in the force unit, while the
    // other shapes carry a pressure.
    if (area.shape == Spread) {
        const std::string force(trimmed(unitHeadingsOfCode(problem.control.unitSystem).forceUnit));
        d.shape = "SPREAD";
        d.size = trimmed(deckValueText(area.xLength)) + " x " +
                 trimmed(deckValueText(area.yLength)) + " " + length;
        d.loading = trimmed(deckValueText(area.loading)) + " " + force;
        d.level = trimmed(deckValueText(area.elevation)) + " " + length;
        return d;
    }
    d.shape = area.shape == Circle ? "CIRCLE" : "RECTANGLE";
    // A circle keeps its diameter in xLength, so yLength is not read for it.
    d.size = area.shape == Circle
                 ? field(area.xLength, 7, 2) + " " + length
                 : field(area.xLength, 7, 2) + " x " + field(area.yLength, 8, 2) + " " + length;
    d.loading = field(area.loading, 7, 3) + " " + std::string(u.pressure);
    d.level = field(area.elevation, 8, 2) + " " + length;
    return d;
}

// The words "diameter" and "total load" are added here because the description's size and loading
// strings do not say which kind of figure they hold.
std::string areaHoverText(const Problem& problem, int a) {
    const AreaDescription d = describeArea(problem, a);
    const bool spread = problem.areas[a].shape == Spread;
    return d.id + ": " + lowered(d.shape) +
           (problem.areas[a].shape == Circle ? ", diameter " : ", ") + d.size +
           (spread ? ", total load " : ", loading ") + d.loading + ", level " + d.level;
}

std::string loadScheduleTable(const Problem& problem) {
    const int areas = problem.totalAreaCount();
    // Returning before the section opens keeps the page from showing a heading over an empty
    // table.
    if (areas <= 0) return {};
    std::ostringstream out;
    out << "<section class=\"loads\">\n<h2>Loads</h2>\n<table class=\"layers load-schedule\">\n"
           "<thead><tr><th>ID</th><th>SHAPE</th><th>SIZE<br>XLEN x YLEN or DIAMETER</th>"
           "<th>LOADING<br>spread areas: total load</th><th>LEVEL</th></tr></thead>\n";
    for (int a = 0; a < areas; ++a) {
        const AreaDescription d = describeArea(problem, a);
        // The shape goes out unescaped because describeArea sets it to one of three fixed words;
        // the ID comes from the deck and may hold characters such as & or <.
        out << "<tr class=\"load\"><td class=\"load-id\">" << xmlText(d.id)
            << "</td><td class=\"load-shape\">" << d.shape << "</td><td class=\"load-size\">"
            << xmlText(d.size) << "</td><td class=\"load-loading\">" << xmlText(d.loading)
            << "</td><td class=\"load-level\">" << xmlText(d.level) << "</td></tr>\n";
    }
    out << "</table>\n</section>\n";
    return out.str();
}

}  // namespace settle::map
