// Warnings on the console about values that are legal but usually wrong:
// settlement points that begin below the last layer, pressures beyond a
// compressibility curve, coordinates too large for single precision and
// values that print as asterisks. Each is one console line beginning
// "warning: "; none changes an output file or the exit status.
#pragma once

#include "model/Problem.h"
#include "record/RecordWriter.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"

namespace settle {

// From this magnitude of a coordinate on, neighbouring single-precision
// numbers lie about 0.001 apart or more: no finer than the resolution to
// which the plan distances are truncated.
inline constexpr float kCoarseCoordinate = 8192.0f;

// Writes the warnings of a computed problem, in this order: one line per
// settlement point whose first layer is beyond the last layer; one line per
// compressibility curve and direction reached by a pressure above its last
// point or below its first; one line per spread area whose truncated
// influence values drop much of its stress; one line for all coordinates of
// kCoarseCoordinate or more; one line per report record (or results data
// file record) with values that print as asterisks.
void writeRunWarnings(RecordWriter& console, const Problem& problem, const LayerProfile& profile,
                      const SettlementResults& results);

}  // namespace settle
