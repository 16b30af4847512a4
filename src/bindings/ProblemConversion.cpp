/*
 * Copies a problem between the fixed-capacity records and Python values, checking the values on
 * the way in. There, problemFromPython takes the title and unit system, then the lists, whose
 * lengths become the counts, and then the layers, compressibilities, points, loaded areas and
 * spread areas. The readers write into the problem itself and then ask the rule functions about it
 * by index, so a record must be stored before its check, and the counts before the records. A
 * broken rule leaves by exception with the problem partly filled, while failed loaded areas are
 * collected in the problem instead.
 */
#include "bindings/ProblemConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "bindings/PythonSource.h"
#include "model/DeckValues.h"
#include "model/DiagnosticNames.h"
#include "model/Rules.h"
#include "record/Failure.h"
#include "record/StoredNumber.h"
#include "record/UnitNumbers.h"

namespace settle::bindings {

namespace {

// Only trailing blanks are dropped: "  AB  " comes out as "  AB", and a text of nothing but blanks
// as an empty string.
template <int N>
py::str textToPython(const FixedText<N>& text) {
    std::string_view v = text.view();
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    // Deck bytes are kept one to one as characters U+0000 to U+00FF.
    PyObject* s = PyUnicode_DecodeLatin1(v.data(), static_cast<Py_ssize_t>(v.size()), nullptr);
    // Latin-1 has a character for every byte, so a null here comes from Python itself, for
    // instance when memory runs out, and its pending error is passed on.
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

// The deck lines of a curve's points, when there is one per point; a list
// of any other length (the curve edited to more or fewer points, or to a
// slope) says nothing of these points, and they get none.
void pointDeckLines(const Source& in, py::handle object, const std::string& record,
                    std::size_t points, std::array<std::int32_t, kMaxCurvePoints>& lines) {
    // Zeroed first, so that each early return below leaves "no line" for the points and nothing of
    // what the array held before.
    lines.fill(0);
    py::object value = Source::optionalField(object, "point_deck_lines");
    if (!value || value.is_none()) return;
    // A Python text is a sequence too and has to be excluded by its type; otherwise one of the
    // right length would be read character by character.
    if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value))
        in.reject(record, record + " point_deck_lines is not a list");
    py::sequence items(value);
    // The length is compared before an element is read. With 3 lines for 4 points the list is
    // passed over whole, even if it holds something that is not a line number.
    if (items.size() != points) return;
    for (std::size_t k = 0; k < points; ++k)
        lines[k] =
            in.lineValue(items[k], record + " point_deck_lines " + std::to_string(k + 1), record);
}

template <int N>
void text(const Source& in, py::handle value, FixedText<N>& out, const std::string& record) {
    // N is the capacity of the field and the limit given to the source, so a text that is too long
    // is refused and not cut.
    out.assign(in.text(value, static_cast<std::size_t>(N), record));
}

// The deck line of a record: 0 when the object has none (built in Python).
std::int32_t deckLine(const Source& in, py::handle object, const std::string& record) {
    return in.line(object, "deck_line", record);
}

// The deck's rules, located at the line the record was read from (0 for a
// record built in Python: the diagnostic then names the record alone, as the
// library does).
void refuse(const Source& in, const RuleCheck& check) {
    refuseIfBroken(check, kDeckUnit, in.name());
}

// The lists of the problem; their lengths are the deck's counts.
struct Lists {
    // The lists are taken from the object once and held here, so that the readers walk the same
    // lists whose lengths were counted.
    py::list layers;
    py::list compressibilities;
    py::list points;
    py::list areas;
    py::list spread;
};

Lists readLists(const Source& in, py::handle source, ControlParameters& c) {
    // Each count is checked as its list is taken, in the reader's order.
    Lists l;
    // checkCounts looks at the control record as a whole. The counts not taken yet must be 0, or
    // an earlier value in them could be reported in place of the list just read.
    c.layerCount = c.compressibilityCount = c.pointCount = c.areaCount = 0;
    l.layers = in.list(source, "layers", "counts");
    c.layerCount = countOf(l.layers);
    // Refusing here, before the next list is fetched, decides which failure is reported: with too
    // many layers and a compressibilities attribute that is no list, the layers are named.
    refuse(in, checkCounts(c, 0));
    l.compressibilities = in.list(source, "compressibilities", "counts");
    c.compressibilityCount = countOf(l.compressibilities);
    refuse(in, checkCounts(c, 0));
    l.points = in.list(source, "points", "counts");
    c.pointCount = countOf(l.points);
    refuse(in, checkCounts(c, 0));
    l.areas = in.list(source, "areas", "counts");
    c.areaCount = countOf(l.areas);
    refuse(in, checkCounts(c, 0));
    // The spread areas are only fetched here. Their number is counted and checked in
    // readSpreadAreas, once the loaded areas have passed.
    l.spread = in.list(source, "spread_areas", "spread-area count");
    return l;
}

void readLayers(const Source& in, const py::list& layers, Problem& problem) {
    const ControlParameters& c = problem.control;
    // Layer i lies between boundaryDepths[i] and boundaryDepths[i + 1], so the first boundary is
    // depth 0. Bottom depths of 5 and 12 give the boundaries 0, 5 and 12.
    problem.boundaryDepths[0] = 0.0f;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const int index = static_cast<int>(i);
        const std::string what = recordName("soil layer", index + 1);
        SoilLayer& layer = problem.layers[i];
        py::handle l = layers[i];
        layer.number = in.integer(l, "number", what);
        layer.bottomDepth = in.real(l, "bottom_depth", what);
        layer.unitWeightAsRead = in.real(l, "unit_weight", what);
        layer.compressibilityNumber = in.integer(l, "compressibility", what);
        layer.thicknessFactor = in.real(l, "thickness_factor", what);
        layer.deckLine = deckLine(in, l, what);
        // This rule comes before the unit weight is scaled and the bottom boundary stored. For a
        // layer that breaks several rules, moving it would change which diagnostic is given.
        refuse(in, checkLayerCompressibility(problem, index));
        problem.boundaryDepths[i + 1] = layer.bottomDepth;
        // Scaled as the reader scales it: a mass density beyond single
        // precision is the computation's to refuse, at the layer.
        layer.unitWeight = unitWeightAsHeld(layer.unitWeightAsRead, c.unitSystem);
        // Needs the boundary and the scaled unit weight of this layer, so it stays after both
        // assignments.
        refuse(in, checkLayerValues(problem, index));
    }
}

