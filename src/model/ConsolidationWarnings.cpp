/*
 * Tests the held consolidation data for values that pass the rules but look like slips, and words
 * a text for each finding. consolidationWarnings runs the tests layer by layer and drain set by
 * drain set, then once for the file as a whole. A test returns nothing when its value looks right,
 * and otherwise a text that starts with the record or the file name. Nothing is stored between
 * calls, so a reader can also call one test as soon as its record is held. Positions are 0-based
 * and index the data directly, so they must name a held record.
 */
#include "model/ConsolidationWarnings.h"

#include <algorithm>

#include "model/ConsolidationRules.h"
#include "model/DiagnosticNames.h"
#include "model/Units.h"
#include "model/ValueText.h"

namespace settle {

namespace {

// "layer 2 (line 7 of clay.con)", or "layer 2 (clay.con)" for data built in
// code.
std::string place(const std::string& record, int line, std::string_view fileName) {
    // A line of 0 or less marks data with no place in a file, so the parentheses then hold the
    // file name alone.
    std::string where = line > 0 ? "line " + std::to_string(line) + " of " : "";
    return record + " (" + where + std::string(fileName) + ")";
}

// "c_v 500 FT**2/DAY is outside the 0.0001 to 100 FT**2/DAY of soils", with a
// guess at the slip.
DeckWarning coefficientWarning(const std::string& where, std::string_view what, double value,
                               std::int32_t unitSystem) {
    // The unit system picks both the limits and the unit printed with them, so the number and its
    // range stay comparable.
    const bool si = unitSystemOf(unitSystem) == UnitSystem::SIAbsolute;
    const double low = si ? kLowestSICoefficient : kLowestUSCoefficient;
    const double high = si ? kHighestSICoefficient : kHighestUSCoefficient;
    // Both limits count as inside: a U.S. value of 100 is silent and 100.5 is not. A value that is
    // not a number fails both comparisons and is reported.
    if (value >= low && value <= high) return std::nullopt;
    const std::string unit(consolidationRateUnit(unitSystem));
    std::string text = where + ": " + std::string(what) + " " + diagnosticNumber(value) + " " +
                       unit + " is outside the " + diagnosticNumber(low) + " to " +
                       diagnosticNumber(high) + " " + unit + " of soils";
    // The guess is added only on the side that a mix-up of day and year explains. A U.S. 0.5
    // FT**2/DAY typed per year becomes 182.5, above 100; an S.I. 3 M**2/YEAR typed per day becomes
    // about 0.008, below 0.01. A value out of range on the other side gets the range alone.
    if (!si && value > high)
        text += ": a value per year? U.S. files give it in FT**2/DAY";
    else if (si && value < low)
        text += ": a value per day? S.I. files give it in M**2/YEAR";
    return text;
}

// When a load stage has ended: loaded, and for a surcharge removed.
double stageEnd(const LoadStage& stage) {
    // removalStart is a time on the same scale as start, not a delay after loading. A stage loaded
    // from 10 for 5 and removed from 40 for 2 ends at 42, not at 15.
    return stage.removed ? stage.removalStart + stage.removalDuration
                         : stage.start + stage.duration;
}

}  // namespace

DeckWarning layerCoefficientWarning(const ConsolidationData& data, int i,
                                    std::string_view fileName) {
    const LayerDrainage& layer = data.layers[i];
    // A freely draining layer is passed over whatever its c_v holds, since the rules ask for a c_v
    // only where a layer consolidates.
    if (!layer.consolidates) return std::nullopt;
    return coefficientWarning(place(drainageLayerName(i), layer.fileLine, fileName), "c_v",
                              layer.cv, data.unitSystem);
}

DeckWarning drainCoefficientWarning(const ConsolidationData& data, int d,
                                    std::string_view fileName) {
    const DrainSet& s = data.drains[d];
    return coefficientWarning(place(drainSetName(d), s.fileLine, fileName), "c_h", s.ch,
                              data.unitSystem);
}

DeckWarning drainsWithoutPointWarning(const Problem& problem, const ConsolidationData& data, int d,
                                      std::string_view fileName) {
    const DrainSet& s = data.drains[d];
    // The count is held to 0 to kMaxPoints before it bounds the loop, so an out-of-range count
    // cannot run past the points.
    const int points = std::clamp(problem.control.pointCount, 0, kMaxPoints);
    // One point inside is enough to end the search. With no points the loop does not run and the
    // warning is given.
    for (int p = 0; p < points; ++p)
        if (holdsPoint(s, problem.points[p].x, problem.points[p].y)) return std::nullopt;
    const std::string length(unitsOfCode(data.unitSystem).length);
    return place(drainSetName(d), s.fileLine, fileName) +
           ": no settlement point lies in its rectangle, x " + diagnosticNumber(s.xMin) + " to " +
           diagnosticNumber(s.xMax) + " and y " + diagnosticNumber(s.yMin) + " to " +
           diagnosticNumber(s.yMax) + " " + length +
           ", so these drains change no result: corners in the deck's plan coordinates?";
}

DeckWarning drainsBelowLayersWarning(const Problem& problem, const ConsolidationData& data, int d,
                                     std::string_view fileName) {
    const DrainSet& s = data.drains[d];
    const int layers = std::clamp(problem.control.layerCount, 0, kMaxLayers);
    // Without layers the bottom is taken as 0, so a drain of any depth above 0 is reported.
    const double bottom = layers > 0 ? problem.layers[layers - 1].bottomDepth : 0.0;
    // A drain that ends exactly at the bottom of the last layer is silent.
    if (s.depth <= bottom) return std::nullopt;
    const std::string length(unitsOfCode(data.unitSystem).length);
    return place(drainSetName(d), s.fileLine, fileName) + ": the drains reach depth " +
           diagnosticNumber(s.depth) + " " + length + ", below the bottom of the last layer at " +
           diagnosticNumber(bottom) + " " + length + ": they act down to that bottom";
}

DeckWarning nothingConsolidatesWarning(const ConsolidationData& data, std::string_view fileName) {
    // One consolidating layer silences the warning; a layer count of 0 lets it through.
    for (int i = 0; i < data.layerCount; ++i)
        if (data.layers[i].consolidates) return std::nullopt;
    return std::string(fileName) +
           ": no layer consolidates (every layer drains freely), so every settlement is reached "
           "as its load is applied";
}

DeckWarning lastTimeWarning(const ConsolidationData& data, std::string_view fileName) {
    // Must come before the next line, which would otherwise index the times at -1.
    if (data.timeCount < 1) return std::nullopt;
    // The rules make the times rise, so the last one held is also the latest.
    const double last = data.times[data.timeCount - 1];
    int latest = -1;
    // The test for latest < 0 comes first so that stages[-1] is not read. On equal ends the
    // earlier stage is kept, because the comparison is strict.
    for (int s = 0; s < data.stageCount; ++s)
        if (latest < 0 || stageEnd(data.stages[s]) > stageEnd(data.stages[latest])) latest = s;
    // A last time equal to the end is silent. With stages ending at 15 and 42 and a last time of
    // 30, the second stage is reported.
    if (latest < 0 || !(last < stageEnd(data.stages[latest]))) return std::nullopt;
    const LoadStage& stage = data.stages[latest];
    const std::string unit = timeUnitName(data.timeUnit);
    // The file name already opens the text, so the stage is followed by its line number alone.
    return std::string(fileName) + ": the last wanted time, " + diagnosticNumber(last) + " " +
           unit + ", comes before " + loadStageName(latest) + deckLineText(stage.fileLine) +
           (stage.removed ? " is removed, at " : " is fully applied, at ") +
           diagnosticNumber(stageEnd(stage)) + " " + unit +
           ": the results end while the load still changes";
}

std::vector<std::string> consolidationWarnings(const Problem& problem,
                                               const ConsolidationData& data,
                                               std::string_view fileName) {
    std::vector<std::string> out;
    const auto add = [&](const DeckWarning& w) {
        if (w) out.push_back(*w);
    };
    for (int i = 0; i < data.layerCount; ++i) add(layerCoefficientWarning(data, i, fileName));
    for (int d = 0; d < data.drainSetCount; ++d) {
        add(drainCoefficientWarning(data, d, fileName));
        add(drainsWithoutPointWarning(problem, data, d, fileName));
        add(drainsBelowLayersWarning(problem, data, d, fileName));
    }
    add(nothingConsolidatesWarning(data, fileName));
    add(lastTimeWarning(data, fileName));
    return out;
}

}  // namespace settle
