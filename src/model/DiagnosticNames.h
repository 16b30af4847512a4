// How a diagnostic names a record of the problem: its position and, for a
// record read from a deck, its deck line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/Problem.h"

namespace settle {

// "soil layer 3": a record of a numbered kind, as diagnostics name it.
std::string recordName(std::string_view what, int n);

// " (line N)" for a record read from deck line N, or nothing for a record
// that was not read from a deck: the tail of a diagnostic's name of a layer,
// compressibility, point or area.
std::string deckLineText(std::int32_t deckLine);

// "area 3 (T1  )", or "area 3" for an area without an ID (a spread area),
// followed by its deck line as deckLineText gives it: an area (0-based) as
// the computation diagnostics name it.
std::string diagnosticAreaName(const Problem& problem, int area);

}  // namespace settle
