// Warnings about values that are legal but usually wrong: settlement points
// that begin below the last layer, pressures beyond a compressibility curve,
// coordinates too large for single precision and values that print as
// asterisks. Each is one console line beginning "warning: ", repeated on the
// report's notes page; none changes the exit status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Problem.h"
#include "model/Results.h"
#include "record/RecordWriter.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"

namespace settle {

// From this magnitude of a coordinate on, neighbouring single-precision
// numbers lie about 0.001 apart or more: no finer than the resolution to
// which the plan distances are truncated.
inline constexpr float kCoarseCoordinate = 8192.0f;

// The warnings of a computed problem, each without its mark, in this order:
// one per settlement point whose first layer is beyond the last layer; one
// per compressibility curve and direction reached by a pressure above its
// last point or below its first; one per spread area whose truncated
// influence values drop much of its stress; one for all coordinates of
// kCoarseCoordinate or more; one per report record (or results data file
// record) with values that print as asterisks.
std::vector<std::string> runWarnings(const Problem& problem, const LayerProfile& profile,
                                     const SettlementResults& results);

// Writes them on the console, one line each, after the mark.
void writeRunWarnings(RecordWriter& console, const Problem& problem, const LayerProfile& profile,
                      const SettlementResults& results);

// Every warning of a computed run, in the order of the console's lines: the
// deck's (deckWarnings), then the computed problem's. The warnings about how
// a line of the deck was read (a decimal comma, a null value) are not among
// them: they come from the deck's text, which the problem does not keep.
std::vector<std::string> warningsOfRun(const Run& run);

}  // namespace settle
