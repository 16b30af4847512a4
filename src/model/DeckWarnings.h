// Deck values that are legal but usually a slip, once: per record, in the
// order the deck reader reads the records. Each gives the text of a warning
// ("soil layer 2 (line 6): ..."), or nothing; none changes what is computed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/Problem.h"
#include "record/RecordReader.h"

namespace settle {

using DeckWarning = std::optional<std::string>;

// What begins every warning's line on the console (and on the report's page
// of notes): each warning's text is held without it.
inline constexpr std::string_view kWarningMark = "warning: ";

// A warning's text as its console line.
inline std::string warningLine(std::string_view text) {
    return std::string(kWarningMark) + std::string(text);
}

// Unit weights of soils lie within about 20 to 200 LB/FT**3, 3 to 30
// KN/M**3; far outside, a mass density (the number Table 2 prints in S.I.
// units) or a value of the other unit system was probably typed.
inline constexpr float kLowestUSUnitWeight = 20.0f;
inline constexpr float kHighestUSUnitWeight = 200.0f;
inline constexpr float kLowestSIUnitWeight = 3.0f;
inline constexpr float kHighestSIUnitWeight = 30.0f;

// Soil layer `layer` (0-based), once read: a unit weight outside the range of
// soils for the deck's unit system.
DeckWarning unitWeightWarning(const Problem& problem, int layer);

// Soil layer `layer`, settlement point `point`: the first record whose number
// is not its position in the deck, where a record was probably left out or
// repeated (records are taken in the order of the deck, whatever their
// numbers).
DeckWarning layerNumberWarning(const Problem& problem, int layer);
DeckWarning pointNumberWarning(const Problem& problem, int point);

// Once every compressibility is read: the first whose number is not its
// position, with the relation each layer is computed with, since layers refer
// to a compressibility by its position in the deck, not by its number.
DeckWarning compressibilityNumberWarning(const Problem& problem);

// Compressibility `compressibility` (0-based), once its curve is read: a
// strain that falls as the pressure rises (void ratios typed as strains?),
// which computes a heave under load.
DeckWarning fallingStrainWarning(const Problem& problem, int compressibility);

// How a free-format record at deck line `line` was read, when a slip shows:
// fields left at 0 by a null value or by a '/' (named by `fields`, one per
// item; a null name for an item that is not used), and a comma between
// digits that split a decimal into two values. These come from the deck's
// text, which a problem does not keep: only the reader gives them.
std::vector<std::string> readSlipWarnings(const FreeReadNotes& notes, std::string_view record,
                                          int line, std::span<const char* const> fields);

// Every warning above, in the order the reader writes them after the echo of
// the records: each layer's number and unit weight, each curve's strains, the
// compressibilities' numbers, each point's number.
std::vector<std::string> deckWarnings(const Problem& problem);

}  // namespace settle
