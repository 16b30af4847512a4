/*
 * Builds a complete HTML document as one string in a single pass: head and style, title lines,
 * chart, then a section per settlement point. The figures come from the results, indexed by time
 * and point, and go through the text functions of CourseText; the one sum made on the way is a
 * point's secondary settlement. The table, the isochrones and their legend walk the same list of
 * times, so a reader can match them. Title text from the deck is escaped before it enters the
 * markup.
 */
#include "time/CoursePage.h"

#include <sstream>

#include "model/Units.h"
#include "report/MarkupText.h"
#include "time/CourseCurves.h"
#include "time/CourseText.h"
#include "time/Isochrones.h"

namespace settle::timecourse {

namespace {

// The selectors must match the class names written below: a class renamed in one place alone loses
// its rule without any error. Each point's section starts a new sheet in print, and the flex row
// lets the isochrones wrap below the table where the page is too narrow for both.
constexpr const char* kStyle =
    "body { font-family: Arial, 'Liberation Sans', Helvetica, sans-serif; margin: 12mm;"
    " color: #1a1a1a; }\n"
    "h1 { font-size: 16pt; margin: 0 0 2mm 0; }\n"
    "h2 { font-size: 13pt; margin: 8mm 0 2mm 0; }\n"
    "p.meta { font-size: 9pt; color: #555555; margin: 0 0 4mm 0; }\n"
    "section.point { page-break-before: always; break-before: page; }\n"
    "div.point-row { display: flex; flex-wrap: wrap; gap: 6mm; align-items: flex-start; }\n"
    "table.course { border-collapse: collapse; font-size: 8.5pt; }\n"
    "table.course th, table.course td { border: 0.2mm solid #999999; padding: 0.6mm 1.6mm;"
    " text-align: right; }\n"
    "table.course th { background: #eeeeee; }\n"
    "ul.isochrone-times { list-style: none; padding: 0; margin: 1mm 0; font-size: 8pt;"
    " display: flex; flex-wrap: wrap; gap: 1mm 4mm; max-width: 160mm; }\n"
    "ul.isochrone-times span { display: inline-block; width: 6mm; height: 0.8mm;"
    " vertical-align: middle; margin-right: 1mm; }\n"
    "svg { display: block; }\n"
    "svg.settlement-time { width: 100%; height: auto; max-width: 297mm; }\n";

}  // namespace

std::string renderCoursePage(const Run& run, const ConsolidationData& data,
                             const ConsolidationResults& r, std::string_view version,
                             const ConsolidationResults* curve) {
    const Problem& problem = run.problem;
    const Units u = unitsOfCode(problem.control.unitSystem);
    const std::string timeUnit = timeUnitName(data.timeUnit);
    const std::string s(u.settlement);
    const std::string title = trimmed(problem.control.titleLines[0].view());
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << xmlText("Settlement with time: " + title) << "</title>\n<style>\n"
        << kStyle << "</style>\n</head>\n<body>\n";
    out << "<h1>" << xmlText(title) << "</h1>\n";
    out << "<p class=\"meta\">" << xmlText(trimmed(problem.control.titleLines[1].view()))
        << "<br>settlement-time " << xmlText(version)
        << ": settlement with time at every settlement point, times in " << timeUnit
        << ", settlements in " << xmlText(s) << "</p>\n";
    // The false asks for an element to place in this page instead of a file of its own. A null
    // curve is passed on as it is; the tables below read r in either case.
    out << renderCourseSvg(run, data, r, version, false, curve);
    for (int p = 0; p < r.pointCount; ++p) {
        const SettlementPoint& sp = problem.points[p];
        out << "<section class=\"point\" id=\"point-" << sp.number << "\" data-point=\""
            << sp.number << "\">\n";
        out << "<h2>Settlement point " << sp.number << ": final primary settlement "
            << settlementText(r.finalPrimary[p]) << ' ' << xmlText(s) << "</h2>\n";
        // A negative time marks a share that is not reached, so it is tested before any
        // formatting; zero counts as reached. For 12.5 and "50 %" the text is "50 % at 12.5" and
        // the time unit.
        const auto reached = [&](double time, const char* share) {
            return time < 0.0 ? std::string(share) + " not reached by the last time"
                              : std::string(share) + " at " + timeText(time) + " " + timeUnit;
        };
        out << "<p class=\"meta reached\">" << reached(r.time50[p], "50 %") << "; "
            << reached(r.time90[p], "90 %")
            << " (of the final primary settlement, under the loads that stay)</p>\n";
        out << "<div class=\"point-row\">\n";
        out << "<table class=\"course\">\n<tr><th>TIME<br>" << timeUnit << "</th><th>PRIMARY<br>"
            << xmlText(s) << "</th><th>SECONDARY<br>" << xmlText(s) << "</th><th>TOTAL<br>"
            << xmlText(s)
            << "</th><th>DEGREE<br>BY SETTLEMENT</th><th>DEGREE<br>BY PORE PRESSURE</th></tr>\n";
        for (int t = 0; t < r.timeCount; ++t) {
            // The position in the [time][point] lists, good for the total primary, the total and
            // both degrees. Secondary settlement is stored by layer, so its cell takes t and p and
            // sums the layers instead.
            const int k = r.at(t, p);
            out << "<tr class=\"time\"><td class=\"time\">" << timeText(r.times[t])
                << "</td><td class=\"primary\">" << settlementText(r.totalPrimary[k])
                << "</td><td class=\"secondary\">" << settlementText(pointSecondary(run, r, t, p))
                << "</td><td class=\"total\">" << settlementText(r.total[k])
                << "</td><td class=\"degree\">" << degreeText(r.degreeBySettlement[k])
                << "</td><td class=\"degree-by-pore-pressure\">"
                << degreeText(r.degreeByPorePressure[k]) << "</td></tr>\n";
        }
        out << "</table>\n<div>\n" << renderIsochroneSvg(run, data, r, p);
        out << "<ul class=\"isochrone-times\">\n";
        // The legend calls isochroneColour with the same index and count as the drawing does; a
        // different count here would give colours that no longer match the curves.
        for (int t = 0; t < r.timeCount; ++t)
            out << "<li><span style=\"background: " << isochroneColour(t, r.timeCount)
                << "\"></span>" << timeText(r.times[t]) << ' ' << timeUnit << "</li>\n";
        out << "</ul>\n</div>\n</div>\n</section>\n";
    }
    out << "</body>\n</html>\n";
    return out.str();
}

}  // namespace settle::timecourse
