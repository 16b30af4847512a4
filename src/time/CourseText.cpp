/*
 * Turns results into the text that the outputs print, and checks the results for values that are
 * not finite. The formatting functions fix the digits in one place, so the same value reads the
 * same in the table, the page and the chart labels. The check scans the flat result lists one
 * after another and, at the first bad value, works its position back into point, layer and time
 * for the message.
 */
#include "time/CourseText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "record/Failure.h"
#include "report/MarkupText.h"
#include "settlement/Settlement.h"

namespace settle::timecourse {

std::string settlementText(double settlement) {
    return formatNumber(settlement, kSettlementDecimals);
}

std::string degreeText(double degree) {
    return formatNumber(degree, kDegreeDecimals);
}

std::string pressureText(double pressure) {
    return formatNumber(pressure, kPressureDecimals);
}

// The g format switches to an exponent once the number needs more than nine digits before the
// point: 123456789 prints in full, 1e9 as "1e+09". The buffer is far longer than the longest such
// text.
std::string timeText(double time) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", kTimeDigits, time);
    return text;
}

std::string reachedTimeText(double time) {
    return time < 0.0 ? std::string() : timeText(time);
}

// Starts at the point's own first layer, so layers above it add nothing. The sum stays in float
// and in layer order, since a wider type or another order could change the last printed digit.
float pointSecondary(const Run& run, const ConsolidationResults& results, int time, int point) {
    float sum = 0.0f;
    for (int l = firstLayerIndex(run.problem.points[point]); l < results.layerCount; ++l)
        sum += results.secondary[results.at(time, point, l)];
    return sum;
}

namespace {

// The first value of a list that is not finite, by its position; -1 when
// every one is.
template <typename T>
int firstNonFinite(const std::vector<T>& values) {
    // Catches NaN as well as both infinities; an empty list gives -1 and so passes.
    for (std::size_t k = 0; k < values.size(); ++k)
        if (!std::isfinite(values[k])) return static_cast<int>(k);
    return -1;
}

// Point, layer and time are 0-based indices, shown as the deck's numbers and the time's value. A
// layer or time of -1 is left out of the message; the point must be a real index.
[[noreturn]] void failAt(const Run& run, const ConsolidationResults& results, std::string_view what,
                         int point, int layer, int time) {
    std::string place = "settlement point " + std::to_string(run.problem.points[point].number);
    if (layer >= 0) place += ", layer " + std::to_string(run.problem.layers[layer].number);
    if (time >= 0) place += ", time " + timeText(results.times[time]);
    throw Failure(FailureKind::Computation, place + ": " + std::string(what) + " not finite");
}

}  // namespace

void refuseNonFinite(const Run& run, const ConsolidationResults& results) {
    // At least 1, so that the divisors below cannot be zero.
    const int layers = std::max(results.layerCount, 1);
    const int points = std::max(results.pointCount, 1);
    // [time][point][layer]
    auto layerValue = [&](std::string_view what, int k) {
        // Undoes the layout with the layer running fastest. With 3 layers and 2 points, k = 10
        // gives point 10 / 3 % 2 = 1, layer 10 % 3 = 1 and time 10 / 3 / 2 = 1.
        if (k >= 0)
            failAt(run, results, what, k / layers % points, k % layers, k / layers / points);
    };
    layerValue("primary settlement", firstNonFinite(results.primary));
    layerValue("secondary settlement", firstNonFinite(results.secondary));
    layerValue("degree of consolidation", firstNonFinite(results.layerDegree));
    layerValue("excess pore pressure", firstNonFinite(results.layerExcess));
    // [time][point]
    auto pointValue = [&](std::string_view what, int k) {
        if (k >= 0) failAt(run, results, what, k % points, -1, k / points);
    };
    pointValue("primary settlement", firstNonFinite(results.totalPrimary));
    pointValue("total settlement", firstNonFinite(results.total));
    pointValue("degree of consolidation", firstNonFinite(results.degreeBySettlement));
    pointValue("degree of consolidation by pore pressure",
               firstNonFinite(results.degreeByPorePressure));
    // [point], [point][layer]
    auto finalValue = [&](std::string_view what, int k, bool perLayer) {
        if (k >= 0)
            failAt(run, results, what, perLayer ? k / layers : k, perLayer ? k % layers : -1, -1);
    };
    finalValue("final primary settlement", firstNonFinite(results.finalPrimary), false);
    // The negative time of a share not reached is finite, so it passes here.
    finalValue("time to 50 % consolidation", firstNonFinite(results.time50), false);
    finalValue("time to 90 % consolidation", firstNonFinite(results.time90), false);
    finalValue("final primary settlement", firstNonFinite(results.finalLayerPrimary), true);
    // [time][point][node]
    const int nodes = std::max(static_cast<int>(results.nodeDepth.size()), 1);
    if (const int k = firstNonFinite(results.nodeExcess); k >= 0)
        failAt(run, results, "excess pore pressure", k / nodes % points, -1, k / nodes / points);
    // These lists belong to no single point, so the message names none.
    if (firstNonFinite(results.nodeDepth) >= 0 || firstNonFinite(results.times) >= 0 ||
        firstNonFinite(results.stageEnds) >= 0)
        throw Failure(FailureKind::Computation, "settlement with time: a time or depth not finite");
}

}  // namespace settle::timecourse
