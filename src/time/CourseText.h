// The values of settlement with time as every output of settlement-time
// prints them: settlements to 0.001 of their unit, degrees of consolidation
// to 0.0001, pressures to 0.001, times to nine significant digits; and the
// check, before anything is written, that every value is finite.
#pragma once

#include <string>

#include "model/Consolidation.h"
#include "model/ConsolidationResults.h"
#include "model/Results.h"

namespace settle::timecourse {

inline constexpr int kSettlementDecimals = 3;
inline constexpr int kDegreeDecimals = 4;
inline constexpr int kPressureDecimals = 3;
inline constexpr int kTimeDigits = 9;

std::string settlementText(double settlement);
std::string degreeText(double degree);
std::string pressureText(double pressure);
// A time in nine significant digits, trailing zeros dropped: "0.5",
// "365.25", "1234.56789".
std::string timeText(double time);
// A time to 50 % or 90 % of the final primary settlement; empty when it is
// not reached (a negative time in the results).
std::string reachedTimeText(double time);

// The secondary compression of a point at a time: the single-precision
// running sum over its layers, as the primary total is summed.
float pointSecondary(const Run& run, const ConsolidationResults& results, int time, int point);

// Throws Failure (Computation), naming the point, the layer and the time,
// when a value an output prints is not finite.
void refuseNonFinite(const Run& run, const ConsolidationResults& results);

}  // namespace settle::timecourse
