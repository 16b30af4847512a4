#include "input/DeckReader.h"

#include <charconv>
#include <string>

#include "input/AreaChecks.h"
#include "model/Units.h"
#include "model/ValueText.h"
#include "record/Failure.h"
#include "record/StoredNumber.h"

namespace settle {

namespace {

std::string numbered(std::string_view what, int n) {
    return std::string(what) + " " + std::to_string(n);
}

[[noreturn]] void rejectValue(const RecordReader& deck, std::string_view what,
                              const std::string& message) {
    throw Failure(FailureKind::DeckLimit, message, deck.unit(), deck.fileName(), deck.where(what));
}

// Rejects a value of the record `what` read earlier, at deck line `line`.
[[noreturn]] void rejectValueAt(const RecordReader& deck, int line, std::string_view what,
                                const std::string& message) {
    throw Failure(FailureKind::DeckLimit, message, deck.unit(), deck.fileName(),
                  RecordReader::where(line, what));
}

void checkCount(const RecordReader& deck, std::int32_t count, int limit, std::string_view name) {
    if (count > limit)
        rejectValue(deck, "counts",
                    std::to_string(count) + " " + std::string(name) + " exceed the limit of " +
                        std::to_string(limit));
}

// Strains and slopes are given in percent and held as fractions.
float percentToFraction(float percent) {
    return toStored(static_cast<double>(percent) * static_cast<double>(0.01f));
}

template <int N>
void readText(RecordReader& deck, const Layout& layout, FixedText<N>& text, int width,
              std::string_view what) {
    std::array<TextTarget, N> targets{};
    const int fields = N / width;
    for (int i = 0; i < fields; ++i) targets[i] = {text.chars.data() + i * width, width};
    deck.readFormatted(layout, std::span<const TextTarget>(targets.data(), fields), what);
}

void echoSourceText(RecordWriter& console, const FixedText<kSourceTextLength>& text) {
    std::array<Value, kSourceTextLength / 2> pieces;
    for (int i = 0; i < kSourceTextLength / 2; ++i) pieces[i] = Value(text.view().substr(2 * i, 2));
    console.write("30A2"_layout, pieces);
}

void readTitle(RecordReader& deck, Problem& problem) {
    std::array<TextTarget, 34> targets{};
    for (int line = 0; line < 2; ++line)
        for (int i = 0; i < 17; ++i)
            targets[line * 17 + i] = {problem.control.titleLines[line].chars.data() + 4 * i, 4};
    deck.readFormatted("17A4, /, 17A4"_layout, targets, "title");
}

void readCounts(RecordReader& deck, ControlParameters& c) {
    deck.readFree({FreeItem::integer(c.layerCount), FreeItem::integer(c.compressibilityCount),
                   FreeItem::integer(c.pointCount), FreeItem::integer(c.areaCount)},
                  "counts");
    checkCount(deck, c.layerCount, kMaxLayers, "soil layers");
    checkCount(deck, c.compressibilityCount, kMaxCompressibilities, "soil compressibilities");
    checkCount(deck, c.pointCount, kMaxPoints, "settlement points");
    checkCount(deck, c.areaCount, kMaxAreas, "loaded areas");
}

void readLayers(RecordReader& deck, RecordWriter& console, Problem& problem) {
    const ControlParameters& c = problem.control;
    const float densityFactor = unitsOfCode(c.unitSystem).densityInputFactor;
    problem.boundaryDepths[0] = 0.0f;
    for (int i = 0; i < c.layerCount; ++i) {
        SoilLayer& layer = problem.layers[i];
        const std::string what = numbered("soil layer", i + 1);
        deck.readFree(
            {FreeItem::integer(layer.number), FreeItem::real(layer.bottomDepth),
             FreeItem::real(layer.unitWeight), FreeItem::integer(layer.compressibilityNumber),
             FreeItem::real(layer.thicknessFactor)},
            what);
        layer.deckLine = deck.lineNumber();
        layer.unitWeightAsRead = layer.unitWeight;
        if (layer.compressibilityNumber < 1 || layer.compressibilityNumber > c.compressibilityCount)
            rejectValue(deck, what,
                        "soil layer " + std::to_string(i + 1) + " refers to compressibility " +
                            std::to_string(layer.compressibilityNumber) + ", outside 1 to " +
                            std::to_string(c.compressibilityCount));
        problem.boundaryDepths[i + 1] = layer.bottomDepth;
        layer.unitWeight =
            toStored(static_cast<double>(layer.unitWeight) * static_cast<double>(densityFactor));

        std::array<Value, kMaxBoundaries> depths;
        for (int j = 0; j <= c.layerCount; ++j) depths[j] = Value(problem.boundaryDepths[j]);
        console.writeFree(std::span<const Value>(depths.data(), c.layerCount + 1));
        console.writeFree(
            {layer.number, layer.unitWeight, layer.compressibilityNumber, layer.thicknessFactor});
    }
}

void readCompressibilities(RecordReader& deck, RecordWriter& console, Problem& problem) {
    for (int j = 0; j < problem.control.compressibilityCount; ++j) {
        Compressibility& comp = problem.compressibilities[j];
        const std::string name = numbered("compressibility", j + 1);
        deck.readFree({FreeItem::integer(comp.number), FreeItem::integer(comp.pointCount)}, name);
        comp.deckLine = deck.lineNumber();
        readText(deck, "30A2"_layout, comp.sourceText, 2, name + " source");
        echoSourceText(console, comp.sourceText);
        if (comp.pointCount < 2) {
            deck.readFree({FreeItem::real(comp.slope)}, name + " slope");
            comp.slope = percentToFraction(comp.slope);
            continue;
        }
        if (comp.pointCount > kMaxCurvePoints)
            rejectValue(deck, name + " head",
                        name + " has " + std::to_string(comp.pointCount) +
                            " curve points, more than the limit of " +
                            std::to_string(kMaxCurvePoints));
        for (int k = 0; k < comp.pointCount; ++k) {
            deck.readFree({FreeItem::real(comp.strain[k]), FreeItem::real(comp.pressure[k])},
                          name + " curve point " + std::to_string(k + 1));
            comp.pointDeckLine[k] = deck.lineNumber();
        }
        for (int k = 0; k < comp.pointCount; ++k)
            comp.strain[k] = percentToFraction(comp.strain[k]);
    }
}

void readPoints(RecordReader& deck, RecordWriter& console, Problem& problem) {
    for (int p = 0; p < problem.control.pointCount; ++p) {
        SettlementPoint& point = problem.points[p];
        const std::string what = numbered("settlement point", p + 1);
        deck.readFree({FreeItem::integer(point.number), FreeItem::real(point.x),
                       FreeItem::real(point.y), FreeItem::integer(point.firstLayer)},
                      what);
        point.deckLine = deck.lineNumber();
        if (point.firstLayer < 1)
            rejectValue(deck, what,
                        what + " begins at layer " + std::to_string(point.firstLayer) +
                            ", below the first layer 1");
        console.writeFree({point.number, point.x, point.y, point.firstLayer});
    }
}

void readLoadedAreas(RecordReader& deck, RecordWriter& console, Problem& problem) {
    for (int n = 0; n < problem.control.areaCount; ++n) {
        LoadedArea& a = problem.areas[n];
        const std::string what = numbered("loaded area", n + 1);
        readText(deck, "A4"_layout, a.id, kIdLength, what + " ID");
        deck.readFree(
            {FreeItem::integer(a.shape), FreeItem::real(a.x), FreeItem::real(a.y),
             FreeItem::real(a.xLength), FreeItem::real(a.yLength), FreeItem::real(a.slope),
             FreeItem::real(a.loading), FreeItem::real(a.elevation)},
            what + " data");
        a.deckLine = deck.lineNumber();
        console.writeFree({a.id.view(), a.shape, a.x, a.y, a.xLength, a.yLength, a.slope, a.loading,
                           a.elevation});
        checkLoadedArea(problem, n);
    }
}

// Depths go down the profile: a layer may be of no thickness, never of less.
// Unit weights and thickness factors are never negative.
void checkLayerValues(const RecordReader& deck, const Problem& problem) {
    for (int i = 0; i < problem.control.layerCount; ++i) {
        const SoilLayer& layer = problem.layers[i];
        const std::string name = numbered("soil layer", i + 1);
        const float top = problem.boundaryDepths[i];
        if (layer.bottomDepth < top)
            rejectValueAt(deck, layer.deckLine, name,
                          name + " ends at depth " + deckValueText(layer.bottomDepth) +
                              ", above its top at depth " + deckValueText(top));
        if (layer.unitWeightAsRead < 0.0f)
            rejectValueAt(
                deck, layer.deckLine, name,
                name + " has a negative unit weight " + deckValueText(layer.unitWeightAsRead));
        if (layer.thicknessFactor < 0.0f)
            rejectValueAt(
                deck, layer.deckLine, name,
                name + " has a negative thickness factor " + deckValueText(layer.thicknessFactor));
    }
}

// The pressures of a curve never decrease from one point to the next.
void checkCurveValues(const RecordReader& deck, const Problem& problem) {
    for (int j = 0; j < problem.control.compressibilityCount; ++j) {
        const Compressibility& comp = problem.compressibilities[j];
        for (int k = 1; k < comp.pointCount && k < kMaxCurvePoints; ++k) {
            if (!(comp.pressure[k] < comp.pressure[k - 1])) continue;
            const std::string name =
                numbered("compressibility", j + 1) + " curve point " + std::to_string(k + 1);
            rejectValueAt(deck, comp.pointDeckLine[k], name,
                          name + " has pressure " + deckValueText(comp.pressure[k]) +
                              ", below the pressure " + deckValueText(comp.pressure[k - 1]) +
                              " of point " + std::to_string(k));
        }
    }
}

// "loaded area 1 (A1  )" or "spread area 2".
std::string areaRecordName(const Problem& problem, int area) {
    const int areaCount = problem.control.areaCount;
    if (area >= areaCount) return numbered("spread area", area - areaCount + 1);
    return numbered("loaded area", area + 1) + " (" + std::string(problem.areas[area].id.view()) +
           ")";
}

// The sides of a rectangle or a spread area and the diameter of a circle (its
// XLEN; a circle has no YLEN) are never negative.
void checkAreaSize(const RecordReader& deck, const Problem& problem, int area,
                   std::string_view what) {
    const LoadedArea& a = problem.areas[area];
    const auto reject = [&](const char* size, float value) {
        rejectValueAt(
            deck, a.deckLine, what,
            areaRecordName(problem, area) + " has a negative " + size + " " + deckValueText(value));
    };
    if (a.shape == Circle) {
        if (a.xLength < 0.0f) reject("diameter XLEN", a.xLength);
        return;
    }
    if (a.xLength < 0.0f) reject("side XLEN", a.xLength);
    if (a.yLength < 0.0f) reject("side YLEN", a.yLength);
}

}  // namespace

void checkDeckValues(const RecordReader& deck, const Problem& problem) {
    checkLayerValues(deck, problem);
    checkCurveValues(deck, problem);
    for (int n = 0; n < problem.control.areaCount; ++n)
        checkAreaSize(deck, problem, n, numbered("loaded area", n + 1) + " data");
}

void readDeck(RecordReader& deck, RecordWriter& console, Problem& problem) {
    readTitle(deck, problem);
    deck.readFree({FreeItem::integer(problem.control.unitSystem)}, "unit system");
    readCounts(deck, problem.control);
    readLayers(deck, console, problem);
    readCompressibilities(deck, console, problem);
    readPoints(deck, console, problem);
    readLoadedAreas(deck, console, problem);
}

void checkCountsForComputation(const RecordReader& deck, const Problem& problem) {
    const ControlParameters& c = problem.control;
    const std::pair<std::int32_t, const char*> counts[] = {
        {c.layerCount, "soil layers"},
        {c.compressibilityCount, "soil compressibilities"},
        {c.pointCount, "settlement points"},
        {c.areaCount, "loaded areas"}};
    for (const auto& [count, name] : counts)
        if (count < 0)
            throw Failure(FailureKind::DeckLimit,
                          "the number of " + std::string(name) + " is negative (" +
                              std::to_string(count) + ")",
                          deck.unit(), deck.fileName(), DeckLocation{0, "counts", {}});
}

void readSpreadAreas(RecordReader& deck, Problem& problem) {
    checkDeckValues(deck, problem);
    ControlParameters& c = problem.control;
    deck.readFree({FreeItem::integer(c.spreadAreaCount)}, "spread-area count");
    if (c.spreadAreaCount < 0) c.spreadAreaCount = 0;
    if (c.areaCount + c.spreadAreaCount > kMaxAreas)
        rejectValue(deck, "spread-area count",
                    std::to_string(c.areaCount) + " loaded areas and " +
                        std::to_string(c.spreadAreaCount) + " spread areas exceed the limit of " +
                        std::to_string(kMaxAreas) + " areas in all");
    deck.readFree({FreeItem::integer(c.spreadMethod)}, "spread method");
    // Any other method would drop the load of every spread area.
    if (c.spreadAreaCount > 0 && (c.spreadMethod < 1 || c.spreadMethod > 3))
        rejectValue(deck, "spread method",
                    "spread method " + std::to_string(c.spreadMethod) + " is outside 1 to 3");
    for (int t = 0; t < c.spreadAreaCount; ++t) {
        LoadedArea& a = problem.areas[c.areaCount + t];
        a.shape = Spread;
        a.spreadMethod = c.spreadMethod;
        std::int32_t unused = 0;
        deck.readFree(
            {FreeItem::integer(unused), FreeItem::real(a.x), FreeItem::real(a.y),
             FreeItem::real(a.xLength), FreeItem::real(a.yLength), FreeItem::real(a.elevation),
             FreeItem::real(a.upperDepth), FreeItem::real(a.lowerDepth), FreeItem::real(a.loading)},
            numbered("spread area", t + 1));
        a.deckLine = deck.lineNumber();
        checkAreaSize(deck, problem, c.areaCount + t, numbered("spread area", t + 1));
    }
}

}  // namespace settle
