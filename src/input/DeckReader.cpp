/*
 * Fills a Problem from the deck's records in their fixed order. A record is typically read into
 * its fields, its slips are reported, broken rules stop the run, and the values held are echoed on
 * the console. readDeck must run first: readRestOfDeck relies on the counts, areas and area errors
 * it leaves in the problem. The reader's position is shared by all these steps, and its line
 * number and notes belong to the latest read, so they are used before the next record is taken.
 */
#include "input/DeckReader.h"

#include <charconv>
#include <string>

#include "model/DeckValues.h"
#include "model/DeckWarnings.h"
#include "model/DiagnosticNames.h"
#include "model/Rules.h"
#include "record/Failure.h"
#include "record/StoredNumber.h"

namespace settle {

namespace {

// Stops at a broken rule, located at the record's line or, for a record
// that holds no line of its own, at the line read last.
void refuse(const RecordReader& deck, const RuleCheck& check) {
    refuseIfBroken(check, deck.unit(), deck.fileName());
}

// A legal value that is usually a slip, after the echo of its record.
void warn(RecordWriter& console, const DeckWarning& warning) {
    if (warning) console.writeRecord(warningLine(*warning));
}
void warn(RecordWriter& console, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) console.writeRecord(warningLine(w));
}

// The fields of each free-format record, as the deck's guide names them, for
// the slips of its read.
using Fields = std::span<const char* const>;
// Each list runs in the order of the items in its readFree call, so a field added to or moved in
// one must change in the other too.
constexpr const char* kUnitSystemFields[] = {"unit system"};
constexpr const char* kCountFields[] = {"number of soil layers", "number of compressibilities",
                                        "number of settlement points", "number of loaded areas"};
constexpr const char* kLayerFields[] = {"layer number", "bottom depth", "unit weight",
                                        "compressibility number", "thickness factor"};
constexpr const char* kHeadFields[] = {"compressibility number", "number of curve points"};
constexpr const char* kSlopeFields[] = {"slope"};
constexpr const char* kCurvePointFields[] = {"strain", "pressure"};
constexpr const char* kPointFields[] = {"point number", "X", "Y", "first layer"};
constexpr const char* kAreaFields[] = {"shape", "X",     "Y",       "XLEN",
                                       "YLEN",  "slope", "loading", "level"};
constexpr const char* kSpreadCountFields[] = {"number of spread areas"};
constexpr const char* kSpreadMethodFields[] = {"spread method"};
// A spread area's first number is not used.
constexpr const char* kSpreadAreaFields[] = {
    nullptr, "X", "Y", "XLEN", "YLEN", "level", "upper depth", "lower depth", "total load"};

// The slips the last free-format read of record `what` passed over.
std::vector<std::string> slips(const RecordReader& deck, std::string_view what, Fields fields) {
    return readSlipWarnings(deck.notes(), what, deck.lineNumber(), fields);
}

// Cuts the text into N / width fields and lets the reader fill each in place, so the layout must
// describe that many fields of that width. An ID read at width kIdLength is a single field. The
// array has room for N targets, enough even at width 1, and only the first ones are passed on.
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

// Each title line is 17 fields of 4 characters, and the slash in the layout moves on to the second
// line. Target 17, for example, is the first field of the second line.
void readTitle(RecordReader& deck, Problem& problem) {
    std::array<TextTarget, 34> targets{};
    for (int line = 0; line < 2; ++line)
        for (int i = 0; i < 17; ++i)
            targets[line * 17 + i] = {problem.control.titleLines[line].chars.data() + 4 * i, 4};
    deck.readFormatted("17A4, /, 17A4"_layout, targets, "title");
}

void readCounts(RecordReader& deck, RecordWriter& console, ControlParameters& c) {
    deck.readFree({FreeItem::integer(c.layerCount), FreeItem::integer(c.compressibilityCount),
                   FreeItem::integer(c.pointCount), FreeItem::integer(c.areaCount)},
                  "counts");
    warn(console, slips(deck, "counts", kCountFields));
    // The loops of the later records run up to these counts, so they are checked before any of
    // those records is read.
    refuse(deck, checkCounts(c, deck.lineNumber()));
}

void readLayers(RecordReader& deck, RecordWriter& console, Problem& problem) {
    const ControlParameters& c = problem.control;
    // Layer i lies between boundaries i and i + 1, so the first top is set here and n layers have
    // n + 1 boundaries.
    problem.boundaryDepths[0] = 0.0f;
    for (int i = 0; i < c.layerCount; ++i) {
        SoilLayer& layer = problem.layers[i];
        const std::string what = recordName("soil layer", i + 1);
        deck.readFree(
            {FreeItem::integer(layer.number), FreeItem::real(layer.bottomDepth),
             FreeItem::real(layer.unitWeight), FreeItem::integer(layer.compressibilityNumber),
             FreeItem::real(layer.thicknessFactor)},
            what);
        warn(console, slips(deck, what, kLayerFields));
        // The checks below receive only the problem and an index, so the line must be stored
        // before them for a refusal to find it.
        layer.deckLine = deck.lineNumber();
        // The value as read is kept apart because unitWeight is replaced below by the one held for
        // the unit system. Converting from the kept value applies the conversion just once.
        layer.unitWeightAsRead = layer.unitWeight;
        refuse(deck, checkLayerCompressibility(problem, i));
        problem.boundaryDepths[i + 1] = layer.bottomDepth;
        layer.unitWeight = unitWeightAsHeld(layer.unitWeightAsRead, c.unitSystem);
        // This check comes after the layer's bottom boundary and held unit weight are in place,
        // since it sees them only through the problem.
        refuse(deck, checkLayerValues(problem, i));

        // All the boundaries are echoed after each layer, so those of layers still to be read show
        // what the problem held before. With 3 layers, the first echo has 4 depths, of which the
        // last two are not yet read.
        std::array<Value, kMaxBoundaries> depths;
        for (int j = 0; j <= c.layerCount; ++j) depths[j] = Value(problem.boundaryDepths[j]);
        console.writeFree(std::span<const Value>(depths.data(), c.layerCount + 1));
        console.writeFree(
            {layer.number, layer.unitWeight, layer.compressibilityNumber, layer.thicknessFactor});
        warn(console, layerNumberWarning(problem, i));
        warn(console, unitWeightWarning(problem, i));
    }
}

// Each entry is a head record, a source text and then either one slope or a curve of points, as
// the head's point count decides.
void readCompressibilities(RecordReader& deck, RecordWriter& console, Problem& problem) {
    for (int j = 0; j < problem.control.compressibilityCount; ++j) {
        Compressibility& comp = problem.compressibilities[j];
        const std::string name = recordName("compressibility", j + 1);
        deck.readFree({FreeItem::integer(comp.number), FreeItem::integer(comp.pointCount)}, name);
        warn(console, slips(deck, name, kHeadFields));
        // Taken before the source text is read, which moves the line number past the head record.
        comp.deckLine = deck.lineNumber();
        readText(deck, "30A2"_layout, comp.sourceText, 2, name + " source");
        echoSourceText(console, comp.sourceText);
        // Fewer than two points make no curve, so a count of 1, 0 or less means one slope record
        // follows. The entry then skips the curve checks and the falling-strain warning.
        if (comp.pointCount < 2) {
            deck.readFree({FreeItem::real(comp.slope)}, name + " slope");
            warn(console, slips(deck, name + " slope", kSlopeFields));
            comp.slope = percentToFraction(comp.slope);
            continue;
        }
        // The count is checked before the loop, which uses it as the bound for writing into the
        // strain and pressure arrays.
        refuse(deck, checkCurvePointCount(problem, j));
        for (int k = 0; k < comp.pointCount; ++k) {
            const std::string point = name + " curve point " + std::to_string(k + 1);
            deck.readFree({FreeItem::real(comp.strain[k]), FreeItem::real(comp.pressure[k])},
                          point);
            warn(console, slips(deck, point, kCurvePointFields));
            comp.pointDeckLine[k] = deck.lineNumber();
            comp.strain[k] = percentToFraction(comp.strain[k]);
            // Point k is checked once its strain is a fraction, like those of points 0 to k - 1,
            // so strains are compared in one unit. Later points are not read yet.
            refuse(deck, checkCurvePoint(problem, j, k));
        }
        warn(console, fallingStrainWarning(problem, j));
    }
    // Judged once, after the loop, because it looks at the whole problem and needs every entry's
    // number.
    warn(console, compressibilityNumberWarning(problem));
}

void readPoints(RecordReader& deck, RecordWriter& console, Problem& problem) {
    for (int p = 0; p < problem.control.pointCount; ++p) {
        SettlementPoint& point = problem.points[p];
        const std::string what = recordName("settlement point", p + 1);
        deck.readFree({FreeItem::integer(point.number), FreeItem::real(point.x),
                       FreeItem::real(point.y), FreeItem::integer(point.firstLayer)},
                      what);
        warn(console, slips(deck, what, kPointFields));
        point.deckLine = deck.lineNumber();
        // Refused before the echo, so the console does not show a refused point.
        refuse(deck, checkPointFirstLayer(problem, p));
        console.writeFree({point.number, point.x, point.y, point.firstLayer});
        warn(console, pointNumberWarning(problem, p));
    }
}

void readLoadedAreas(RecordReader& deck, RecordWriter& console, Problem& problem) {
    for (int n = 0; n < problem.control.areaCount; ++n) {
        LoadedArea& a = problem.areas[n];
        const std::string what = recordName("loaded area", n + 1);
        // An area takes two records, its ID and its data. The line stored below is that of the
        // data.
        readText(deck, "A4"_layout, a.id, kIdLength, what + " ID");
        deck.readFree(
            {FreeItem::integer(a.shape), FreeItem::real(a.x), FreeItem::real(a.y),
             FreeItem::real(a.xLength), FreeItem::real(a.yLength), FreeItem::real(a.slope),
             FreeItem::real(a.loading), FreeItem::real(a.elevation)},
            what + " data");
        warn(console, slips(deck, what + " data", kAreaFields));
        a.deckLine = deck.lineNumber();
        console.writeFree({a.id.view(), a.shape, a.x, a.y, a.xLength, a.yLength, a.slope, a.loading,
                           a.elevation});
        // Unlike the other checks this one does not go through refuse: an area's errors are
        // gathered in the problem, so the remaining areas are still read and echoed.
        // readRestOfDeck looks for them afterwards.
        checkLoadedArea(problem, n);
    }
}

}  // namespace