void readCompressibilities(const Source& in, const py::list& comps, Problem& problem) {
    for (std::size_t j = 0; j < comps.size(); ++j) {
        const int index = static_cast<int>(j);
        const std::string what = recordName("compressibility", index + 1);
        Compressibility& comp = problem.compressibilities[j];
        py::handle c = comps[j];
        comp.number = in.integer(c, "number", what);
        comp.deckLine = deckLine(in, c, what);
        text(in, in.field(c, "source", what), comp.sourceText, what + " source");
        py::list strains = in.list(c, "strains", what);
        py::list pressures = in.list(c, "pressures", what);
        // The loop below takes both lists by one index, and this equality is what makes
        // pressures[k] exist for each strain.
        if (strains.size() != pressures.size())
            in.reject(what, what + " has " + std::to_string(strains.size()) + " strains and " +
                                std::to_string(pressures.size()) + " pressures");
        // A count of 0 marks a compressibility given by its slope. A single strain also gives 0
        // here and is refused in the else branch, with a message of its own.
        comp.pointCount = strains.size() >= 2 ? countOf(strains) : 0;
        refuse(in, checkCurvePointCount(problem, index));
        if (strains.size() >= 2) {
            // Comes after checkCurvePointCount, because the line array has room for
            // kMaxCurvePoints entries and is filled by the length of the list.
            pointDeckLines(in, c, what, strains.size(), comp.pointDeckLine);
            for (std::size_t k = 0; k < strains.size(); ++k) {
                const std::string point = what + " curve point " + std::to_string(k + 1);
                comp.strain[k] =
                    percentToFraction(in.realValue(strains[k], point + " strain", point));
                comp.pressure[k] = in.realValue(pressures[k], point + " pressure", point);
                // Each point is checked as soon as it is stored, so the first bad point is named
                // before a wrong type in a later one is met. A slope on the object is not looked
                // at when there is a curve.
                refuse(in, checkCurvePoint(problem, index, static_cast<int>(k)));
            }
        } else {
            if (!strains.empty())
                in.reject(what, what + " has one curve point; a curve needs two or more");
            // With no points to match, this clears the lines, and it still refuses a
            // point_deck_lines that is not a list.
            pointDeckLines(in, c, what, 0, comp.pointDeckLine);
            // A slope of None means that none was given and gets this message; an object without
            // the attribute is refused by field itself.
            if (in.field(c, "slope", what).is_none())
                in.reject(what, what + " has neither a curve nor a slope");
            // Rounded to single precision in percent first and divided afterwards, as for the
            // strains: a slope of 15 percent is held as about 0.15. Dividing in double precision
            // first could end in a different last bit.
            comp.slope = percentToFraction(in.real(c, "slope", what));
        }
    }
}

