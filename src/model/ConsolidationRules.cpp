/*
 * Tests the data of a consolidation file against fixed limits and against the deck, one rule to a
 * function, and words the message for a rule that is broken; std::nullopt means the rule holds.
 * Value tests go through valueRule, and every failure is built by deckLimit.
 * checkConsolidationRules runs the tests over a whole ConsolidationData and stops at the first
 * failure. Order matters: the tests of single times, layers, drain sets and stages index fixed
 * arrays without a bounds test, so the count must have passed first. Nothing is changed or
 * remembered between calls.
 */
#include "model/ConsolidationRules.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/DiagnosticNames.h"
#include "model/Units.h"
#include "model/ValueText.h"

namespace settle {

namespace {

// Gives every failure here the same kind, DeckLimit; the line is 0 when the data did not come from
// a file.
Broken deckLimit(std::string record, int line, std::string message) {
    return {FailureKind::DeckLimit, std::move(record), line, std::move(message)};
}

// "layer 2 has c_v -0.02 FT**2/DAY: it must be above 0": a value that breaks
// its requirement. A value that is not finite (held in code) breaks every
// requirement.
RuleCheck valueRule(std::string record, int line, const std::string& subject, double value,
                    std::string_view unit, bool kept, std::string_view requirement) {
    // The caller works out `kept`, but that alone is not enough: infinity passes a test such as t
    // > 0. Rules that pass `kept` as true, such as those for a drain set's corners, rest on the
    // finite test alone.
    if (kept && std::isfinite(value)) return std::nullopt;
    std::string text = subject + " " + diagnosticNumber(value);
    if (!unit.empty()) text += " " + std::string(unit);
    text += ": ";
    // A value that is not finite never shows `requirement`, which is why a rule that only asks for
    // a finite number can pass it empty.
    text += std::isfinite(value) ? std::string(requirement) : "it must be a finite number";
    return deckLimit(std::move(record), line, std::move(text));
}

std::string systemName(std::int32_t code) {
    return unitSystemOf(code) == UnitSystem::SIAbsolute ? "S.I." : "U.S.";
}

// "3 soil layers", "1 soil layer".
std::string countOf(int count, std::string_view one, std::string_view many) {
    // Zero takes the plural: "0 soil layers".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Clamped because the deck's count is not tested here: -3 counts as 0, and nothing above
// kMaxLayers gets through. checkLayersComplete asks for exactly this count, which keeps later
// loops inside data.layers.
int deckLayerCount(const Problem& problem) {
    return std::clamp(problem.control.layerCount, 0, kMaxLayers);
}

// Loaded and spread areas together, the range LoadStage::area counts in. Areas with an ID are
// looked up by control.areaCount instead. The clamp also bounds the number of stages
// checkStageCount lets through, and so the index into data.stages.
int deckAreaCount(const Problem& problem) {
    return std::clamp(problem.totalAreaCount(), 0, kMaxAreas);
}

// "T1  " gives "T1" and a text of blanks gives an empty view. The result points into the caller's
// text, which must outlive it.
std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// "area 2 (T1)", or "area 5" for an area without an ID (a spread area).
std::string areaTitle(const Problem& problem, int area) {
    std::string title = "area " + std::to_string(area + 1);
    // Positions from control.areaCount on have no ID to look up, so the title stays with the
    // position alone. `area` is 0-based and the title 1-based.
    if (area < 0 || area >= problem.control.areaCount || area >= kMaxAreas) return title;
    const std::string_view id = withoutTrailingBlanks(problem.areas[area].id.view());
    if (!id.empty()) title += " (" + std::string(id) + ")";
    return title;
}

std::string timeText(double t, TimeUnit unit) {
    return diagnosticNumber(t) + " " + timeUnitName(unit);
}

}  // namespace

// Takes a 0-based index and names it from 1, so index 1 is layer 2; drain sets and load stages do
// the same. The name serves both as the diagnostic's record and as the opening words of many
// messages.
std::string drainageLayerName(int layer) {
    return recordName("layer", layer + 1);
}

std::string drainSetName(int set) {
    return recordName("drain set", set + 1);
}

std::string loadStageName(int stage) {
    return recordName("load", stage + 1);
}

RuleCheck checkConsolidationUnits(const Problem& problem, const ConsolidationData& data, int line) {
    const std::int32_t code = data.unitSystem;
    const std::string record(kUnitsRecord);
    // The code itself is tested first, so an unknown one is reported as such and not as a clash
    // with the deck.
    if (code != kUSCode && code != kSICode)
        return deckLimit(
            record, line,
            "unit system code " + std::to_string(code) + " is neither 1 (U.S.) nor 2 (S.I.)");
    const std::int32_t deckCode = problem.control.unitSystem;
    // Systems are compared, not codes, so two different codes that unitSystemOf maps to one system
    // agree.
    if (unitSystemOf(code) == unitSystemOf(deckCode)) return std::nullopt;
    return deckLimit(record, line,
                     "the file is in " + systemName(code) + " units (UNITS " +
                         std::to_string(code) + ") but the deck in " + systemName(deckCode) +
                         " units (its unit system " + std::to_string(deckCode) + ")");
}

// The enum can hold any 32-bit number cast to it, and timeUnitName calls everything but Years
// "DAYS". This has to pass before other messages state times in words.
RuleCheck checkTimeUnit(const ConsolidationData& data, int line) {
    if (data.timeUnit == TimeUnit::Days || data.timeUnit == TimeUnit::Years) return std::nullopt;
    return deckLimit(std::string(kTimeUnitRecord), line,
                     "time unit code " + std::to_string(static_cast<int>(data.timeUnit)) +
                         " is neither 1 (DAYS) nor 2 (YEARS)");
}

RuleCheck checkTimeCount(int count, int line) {
    const std::string record(kTimesRecord);
    if (count < 1) return deckLimit(record, line, "no time is wanted: give at least one time");
    // The limit is the size of data.times: 100 times pass, 101 do not.
    if (count <= kMaxTimes) return std::nullopt;
    return deckLimit(
        record, line,
        std::to_string(count) + " wanted times exceed the limit of " + std::to_string(kMaxTimes));
}

RuleCheck checkTime(const ConsolidationData& data, int k, int line) {
    const double t = data.times[k];
    const std::string unit = timeUnitName(data.timeUnit);
    const std::string subject = "time " + std::to_string(k + 1) + " is";
    if (k == 0)
        return valueRule(std::string(kTimesRecord), line, subject, t, unit, t > 0.0,
                         "it must be after time 0");
    // Each time is compared only with the one before it, so the whole list is proved positive and
    // increasing only when k runs from 0 up. Equal times fail: 30 after 30 is refused.
    const double before = data.times[k - 1];
    return valueRule(
        std::string(kTimesRecord), line, subject, t, unit, t > before,
        "it must be after time " + std::to_string(k) + ", " + timeText(before, data.timeUnit));
}

// `number` is what the record states, `next` the 1-based layer whose turn it is. With 3 layers all
// given, `next` is 4 and a further record is refused as beyond the deck; earlier, LAYER 3 where 2
// is next fails the order test.
RuleCheck checkLayerRecord(const Problem& problem, int number, int next, int line) {
    const int count = deckLayerCount(problem);
    const std::string record = drainageLayerName(next - 1);
    if (next > count)
        return deckLimit(record, line,
                         "LAYER " + std::to_string(number) + " is beyond the deck's " +
                             countOf(count, "soil layer", "soil layers"));
    if (number == next) return std::nullopt;
    return deckLimit(record, line,
                     "LAYER " + std::to_string(number) + " where LAYER " + std::to_string(next) +
                         " is next: one record per soil layer, in the deck's order");
}

RuleCheck checkLayerDrainage(const ConsolidationData& data, int i) {
    const LayerDrainage& layer = data.layers[i];
    // The other values of a freely draining layer are not tested, so they may hold anything.
    if (!layer.consolidates) return std::nullopt;
    const std::string name = drainageLayerName(i);
    const int line = layer.fileLine;
    if (auto b =
            valueRule(name, line, name + " has c_v", layer.cv,
                      consolidationRateUnit(data.unitSystem), layer.cv > 0.0, "it must be above 0"))
        return b;
    // Held as a fraction but shown as a percent: 0.02 reads as 2 %. The limits apply to the
    // fraction.
    const double strain = layer.secondaryStrain;
    if (auto b = valueRule(name, line, name + " has C_alpha_eps", strain * 100.0, "%",
                           strain >= 0.0 && strain < 1.0, "it must be 0 or more and below 100 %"))
        return b;
    return valueRule(name, line, name + " starts secondary compression at", layer.secondaryStart,
                     timeUnitName(data.timeUnit), layer.secondaryStart >= 0.0,
                     "it must be 0 (at 95 % consolidation) or later");
}

RuleCheck checkLayersComplete(const Problem& problem, int given, int line) {
    const int count = deckLayerCount(problem);
    if (given == count) return std::nullopt;
    const std::string layers = "the deck has " + countOf(count, "soil layer", "soil layers");
    // The record named is the first layer that is missing: with 2 given of 3, index 2, which is
    // layer 3. With too many, it is the first one beyond the deck, layer 4.
    if (given < count)
        return deckLimit(drainageLayerName(given), line,
                         layers + ", drainage is given for " + std::to_string(given) + ": layer " +
                             std::to_string(given + 1) + " is missing");
    return deckLimit(drainageLayerName(count), line,
                     layers + ", drainage is given for " + std::to_string(given));
}

RuleCheck checkDrainSetCount(int count, int line) {
    if (count < 0)
        return deckLimit("drain sets", line,
                         "the number of drain sets is negative (" + std::to_string(count) + ")");
    // A failure names the last set counted: 11 sets are reported at drain set 11.
    if (count <= kMaxDrainSets) return std::nullopt;
    return deckLimit(
        drainSetName(count - 1), line,
        std::to_string(count) + " drain sets exceed the limit of " + std::to_string(kMaxDrainSets));
}

// The tests build on one another: the spacing and pattern must pass before the influence diameter
// is worked out from them at the end. The caller decides through `wellResistanceGiven` whether the
// two well resistance values are tested.
RuleCheck checkDrainSet(const ConsolidationData& data, int d, bool wellResistanceGiven) {
    const DrainSet& s = data.drains[d];
    const std::string name = drainSetName(d);
    const int line = s.fileLine;
    const std::string length(unitsOfCode(data.unitSystem).length);
    const auto rule = [&](const std::string& what, double value, std::string_view unit, bool kept,
                          std::string_view requirement) {
        return valueRule(name, line, name + " has " + what, value, unit, kept, requirement);
    };
    const std::pair<const char*, double> corners[] = {
        {"x1", s.xMin}, {"y1", s.yMin}, {"x2", s.xMax}, {"y2", s.yMax}};
    // Corners may have any sign and need only be finite. This comes before the order test, which
    // an infinite corner could pass.
    for (const auto& [what, value] : corners)
        if (auto b = rule(what, value, length, true, "")) return b;
    const auto inOrder = [&](const char* low, double lowValue, const char* high,
                             double highValue) -> RuleCheck {
        // Equal corners pass: the rectangle is then a line or a point, and holdsPoint still finds
        // points on it because edges count.
        if (lowValue <= highValue) return std::nullopt;
        return deckLimit(name, line,
                         name + " has " + low + " " + diagnosticNumber(lowValue) + " " + length +
                             " beyond " + high + " " + diagnosticNumber(highValue) + " " + length +
                             ": the rectangle is given by its corner of least x and y, then its "
                             "corner of greatest x and y");
    };
    if (auto b = inOrder("x1", s.xMin, "x2", s.xMax)) return b;
    if (auto b = inOrder("y1", s.yMin, "y2", s.yMax)) return b;
    if (auto b = rule("depth", s.depth, length, s.depth > 0.0, "it must be above 0")) return b;
    if (auto b = rule("spacing", s.spacing, length, s.spacing > 0.0, "it must be above 0"))
        return b;
    // influenceDiameter and drainPatternName treat every code but Triangular as square, so an
    // unknown code must stop here.
    if (s.pattern != DrainPattern::Square && s.pattern != DrainPattern::Triangular)
        return deckLimit(name, line,
                         name + " has pattern code " + std::to_string(static_cast<int>(s.pattern)) +
                             ": it must be 1 (SQUARE) or 2 (TRIANGULAR)");
    if (auto b = rule("drain diameter d_w", s.drainDiameter, length, s.drainDiameter > 0.0,
                      "it must be above 0"))
        return b;
    if (auto b =
            rule("smear diameter d_s", s.smearDiameter, length, s.smearDiameter >= s.drainDiameter,
                 "it must be at least the drain diameter d_w, " +
                     diagnosticNumber(s.drainDiameter) + " " + length))
        return b;
    if (auto b = rule("permeability ratio k_h/k_s", s.permeabilityRatio, "",
                      s.permeabilityRatio >= 1.0, "it must be 1 or more"))
        return b;
    if (auto b = rule("c_h", s.ch, consolidationRateUnit(data.unitSystem), s.ch > 0.0,
                      "it must be above 0"))
        return b;
    // Once well resistance is given, both values must be above 0; one without the other fails.
    if (wellResistanceGiven) {
        if (auto b = rule("discharge capacity q_w", s.dischargeCapacity,
                          dischargeCapacityUnit(data.unitSystem), s.dischargeCapacity > 0.0,
                          "it must be above 0"))
            return b;
        if (auto b = rule("permeability k_h", s.horizontalPermeability,
                          permeabilityUnit(data.unitSystem), s.horizontalPermeability > 0.0,
                          "it must be above 0"))
            return b;
    }
    // A triangular spacing of 1.5 gives D_e = 1.05 * 1.5 = 1.575, so d_s = 1.5 passes and 1.6
    // fails. Equality fails too. A set that passes therefore has d_w <= d_s < D_e.
    const double influence = influenceDiameter(s);
    if (s.smearDiameter < influence) return std::nullopt;
    return deckLimit(name, line,
                     name + " has smear diameter d_s " + diagnosticNumber(s.smearDiameter) + " " +
                         length + ", not less than the influence diameter D_e " +
                         diagnosticNumber(influence) + " " + length + " of its " +
                         drainPatternName(s.pattern) + " spacing " + diagnosticNumber(s.spacing) +
                         " " + length + ": the smear zone would fill the soil each drain drains");
}

RuleCheck checkStageCount(const Problem& problem, int count, int line) {
    if (count < 0)
        return deckLimit("loads", line,
                         "the number of load stages is negative (" + std::to_string(count) + ")");
    const int areas = deckAreaCount(problem);
    // Only the number is compared here; two stages for the same area are found by checkLoadStage.
    if (count <= areas) return std::nullopt;
    return deckLimit(loadStageName(count - 1), line,
                     std::to_string(count) + " load stages, but the deck has " +
                         countOf(areas, "loaded or spread area", "loaded and spread areas") +
                         ": each area takes at most one");
}

// Gives the 0-based position of the one area with this ID, or -1 when the ID is blank, unknown or
// shared. checkLoadAreaId tells these cases apart in words.
int areaWithId(const Problem& problem, std::string_view id) {
    const std::string_view wanted = withoutTrailingBlanks(id);
    if (wanted.empty()) return -1;
    int found = -1;
    for (int n = 0; n < std::min(problem.control.areaCount, kMaxAreas); ++n) {
        if (withoutTrailingBlanks(problem.areas[n].id.view()) != wanted) continue;
        // A second match makes the ID ambiguous, so the first is not preferred.
        if (found >= 0) return -1;
        found = n;
    }
    return found;
}

// Trims and searches exactly as areaWithId does, so it returns std::nullopt just when that
// function finds an area. The two must be changed together.
RuleCheck checkLoadAreaId(const Problem& problem, std::string_view id, int stage, int line) {
    const std::string name = loadStageName(stage);
    const std::string_view wanted = withoutTrailingBlanks(id);
    if (wanted.empty())
        return deckLimit(name, line, "an empty area ID names no area: give its ID or its position");
    std::string positions;
    int count = 0;
    for (int n = 0; n < std::min(problem.control.areaCount, kMaxAreas); ++n) {
        if (withoutTrailingBlanks(problem.areas[n].id.view()) != wanted) continue;
        // Collects 1-based positions for the message: a match at indexes 1 and 3 gives "2 and 4".
        positions += (count++ == 0 ? "" : " and ") + std::to_string(n + 1);
    }
    const std::string quotedId = "'" + std::string(wanted) + "'";
    if (count == 0) return deckLimit(name, line, "no area of the deck has the ID " + quotedId);
    if (count == 1) return std::nullopt;
    return deckLimit(name, line,
                     "the ID " + quotedId + " is shared by areas " + positions +
                         ": name the area by its position");
}

RuleCheck checkLoadStage(const Problem& problem, const ConsolidationData& data, int s) {
    const LoadStage& stage = data.stages[s];
    const std::string name = loadStageName(s);
    const int line = stage.fileLine;
    const int areas = deckAreaCount(problem);
    // The position is widened to 64 bits before 1 is added, since the greatest 32-bit value would
    // overflow.
    if (stage.area < 0 || stage.area >= areas)
        return deckLimit(name, line,
                         name + " is for area " + std::to_string(std::int64_t{stage.area} + 1) +
                             ", outside the deck's " +
                             countOf(areas, "loaded or spread area", "loaded and spread areas"));
    // Looks only at earlier stages, so running s from 0 up compares each pair once and the message
    // can point back to the stage that came first.
    for (int r = 0; r < s; ++r) {
        if (data.stages[r].area != stage.area) continue;
        return deckLimit(name, line,
                         name + " is for " + areaTitle(problem, stage.area) + ", which " +
                             loadStageName(r) + deckLineText(data.stages[r].fileLine) +
                             " already stages: an area takes one LOAD record");
    }
    const std::string unit = timeUnitName(data.timeUnit);
    if (auto b = valueRule(name, line, name + " starts at", stage.start, unit, stage.start >= 0.0,
                           "it must be at time 0 or later"))
        return b;
    if (auto b = valueRule(name, line, name + " takes", stage.duration, unit, stage.duration >= 0.0,
                           "it must take 0 (applied at once) or more"))
        return b;
    // Without a removal, loadFraction does not read the removal's values, so they are not tested.
    if (!stage.removed) return std::nullopt;
    // A load starting at 10 over 30 may be removed from 40 on. loadFraction subtracts the removed
    // part from the applied part, so an earlier removal could take the result below 0: half
    // applied and wholly removed gives -0.5.
    const double end = stage.start + stage.duration;
    if (auto b = valueRule(
            name, line, name + " is removed from", stage.removalStart, unit,
            stage.removalStart >= end,
            "it must be once the loading ends, at " + timeText(end, data.timeUnit) + ", or later"))
        return b;
    return valueRule(name, line, name + " is removed over", stage.removalDuration, unit,
                     stage.removalDuration >= 0.0, "it must be 0 (at once) or more");
}

RuleCheck checkConsolidationRules(const Problem& problem, const ConsolidationData& data) {
    if (auto b = checkConsolidationUnits(problem, data, 0)) return b;
    if (auto b = checkTimeUnit(data, 0)) return b;
    if (auto b = checkTimeCount(data.timeCount, 0)) return b;
    for (int k = 0; k < data.timeCount; ++k)
        if (auto b = checkTime(data, k, 0)) return b;
    if (auto b = checkLayersComplete(problem, data.layerCount, 0)) return b;
    for (int i = 0; i < data.layerCount; ++i)
        if (auto b = checkLayerDrainage(data, i)) return b;
    if (auto b = checkDrainSetCount(data.drainSetCount, 0)) return b;
    for (int d = 0; d < data.drainSetCount; ++d) {
        const DrainSet& s = data.drains[d];
        // Either value other than 0 counts as well resistance given, so a lone, negative or NaN
        // value is tested and refused, while two zeros leave it out.
        const bool wellResistance = s.dischargeCapacity != 0.0 || s.horizontalPermeability != 0.0;
        if (auto b = checkDrainSet(data, d, wellResistance)) return b;
    }
    if (auto b = checkStageCount(problem, data.stageCount, 0)) return b;
    // Must run upwards from 0, because each stage is tested for a repeated area only against those
    // before it.
    for (int s = 0; s < data.stageCount; ++s)
        if (auto b = checkLoadStage(problem, data, s)) return b;
    return std::nullopt;
}

}  // namespace settle
