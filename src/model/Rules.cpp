/*
 * Holds a deck's values against their limits and words what is broken. A check returns nothing or
 * a Broken made by deckLimit, which names the record and its deck line, and refuseIfBroken turns
 * that into a thrown Failure. The shape and level checks of loaded areas work differently:
 * checkLoadedArea collects positions in two lists of the Problem, which hasAreaErrors and
 * failedAreaChecksText read later. checkProblemRules runs the rules on a whole Problem, counts
 * first because they bound the array indices, and sets the boundary depths before the layer and
 * area checks that compare with them.
 */
#include "model/Rules.h"

#include <string_view>
#include <utility>

#include "model/DeckValues.h"
#include "model/DiagnosticNames.h"
#include "model/ValueText.h"

namespace settle {

namespace {

Broken deckLimit(std::string record, int line, std::string message) {
    return {FailureKind::DeckLimit, std::move(record), line, std::move(message)};
}

// The limit itself is allowed: 25 soil layers pass, 26 give "26 soil layers exceed the limit of
// 25". A negative count passes too and is left to checkCountsForComputation.
RuleCheck checkCount(std::int32_t count, int limit, std::string_view name, int line) {
    if (count <= limit) return std::nullopt;
    return deckLimit("counts", line,
                     std::to_string(count) + " " + std::string(name) + " exceed the limit of " +
                         std::to_string(limit));
}

// "loaded area 1 (A1  )" or "spread area 2".
std::string areaRecordName(const Problem& problem, int area) {
    const int areaCount = problem.control.areaCount;
    // Spread areas follow the loaded ones in the same array, so with 3 loaded areas index 4 is
    // spread area 2 (4 - 3 + 1).
    if (area >= areaCount) return recordName("spread area", area - areaCount + 1);
    return recordName("loaded area", area + 1) + " (" + std::string(problem.areas[area].id.view()) +
           ")";
}

}  // namespace

// The check's own message replaces the standard one of its kind. A line of 0 stays out of the
// diagnostic, which then locates the failure by the record alone.
void refuseIfBroken(const RuleCheck& check, int unit, const std::string& fileName) {
    if (!check) return;
    throw Failure(check->kind, check->message, unit, fileName,
                  DeckLocation{check->line, check->record, {}});
}

RuleCheck checkCounts(const ControlParameters& c, int line) {
    if (auto b = checkCount(c.layerCount, kMaxLayers, "soil layers", line)) return b;
    if (auto b = checkCount(c.compressibilityCount, kMaxCompressibilities, "soil compressibilities",
                            line))
        return b;
    if (auto b = checkCount(c.pointCount, kMaxPoints, "settlement points", line)) return b;
    return checkCount(c.areaCount, kMaxAreas, "loaded areas", line);
}

RuleCheck checkLayerCompressibility(const Problem& problem, int i) {
    const SoilLayer& layer = problem.layers[i];
    const std::int32_t count = problem.control.compressibilityCount;
    // A number that passes can be used by compressibilityOf, which subtracts 1 and indexes without
    // a check. With a count of 0 every number is refused.
    if (layer.compressibilityNumber >= 1 && layer.compressibilityNumber <= count)
        return std::nullopt;
    const std::string name = recordName("soil layer", i + 1);
    return deckLimit(name, layer.deckLine,
                     name + " refers to compressibility " +
                         std::to_string(layer.compressibilityNumber) + ", outside 1 to " +
                         std::to_string(count));
}

RuleCheck checkLayerValues(const Problem& problem, int i) {
    const SoilLayer& layer = problem.layers[i];
    const std::string name = recordName("soil layer", i + 1);
    // Boundary i must already hold the bottom of the layer above, or 0 for the first layer, so a
    // first layer ending at -1 is refused.
    const float top = problem.boundaryDepths[i];
    if (layer.bottomDepth < top)
        return deckLimit(name, layer.deckLine,
                         name + " ends at depth " + deckValueText(layer.bottomDepth) +
                             ", above its top at depth " + deckValueText(top));
    // The value as the deck gave it; a layer built in code holds only the
    // scaled one.
    if (layer.unitWeightAsRead < 0.0f || layer.unitWeight < 0.0f)
        return deckLimit(name, layer.deckLine,
                         name + " has a negative unit weight " +
                             deckValueText(layer.unitWeightAsRead < 0.0f ? layer.unitWeightAsRead
                                                                         : layer.unitWeight));
    if (layer.thicknessFactor < 0.0f)
        return deckLimit(
            name, layer.deckLine,
            name + " has a negative thickness factor " + deckValueText(layer.thicknessFactor));
    return std::nullopt;
}

RuleCheck checkCurvePoint(const Problem& problem, int j, int k) {
    const Compressibility& comp = problem.compressibilities[j];
    const std::string name =
        recordName("compressibility", j + 1) + " curve point " + std::to_string(k + 1);
    // Strain is held as a fraction, so 1.0 is the 100 % of the message and 0.999 still passes.
    if (comp.strain[k] >= 1.0f)
        return deckLimit(name, comp.pointDeckLine[k],
                         name + " has strain " + deckValueText(fractionToPercent(comp.strain[k])) +
                             " %, 100 % or more: no layer can compress by its whole thickness");
    // The first point has no predecessor, and equal pressures pass. The 0-based k is also the
    // 1-based number of the point before: for k = 2 the message is about point 3 and names point
    // 2.
    if (k > 0 && comp.pressure[k] < comp.pressure[k - 1])
        return deckLimit(name, comp.pointDeckLine[k],
                         name + " has pressure " + deckValueText(comp.pressure[k]) +
                             ", below the pressure " + deckValueText(comp.pressure[k - 1]) +
                             " of point " + std::to_string(k));
    return std::nullopt;
}

RuleCheck checkCurvePointCount(const Problem& problem, int j) {
    const Compressibility& comp = problem.compressibilities[j];
    if (comp.pointCount <= kMaxCurvePoints) return std::nullopt;
    const std::string name = recordName("compressibility", j + 1);
    return deckLimit(name + " head", comp.deckLine > 0 ? comp.deckLine + 1 : 0,
                     name + " has " + std::to_string(comp.pointCount) +
                         " curve points, more than the limit of " +
                         std::to_string(kMaxCurvePoints));
}

RuleCheck checkPointFirstLayer(const Problem& problem, int p) {
    const SettlementPoint& point = problem.points[p];
    if (point.firstLayer >= 1) return std::nullopt;
    const std::string name = recordName("settlement point", p + 1);
    return deckLimit(name, point.deckLine,
                     name + " begins at layer " + std::to_string(point.firstLayer) +
                         ", below the first layer 1");
}

// Both checks run whatever the first one finds, so one area can join both lists. Appending does
// not test the capacity: call this once per area, starting from empty lists.
void checkLoadedArea(Problem& problem, int area) {
    const LoadedArea& a = problem.areas[area];
    const int position = area + 1;
    if (a.shape != Rectangle && a.shape != Circle) problem.shapeErrorAreas.append(position);

    // The level must equal a boundary depth exactly: no tolerance.
    bool atBoundary = false;
    // A profile of n layers has n + 1 boundaries, hence the <=. With bottoms at 5 and 12 the
    // boundaries are 0, 5 and 12: level 5 passes, 5.01 does not.
    for (int j = 0; j <= problem.control.layerCount && !atBoundary; ++j)
        atBoundary = a.elevation == problem.boundaryDepths[j];
    if (!atBoundary) problem.boundaryErrorAreas.append(position);
}

bool hasAreaErrors(const Problem& problem) {
    return !problem.shapeErrorAreas.empty() || !problem.boundaryErrorAreas.empty();
}

namespace {

// "2 (E2), 5 (E5)": the areas of a list, each with its ID without blanks.
std::string areaListText(const Problem& problem, const AreaErrorList& list) {
    std::string text;
    for (int i = 0; i < list.count; ++i) {
        // Positions are 1-based, the array 0-based. The blanks that pad the ID are dropped, so an
        // ID of blanks alone leaves empty parentheses.
        std::string id(problem.areas[list.positions[i] - 1].id.view());
        while (!id.empty() && id.back() == ' ') id.pop_back();
        if (i > 0) text += ", ";
        text += std::to_string(list.positions[i]) + " (" + id + ")";
    }
    return text;
}

}  // namespace

std::string failedAreaChecksText(const Problem& problem) {
    const std::string shapes = areaListText(problem, problem.shapeErrorAreas);
    const std::string levels = areaListText(problem, problem.boundaryErrorAreas);
    std::string text = "loaded areas failed their checks:";
    if (!shapes.empty()) text += " shape code not 1 or 2 in areas " + shapes;
    if (!shapes.empty() && !levels.empty()) text += ";";
    if (!levels.empty()) text += " level not on a layer boundary in areas " + levels;
    return text;
}

RuleCheck checkCountsForComputation(const ControlParameters& c) {
    const std::pair<std::int32_t, const char*> counts[] = {
        {c.layerCount, "soil layers"},
        {c.compressibilityCount, "soil compressibilities"},
        {c.pointCount, "settlement points"},
        {c.areaCount, "loaded areas"}};
    // Negative counts can get this far because checkCounts tests only the upper limit and a loop
    // over a negative count runs no times. Zero passes.
    for (const auto& [count, name] : counts)
        if (count < 0)
            return deckLimit("counts", 0,
                             "the number of " + std::string(name) + " is negative (" +
                                 std::to_string(count) + ")");
    return std::nullopt;
}

RuleCheck checkLoadedAreaSizes(const Problem& problem) {
    for (int n = 0; n < problem.control.areaCount; ++n)
        if (auto b = checkAreaSize(problem, n)) return b;
    return std::nullopt;
}

RuleCheck checkSpreadAreaCount(const ControlParameters& c, int line) {
    // Loaded and spread areas share one array: 45 and 5 fill its 50 places, 45 and 6 are refused.
    if (c.areaCount + c.spreadAreaCount <= kMaxAreas) return std::nullopt;
    return deckLimit("spread-area count", line,
                     std::to_string(c.areaCount) + " loaded areas and " +
                         std::to_string(c.spreadAreaCount) + " spread areas exceed the limit of " +
                         std::to_string(kMaxAreas) + " areas in all");
}

RuleCheck checkSpreadMethod(const ControlParameters& c, int line) {
    // With no spread areas any method passes, even 0.
    if (c.spreadAreaCount <= 0 || (c.spreadMethod >= 1 && c.spreadMethod <= 3)) return std::nullopt;
    return deckLimit("spread method", line,
                     "spread method " + std::to_string(c.spreadMethod) + " is outside 1 to 3");
}

RuleCheck checkAreaSize(const Problem& problem, int area) {
    const LoadedArea& a = problem.areas[area];
    const int areaCount = problem.control.areaCount;
    // A loaded area's sizes are on its data record, after its ID.
    const std::string record = area < areaCount ? recordName("loaded area", area + 1) + " data"
                                                : recordName("spread area", area - areaCount + 1);
    const auto negative = [&](const char* size, float value) {
        return deckLimit(
            record, a.deckLine,
            areaRecordName(problem, area) + " has a negative " + size + " " + deckValueText(value));
    };
    // A circle's yLength is not looked at, so a negative one passes. A size of 0 is accepted for
    // circles and for sides alike.
    if (a.shape == Circle) {
        if (a.xLength < 0.0f) return negative("diameter XLEN", a.xLength);
        return std::nullopt;
    }
    if (a.xLength < 0.0f) return negative("side XLEN", a.xLength);
    if (a.yLength < 0.0f) return negative("side YLEN", a.yLength);
    return std::nullopt;
}

RuleCheck checkProblemRules(Problem& problem) {
    const ControlParameters& c = problem.control;
    if (auto b = checkCounts(c, 0)) return b;
    // The boundaries follow from the layers, as the reader sets them; negative
    // counts hold no records.
    problem.boundaryDepths[0] = 0.0f;
    for (int i = 0; i < c.layerCount; ++i)
        problem.boundaryDepths[i + 1] = problem.layers[i].bottomDepth;
    for (int i = 0; i < c.layerCount; ++i) {
        if (auto b = checkLayerCompressibility(problem, i)) return b;
        if (auto b = checkLayerValues(problem, i)) return b;
    }
    for (int j = 0; j < c.compressibilityCount; ++j) {
        const Compressibility& comp = problem.compressibilities[j];
        // Fewer than 2 points means the single-slope form, which has no curve to check.
        if (comp.pointCount < 2) continue;
        // The count must pass before the loop below, which indexes arrays of kMaxCurvePoints
        // entries.
        if (auto b = checkCurvePointCount(problem, j)) return b;
        for (int k = 0; k < comp.pointCount; ++k)
            if (auto b = checkCurvePoint(problem, j, k)) return b;
    }
    for (int p = 0; p < c.pointCount; ++p)
        if (auto b = checkPointFirstLayer(problem, p)) return b;
    // Emptied first, so that a second call on the same problem neither lists an area twice nor
    // runs past the lists' capacity.
    problem.shapeErrorAreas = {};
    problem.boundaryErrorAreas = {};
    for (int n = 0; n < c.areaCount; ++n) checkLoadedArea(problem, n);
    // Returning nothing here does not mean that the problem passed: the caller must ask
    // hasAreaErrors as well. The rules below, sizes included, are then left untested.
    if (hasAreaErrors(problem)) return std::nullopt;
    if (auto b = checkCountsForComputation(c)) return b;
    if (auto b = checkLoadedAreaSizes(problem)) return b;
    if (auto b = checkSpreadAreaCount(c, 0)) return b;
    if (auto b = checkSpreadMethod(c, 0)) return b;
    // The first spread area is at index areaCount, right after the loaded ones; a negative
    // spread-area count checks none.
    for (int t = 0; t < c.spreadAreaCount && c.areaCount + t < kMaxAreas; ++t)
        if (auto b = checkAreaSize(problem, c.areaCount + t)) return b;
    return std::nullopt;
}

}  // namespace settle