void readPoints(const Source& in, const py::list& points, Problem& problem) {
    for (std::size_t p = 0; p < points.size(); ++p) {
        const std::string what = recordName("settlement point", static_cast<int>(p) + 1);
        SettlementPoint& point = problem.points[p];
        py::handle s = points[p];
        point.number = in.integer(s, "number", what);
        point.x = in.real(s, "x", what);
        point.y = in.real(s, "y", what);
        point.firstLayer = in.integer(s, "first_layer", what);
        point.deckLine = deckLine(in, s, what);
        // The rule receives the whole problem, so the layer count set by readLists must already
        // stand in it.
        refuse(in, checkPointFirstLayer(problem, static_cast<int>(p)));
    }
}

void readLoadedAreas(const Source& in, const py::list& areas, Problem& problem) {
    for (std::size_t n = 0; n < areas.size(); ++n) {
        const std::string what = recordName("loaded area", static_cast<int>(n) + 1);
        LoadedArea& a = problem.areas[n];
        py::handle s = areas[n];
        text(in, in.field(s, "id", what), a.id, what + " ID");
        a.shape = in.integer(s, "shape", what);
        a.x = in.real(s, "x", what);
        a.y = in.real(s, "y", what);
        a.xLength = in.real(s, "x_length", what);
        a.yLength = in.real(s, "y_length", what);
        a.slope = in.real(s, "slope", what);
        a.loading = in.real(s, "load", what);
        a.elevation = in.real(s, "elevation", what);
        a.deckLine = deckLine(in, s, what);
        // Not passed to refuse: a failed area is noted in the problem's error lists and the loop
        // goes on, so one pass gathers all the areas that fail. problemFromPython looks at the
        // lists afterwards.
        checkLoadedArea(problem, static_cast<int>(n));
    }
}

// The spread areas, under the rules of their records: the number of areas in
// all, the spread method when there are spread areas, and the sides of each.
void readSpreadAreas(const Source& in, py::handle source, const py::list& spread,
                     Problem& problem) {
    ControlParameters& c = problem.control;
    // Count and method are both stored before either is checked, since the rule for the method
    // depends on whether there are spread areas. The method is therefore required even when the
    // list is empty.
    c.spreadAreaCount = countOf(spread);
    c.spreadMethod = in.integer(source, "spread_method", "spread method");
    refuse(in, checkSpreadAreaCount(c, 0));
    refuse(in, checkSpreadMethod(c, 0));
    for (std::size_t t = 0; t < spread.size(); ++t) {
        const std::string what = recordName("spread area", static_cast<int>(t) + 1);
        // Spread areas follow the loaded areas in the same array: with 3 loaded areas, the first
        // spread area goes to areas[3]. The check of the count above must come before this
        // indexing.
        LoadedArea& a = problem.areas[c.areaCount + t];
        py::handle s = spread[t];
        // Shape and method are set here and not read from the object; one method, taken from the
        // problem, holds for all the spread areas.
        a.shape = Spread;
        a.spreadMethod = c.spreadMethod;
        a.x = in.real(s, "x", what);
        a.y = in.real(s, "y", what);
        a.xLength = in.real(s, "x_length", what);
        a.yLength = in.real(s, "y_length", what);
        a.elevation = in.real(s, "elevation", what);
        a.upperDepth = in.real(s, "upper_depth", what);
        a.lowerDepth = in.real(s, "lower_depth", what);
        a.loading = in.real(s, "load", what);
        a.deckLine = deckLine(in, s, what);
        refuse(in, checkAreaSize(problem, c.areaCount + static_cast<int>(t)));
    }
}

}  // namespace

