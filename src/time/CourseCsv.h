// Settlement with time as one CSV table (RFC 4180: a header row naming each
// column with its unit, commas, CR LF record ends): for every point, at every
// wanted time, a row per layer from the point's first layer down and a row
// for the whole point, its layer column ALL.
#pragma once

#include <cstdint>
#include <string>

#include "model/Consolidation.h"
#include "model/ConsolidationResults.h"
#include "model/Results.h"

namespace settle::timecourse {

// The word in the layer column of a point's row.
inline constexpr const char* kWholePoint = "ALL";

// point, layer, time, primary, secondary, total, degree, degree by pore
// pressure, excess pore pressure, final primary, time to 50 %, time to 90 %;
// in the deck's units (code as the deck gives it) and the file's time unit.
std::string courseCsvHeader(std::int32_t unitSystem, TimeUnit timeUnit);

// A layer's row: its primary and secondary compression and their sum, its
// degree of consolidation, the average excess pore pressure over it and its
// final primary compression; the point's row: the point's primary and
// secondary settlement and its total, its degrees of consolidation by
// settlement and by pore pressure, its final primary settlement and the
// times to 50 % and 90 % of it. A field a row does not have is empty, and so
// is a time not reached.
std::string courseCsv(const Run& run, const ConsolidationData& data,
                      const ConsolidationResults& results);

}  // namespace settle::timecourse
