// The chart of settlement with time: the total settlement of every point
// against time, settlement downward, in two panels, time on a logarithmic
// scale above and on a linear one below; a dashed line at each point's final
// primary settlement, a mark at the end of each loading stage, a legend
// naming the points. An A4 landscape sheet in millimetres.
#pragma once

#include <string>
#include <string_view>

#include "model/Consolidation.h"
#include "model/ConsolidationResults.h"
#include "model/Results.h"

namespace settle::timecourse {

// The stroke colour of point `point` (0-based) and its dash pattern (empty
// for a solid line): ten colours, then the same with dashes.
std::string_view pointColour(int point);
std::string_view pointDashes(int point);

// The chart as SVG: a file of its own (`standalone`) or an element to place
// in a page. Each curve runs through `curve` where given (the results at the
// times of curveData, which include the wanted ones), else straight from one
// wanted time to the next; the marks are at the wanted times of `results`.
std::string renderCourseSvg(const Run& run, const ConsolidationData& data,
                            const ConsolidationResults& results, std::string_view version,
                            bool standalone = true, const ConsolidationResults* curve = nullptr);

}  // namespace settle::timecourse