// Builds new Python objects throughout, so the result does not depend on the problem once it is
// returned. Only the entries within the counts are visited; the rest of the fixed arrays is left
// out.
py::dict problemToPython(const Problem& problem) {
    const ControlParameters& c = problem.control;
    py::dict out;
    out["title"] = py::make_tuple(textToPython(c.titleLines[0]), textToPython(c.titleLines[1]));
    out["unit_system"] = c.unitSystem;
    out["spread_method"] = c.spreadMethod;

    py::list layers;
    for (int i = 0; i < c.layerCount; ++i) {
        const SoilLayer& l = problem.layers[i];
        py::dict d;
        d["number"] = l.number;
        // Widening a float to a double is exact, so a depth handed back unchanged rounds to the
        // same float in readLayers.
        d["bottom_depth"] = static_cast<double>(l.bottomDepth);
        // The unit weight as the deck wrote it, when it is the one the layer
        // holds scaled.
        const float weight = unitWeightAsHeld(l.unitWeightAsRead, c.unitSystem) == l.unitWeight
                                 ? l.unitWeightAsRead
                                 : unitWeightForDeck(l.unitWeight, c.unitSystem);
        // When the held weight no longer matches the scaled deck value, because it was changed
        // after reading, the number given out is converted back from the held one.
        d["unit_weight"] = static_cast<double>(weight);
        d["compressibility"] = l.compressibilityNumber;
        d["thickness_factor"] = static_cast<double>(l.thicknessFactor);
        d["deck_line"] = l.deckLine;
        layers.append(d);
    }
    out["layers"] = layers;

    py::list comps;
    for (int j = 0; j < c.compressibilityCount; ++j) {
        const Compressibility& comp = problem.compressibilities[j];
        py::dict d;
        d["number"] = comp.number;
        d["source"] = textToPython(comp.sourceText);
        py::list strains, pressures, pointLines;
        // The same test as in readCompressibilities: two points or more make a curve, and anything
        // less means that the slope counts.
        if (comp.pointCount >= 2) {
            for (int k = 0; k < comp.pointCount; ++k) {
                strains.append(static_cast<double>(fractionToPercent(comp.strain[k])));
                pressures.append(static_cast<double>(comp.pressure[k]));
                pointLines.append(comp.pointDeckLine[k]);
            }
            // None together with filled lists tells a curve, and a number together with empty
            // lists tells a slope; on the way back the length of the lists decides.
            d["slope"] = py::none();
        } else {
            d["slope"] = static_cast<double>(fractionToPercent(comp.slope));
        }
        d["strains"] = strains;
        d["pressures"] = pressures;
        d["deck_line"] = comp.deckLine;
        d["point_deck_lines"] = pointLines;
        comps.append(d);
    }
    out["compressibilities"] = comps;

    py::list points;
    for (int p = 0; p < c.pointCount; ++p) {
        const SettlementPoint& s = problem.points[p];
        py::dict d;
        d["number"] = s.number;
        d["x"] = static_cast<double>(s.x);
        d["y"] = static_cast<double>(s.y);
        d["first_layer"] = s.firstLayer;
        d["deck_line"] = s.deckLine;
        points.append(d);
    }
    out["points"] = points;

    py::list areas, spread;
    // Runs over loaded and spread areas together, as they share one array. The keys they have in
    // common are set first.
    for (int n = 0; n < problem.totalAreaCount(); ++n) {
        const LoadedArea& a = problem.areas[n];
        py::dict d;
        d["x"] = static_cast<double>(a.x);
        d["y"] = static_cast<double>(a.y);
        d["x_length"] = static_cast<double>(a.xLength);
        d["y_length"] = static_cast<double>(a.yLength);
        d["elevation"] = static_cast<double>(a.elevation);
        d["load"] = static_cast<double>(a.loading);
        d["deck_line"] = a.deckLine;
        // The position alone separates the kinds: with 3 loaded areas, n = 0 to 2 are loaded and n
        // = 3 onwards are spread.
        if (n < c.areaCount) {
            d["id"] = textToPython(a.id);
            d["shape"] = a.shape;
            d["slope"] = static_cast<double>(a.slope);
            areas.append(d);
        } else {
            d["upper_depth"] = static_cast<double>(a.upperDepth);
            d["lower_depth"] = static_cast<double>(a.lowerDepth);
            spread.append(d);
        }
    }
    out["areas"] = areas;
    out["spread_areas"] = spread;
    return out;
}

void problemFromPython(py::handle source, const std::string& name, Problem& problem) {
    const Source in(name, kDeckUnit);
    ControlParameters& c = problem.control;
    py::object title = in.field(source, "title", "title");
    // The order of the tests matters: the length is asked only of something known to be a
    // sequence, and a two-character text would otherwise pass as two lines.
    if (!py::isinstance<py::sequence>(title) || py::isinstance<py::str>(title) ||
        py::len(title) != 2)
        in.reject("title", "the title is not two lines");
    py::sequence lines(title);
    for (int line = 0; line < 2; ++line)
        text(in, lines[line], c.titleLines[line], recordName("title line", line + 1));
    // The reader skips a byte-order mark at the start of the deck.
    if (c.titleLines[0].view().starts_with("\xEF\xBB\xBF"))
        in.reject(
            "title line 1",
            "title line 1 begins with the bytes of a byte-order mark, which the reader skips");
    // Must be set before readLayers, which scales each unit weight by it.
    c.unitSystem = in.integer(source, "unit_system", "unit system");

    const Lists lists = readLists(in, source, c);
    readLayers(in, lists.layers, problem);
    readCompressibilities(in, lists.compressibilities, problem);
    readPoints(in, lists.points, problem);
    readLoadedAreas(in, lists.areas, problem);
    // As in the deck: loaded areas that fail their checks are listed, and
    // nothing after them is checked or read.
    if (hasAreaErrors(problem)) return;
    refuse(in, checkCountsForComputation(c));
    refuse(in, checkLoadedAreaSizes(problem));
    // Comes last because it counts the spread areas and places them after the loaded ones, relying
    // on an areaCount that has been checked.
    readSpreadAreas(in, source, lists.spread, problem);
}

}  // namespace settle::bindings
