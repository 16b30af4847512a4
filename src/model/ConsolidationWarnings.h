// Consolidation-file values that are legal but usually a slip, once: per
// record, in the order the consolidation reader reads the records. Each gives
// the text of a warning ("layer 2 (line 7 of clay.con): ..."), or nothing;
// none changes what is computed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Consolidation.h"
#include "model/DeckWarnings.h"
#include "model/Problem.h"

namespace settle {

// Coefficients of consolidation of soils lie within about 0.0001 to 100
// FT**2/DAY (0.01 to 3000 M**2/YEAR): from fat clays to silts. Far outside,
// a value of the other unit system or of another time unit was probably
// typed.
inline constexpr double kLowestUSCoefficient = 0.0001;
inline constexpr double kHighestUSCoefficient = 100.0;
inline constexpr double kLowestSICoefficient = 0.01;
inline constexpr double kHighestSICoefficient = 3000.0;

// Layer `layer` (0-based), once read: a consolidating layer's c_v outside the
// range of soils in the file's unit system.
DeckWarning layerCoefficientWarning(const ConsolidationData& data, int layer,
                                    std::string_view fileName);

// Drain set `set` (0-based), once read: its c_h outside the range of soils; a
// plan rectangle that holds no settlement point (the set drains nothing); a
// depth below the bottom of the last layer (the drains act down to it).
DeckWarning drainCoefficientWarning(const ConsolidationData& data, int set,
                                    std::string_view fileName);
DeckWarning drainsWithoutPointWarning(const Problem& problem, const ConsolidationData& data,
                                      int set, std::string_view fileName);
DeckWarning drainsBelowLayersWarning(const Problem& problem, const ConsolidationData& data, int set,
                                     std::string_view fileName);

// Once the whole file is read: no layer consolidates (every settlement is
// reached at once), and the last wanted time comes before the last load
// stage has ended (loading or removal still under way).
DeckWarning nothingConsolidatesWarning(const ConsolidationData& data, std::string_view fileName);
DeckWarning lastTimeWarning(const ConsolidationData& data, std::string_view fileName);

// Every warning above, in the reader's order: each layer's c_v, each drain
// set's c_h, points and depth, then the two of the whole file.
std::vector<std::string> consolidationWarnings(const Problem& problem,
                                               const ConsolidationData& data,
                                               std::string_view fileName);

}  // namespace settle