// The unit system must precede the layers, whose unit weights are converted by it, and the counts
// must precede all the records they number.
void readDeck(RecordReader& deck, RecordWriter& console, Problem& problem) {
    readTitle(deck, problem);
    deck.readFree({FreeItem::integer(problem.control.unitSystem)}, "unit system");
    warn(console, slips(deck, "unit system", kUnitSystemFields));
    readCounts(deck, console, problem.control);
    readLayers(deck, console, problem);
    readCompressibilities(deck, console, problem);
    readPoints(deck, console, problem);
    readLoadedAreas(deck, console, problem);
}

bool readRestOfDeck(RecordReader& deck, RecordWriter& console, Problem& problem) {
    if (hasAreaErrors(problem)) return false;
    refuse(deck, checkCountsForComputation(problem.control));
    refuse(deck, checkLoadedAreaSizes(problem));
    ControlParameters& c = problem.control;
    deck.readFree({FreeItem::integer(c.spreadAreaCount)}, "spread-area count");
    warn(console, slips(deck, "spread-area count", kSpreadCountFields));
    // A negative count is taken as no spread areas, before the check sees it. The spread method
    // record is read even then, so the deck must still hold it.
    if (c.spreadAreaCount < 0) c.spreadAreaCount = 0;
    refuse(deck, checkSpreadAreaCount(c, deck.lineNumber()));
    deck.readFree({FreeItem::integer(c.spreadMethod)}, "spread method");
    warn(console, slips(deck, "spread method", kSpreadMethodFields));
    refuse(deck, checkSpreadMethod(c, deck.lineNumber()));
    for (int t = 0; t < c.spreadAreaCount; ++t) {
        // Spread areas follow the loaded areas in the same array while areaCount stays as it was:
        // with 3 loaded areas, the first spread area is areas[3].
        LoadedArea& a = problem.areas[c.areaCount + t];
        // The shape and method are not in the area's own record. They are set before the size
        // check, which sees the area only through the problem.
        a.shape = Spread;
        a.spreadMethod = c.spreadMethod;
        std::int32_t unused = 0;
        // The order differs from a loaded area's record: there is no slope, the level comes sixth,
        // and the total load comes last and goes into the loading field.
        deck.readFree(
            {FreeItem::integer(unused), FreeItem::real(a.x), FreeItem::real(a.y),
             FreeItem::real(a.xLength), FreeItem::real(a.yLength), FreeItem::real(a.elevation),
             FreeItem::real(a.upperDepth), FreeItem::real(a.lowerDepth), FreeItem::real(a.loading)},
            recordName("spread area", t + 1));
        warn(console, slips(deck, recordName("spread area", t + 1), kSpreadAreaFields));
        a.deckLine = deck.lineNumber();
        refuse(deck, checkAreaSize(problem, c.areaCount + t));
    }
    return true;
}

}  // namespace settle
