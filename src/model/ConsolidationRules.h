// Every rule a consolidation file's values must keep, once: per record, in the
// order the consolidation reader reads the records. As the deck's rules
// (model/Rules.h), a rule returns what was broken, located at the record's
// line of the file (0 for data built in code), or nothing.
#pragma once

#include <string>
#include <string_view>

#include "model/Consolidation.h"
#include "model/Problem.h"
#include "model/Rules.h"

namespace settle {

// How diagnostics name the records of the file: "units", "time unit",
// "times", "bottom drainage", and, from 0-based positions, "layer 3",
// "drain set 2", "load 1".
inline constexpr std::string_view kUnitsRecord = "units";
inline constexpr std::string_view kTimeUnitRecord = "time unit";
inline constexpr std::string_view kTimesRecord = "times";
inline constexpr std::string_view kBottomRecord = "bottom drainage";
std::string drainageLayerName(int layer);
std::string drainSetName(int set);
std::string loadStageName(int stage);

// The units record: code 1 (U.S.) or 2 (S.I.), in the deck's unit system
// (deck code 2 is S.I., every other code U.S.).
RuleCheck checkConsolidationUnits(const Problem& problem, const ConsolidationData& data, int line);

// The time unit, days or years (a record read always holds one of them).
RuleCheck checkTimeUnit(const ConsolidationData& data, int line);

// The number of wanted times, once `count` times are to be held: 1 to
// kMaxTimes.
RuleCheck checkTimeCount(int count, int line);

// Wanted time `time` (0-based), once held: finite, after time 0 and after the
// time before it.
RuleCheck checkTime(const ConsolidationData& data, int time, int line);

// A layer record numbered `number` where layer `next` (1-based) is due: the
// deck has that layer, and the record is that layer's.
RuleCheck checkLayerRecord(const Problem& problem, int number, int next, int line);

// Layer `layer` (0-based), once held: a consolidating layer has a c_v above
// 0, a C_alpha_eps of 0 or more and below 100 %, and a start of secondary
// compression at time 0 (at 95 % consolidation) or later.
RuleCheck checkLayerDrainage(const ConsolidationData& data, int layer);

// Where the layers end (at `line`: the record after them, or the end of the
// file): one drainage record for every soil layer of the deck.
RuleCheck checkLayersComplete(const Problem& problem, int layersGiven, int line);

// The number of drain sets, once `count` sets are to be held: at most
// kMaxDrainSets.
RuleCheck checkDrainSetCount(int count, int line);

// Drain set `set` (0-based), once held: a plan rectangle with its corners in
// order, a depth, spacing, drain diameter and c_h above 0, a smear zone at
// least as wide as the drain and narrower than the drain's influence
// diameter, a permeability ratio of 1 or more, and, when the well resistance
// is given, a discharge capacity and a permeability above 0.
RuleCheck checkDrainSet(const ConsolidationData& data, int set, bool wellResistanceGiven);

// The number of load stages, once `count` stages are to be held: at most one
// per loaded or spread area of the deck.
RuleCheck checkStageCount(const Problem& problem, int count, int line);

// The area a load stage names by its ID: the 0-based position of the one
// loaded area whose ID it is (trailing blanks aside), or -1 when no area, or
// more than one, has that ID.
int areaWithId(const Problem& problem, std::string_view id);
// Load stage `stage` names its area by an ID: exactly one area has it.
RuleCheck checkLoadAreaId(const Problem& problem, std::string_view id, int stage, int line);

// Load stage `stage` (0-based), once held: an area of the deck not given a
// stage before, a start and a duration of 0 or more, and for a removal a
// start no earlier than the end of the loading and a duration of 0 or more.
RuleCheck checkLoadStage(const Problem& problem, const ConsolidationData& data, int stage);

// Every rule, in the reader's order, for data held whole (built in code):
// the units and time unit, the times, a drainage record per soil layer and
// each layer's values, the drain sets (with the well resistance taken as
// given when q_w or k_h is not 0), the load stages. The first broken rule,
// or nothing.
RuleCheck checkConsolidationRules(const Problem& problem, const ConsolidationData& data);

}  // namespace settle
