/*
 * Carries consolidation input from Python objects into ConsolidationData and back, and turns
 * computed results into a dictionary of NumPy arrays. On the way in, the fields and lists are
 * copied first, each list cut to the capacity of its array, and the rules are checked once at the
 * end against the finished data and the Problem it belongs to. The IDs by which stages name their
 * areas travel beside the data until that check, because a stage itself holds just an area index.
 * The way out uses the same dictionary keys, area numbering from 1 and percent for secondary
 * strain, so that its result can be read in again.
 */
#include "bindings/ConsolidationConversion.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "bindings/PythonSource.h"
#include "model/ConsolidationRules.h"
#include "record/UnitNumbers.h"

namespace settle::bindings {

namespace {

// C_alpha_eps is given in percent and held as a fraction, as the reader
// takes it from the file (secondaryStrainOfPercent).
constexpr double kPercent = 100.0;

// Both the values read from Python and the candidates tried in percentOfFraction go through this
// one conversion, so the two are rounded alike and can be compared exactly.
double fractionOfPercent(double percent) {
    return secondaryStrainOfPercent(percent);
}

// The percent whose fraction is held. Near fraction * 100, a few units in
// the last place either side, more than one percent may give the fraction:
// the one with the fewest digits is the one a file or a user would write
// (0.9, not 0.9000000000000001), and of equal digits the nearest.
double percentOfFraction(double fraction) {
    // The product is rounded, so converting it back need not give the same fraction; it serves as
    // the centre of the search.
    const double guess = fraction * kPercent;
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    // The length counts its characters, so a sign, a point or an exponent counts as well: 0.9
    // gives 3, 0.25 gives 4.
    const auto digits = [](double value) {
        std::array<char, 32> text{};
        return std::to_chars(text.data(), text.data() + text.size(), value).ptr - text.data();
    };
    // The guess is returned as it is when no candidate gives the fraction back, as with a NaN,
    // which equals nothing.
    double best = guess;
    auto bestDigits = std::numeric_limits<std::ptrdiff_t>::max();
    // Starts 16 representable values below the guess, so that the loop below tries 33 neighbours
    // in rising order with the guess in the middle.
    double candidate = guess;
    for (int i = 0; i < 16; ++i)
        candidate = std::nextafter(candidate, -std::numeric_limits<double>::infinity());
    for (int i = -16; i <= 16; ++i) {
        // Exact equality is meant here: a percent that gives a fraction differing in the last bit
        // would change the data on a round trip.
        if (fractionOfPercent(candidate) == fraction) {
            const auto d = digits(candidate);
            // The first match is taken, as bestDigits starts at the largest value. After that
            // fewer characters win over nearness; at equal length and equal distance the lower
            // candidate, met first, stays.
            if (d < bestDigits ||
                (d == bestDigits && std::fabs(candidate - guess) < std::fabs(best - guess))) {
                best = candidate;
                bestDigits = d;
            }
        }
        candidate = std::nextafter(candidate, std::numeric_limits<double>::infinity());
    }
    return best;
}

// The result is a view into the caller's characters and must not outlive them. For "A1" followed
// by two blanks the last other character is at 1, so two characters are kept; a text of blanks
// alone gives an empty view. Tabs are not cut.
std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// A Latin-1 text of any length, as an ID between quotes may be.
constexpr std::size_t kAnyLength = std::numeric_limits<std::size_t>::max();

// Latin-1 gives each byte a character of its own, so no byte in an ID can make the decoding fail,
// as it could with UTF-8.
py::str latin1(std::string_view text) {
    PyObject* s =
        PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
    if (s == nullptr) throw py::error_already_set();
    // The decoder returns a new reference; stealing it hands over that ownership without a second
    // count, which would leak the string.
    return py::reinterpret_steal<py::str>(s);
}

// A keyword of the file, in any case, as the reader takes it.
std::string keyword(const Source& in, py::handle value, const std::string& record) {
    std::string word = in.text(value, kAnyLength, record);
    // Just the letters a to z are changed, whatever the locale: "Square" becomes "SQUARE", and
    // other characters stay to be refused by the caller's comparison.
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return word;
}

// A list's records as the data holds them: those within the capacity. The
// count is the list's length, but one past the capacity at most: the rules
// refuse such a count in their order, before they look at any of its
// records, and for times and drain sets in the words the reader gives the
// first record past the capacity.
struct Held {
    // Bounds the copying loops: no more than the array can hold.
    std::int32_t records;
    // Goes into the data as its count and may be one more than records, so it must not index an
    // array before the rules have passed it.
    std::int32_t count;
};

// With a capacity of 10, a list of 4 gives 4 and 4, a list of 10 gives 10 and 10, and a list of 25
// gives 10 and 11.
Held held(const py::list& items, int capacity) {
    const std::int32_t count = countOf(items);
    return {std::min(count, capacity), std::min(count, capacity + 1)};
}

void readTimes(const Source& in, py::handle source, ConsolidationData& data) {
    const std::string record(kTimesRecord);
    py::list times = in.list(source, "times", record);
    const Held n = held(times, kMaxTimes);
    for (std::int32_t k = 0; k < n.records; ++k)
        data.times[k] = in.numberValue(times[k], "time " + std::to_string(k + 1), record);
    // The clipped count, not the number copied, is stored: storing n.records would make a list
    // that is too long look like one that just fits, and the surplus would be dropped in silence.
    data.timeCount = n.count;
}

void readLayers(const Source& in, py::handle source, ConsolidationData& data) {
    py::list layers = in.list(source, "layers", "layers");
    const Held n = held(layers, kMaxLayers);
    for (std::int32_t i = 0; i < n.records; ++i) {
        const std::string what = drainageLayerName(i);
        py::handle l = layers[i];
        LayerDrainage& layer = data.layers[i];
        layer.consolidates = in.flag(l, "consolidates", what);
        layer.cv = in.number(l, "cv", what);
        // Python gives percent, as the file does; the data holds the fraction.
        // consolidationToPython undoes this with percentOfFraction.
        layer.secondaryStrain = fractionOfPercent(in.number(l, "secondary_strain", what));
        layer.secondaryStart = in.number(l, "secondary_start", what);
        layer.fileLine = in.line(l, "file_line", what);
    }
    data.layerCount = n.count;
}

void readDrains(const Source& in, py::handle source, ConsolidationData& data) {
    py::list drains = in.list(source, "drains", "drain sets");
    const Held n = held(drains, kMaxDrainSets);
    for (std::int32_t d = 0; d < n.records; ++d) {
        const std::string what = drainSetName(d);
        py::handle s = drains[d];
        DrainSet& set = data.drains[d];
        set.xMin = in.number(s, "x_min", what);
        set.yMin = in.number(s, "y_min", what);
        set.xMax = in.number(s, "x_max", what);
        set.yMax = in.number(s, "y_max", what);
        set.depth = in.number(s, "depth", what);
        set.spacing = in.number(s, "spacing", what);
        const std::string pattern = keyword(in, in.field(s, "pattern", what), what + " pattern");
        // The comparison uses the names that consolidationToPython writes, so the two directions
        // cannot drift apart when a name changes.
        if (pattern == drainPatternName(DrainPattern::Square))
            set.pattern = DrainPattern::Square;
        else if (pattern == drainPatternName(DrainPattern::Triangular))
            set.pattern = DrainPattern::Triangular;
        else
            in.reject(what, "the drain pattern is SQUARE or TRIANGULAR", FailureKind::Syntax);
        set.drainDiameter = in.number(s, "drain_diameter", what);
        set.smearDiameter = in.number(s, "smear_diameter", what);
        set.permeabilityRatio = in.number(s, "permeability_ratio", what);
        set.ch = in.number(s, "ch", what);
        set.dischargeCapacity = in.number(s, "discharge_capacity", what);
        set.horizontalPermeability = in.number(s, "horizontal_permeability", what);
        set.fileLine = in.line(s, "file_line", what);
    }
    data.drainSetCount = n.count;
}

// The ID by which each load stage names its area; none for a number.
using StageIds = std::array<std::optional<std::string>, kMaxAreas>;

// Fills the stages and, for those that name their area by a string, the matching entry of ids; the
// other entries stay empty, which is how checkConverted tells an unknown ID from a bad number.
void readStages(const Source& in, py::handle source, const Problem& problem,
                ConsolidationData& data, StageIds& ids) {
    py::list stages = in.list(source, "stages", "loads");
    const Held n = held(stages, kMaxAreas);
    for (std::int32_t s = 0; s < n.records; ++s) {
        const std::string what = loadStageName(s);
        py::handle g = stages[s];
        LoadStage& stage = data.stages[s];
        stage.fileLine = in.line(g, "file_line", what);
        py::object area = in.field(g, "area", what);
        // A string is taken as an ID even when it consists of digits: "3" looks for an area with
        // that ID, while the integer 3 means the third area, index 2.
        if (PyUnicode_Check(area.ptr())) {
            ids[s] = in.text(area, kAnyLength, what + " area");
            // -1 when no area, or several, has the ID: see checkConverted.
            stage.area = areaWithId(problem, *ids[s]);
        } else {
            // The lowest 32-bit integer is kept as it is, because taking 1 from it would overflow;
            // it stays negative and so out of range. A 0 becomes -1.
            const std::int32_t number = in.integerValue(area, what + " area", what);
            // The position 1 to N; one out of range is the rule's to refuse.
            stage.area = number == std::numeric_limits<std::int32_t>::min() ? number : number - 1;
        }
        stage.start = in.number(g, "start", what);
        stage.duration = in.number(g, "duration", what);
        // None means that the load stays in place; removal_duration is then not read at all.
        py::object removal = in.field(g, "removal_start", what);
        stage.removed = !removal.is_none();
        if (stage.removed) {
            stage.removalStart = in.numberValue(removal, what + " removal_start", what);
            stage.removalDuration = in.number(g, "removal_duration", what);
        }
    }
    data.stageCount = n.count;
}

// Every rule of the reader, in its order: a stage whose ID names no area,
// or several, breaks the rule of its ID where the reader would find it.
RuleCheck checkConverted(const Problem& problem, const ConsolidationData& data,
                         const StageIds& ids) {
    // The general rules see an unmatched ID just as area -1, the same as the number 0, so their
    // finding may need to be replaced by one that speaks of the ID.
    RuleCheck broken = checkConsolidationRules(problem, data);
    // When the stage count itself is refused, the first finding stands. The count may then be one
    // past the capacity, and the loop below would index beyond the stages and ids.
    if (!broken || checkStageCount(problem, data.stageCount, 0)) return broken;
    for (int s = 0; s < data.stageCount; ++s) {
        const LoadStage& stage = data.stages[s];
        // Replaced only if the first broken rule concerns this very stage; a rule broken earlier,
        // on another record, is still the one reported.
        if (ids[s] && stage.area < 0 && broken->record == loadStageName(s))
            return checkLoadAreaId(problem, *ids[s], s, stage.fileLine);
    }
    return broken;
}

// An area as a stage names it: by the ID that is its own, else by number.
py::object areaToPython(const Problem& problem, int area) {
    // The upper bound takes the smaller of the declared count and the capacity, since the index
    // goes straight into the areas array.
    if (area >= 0 && area < std::min(problem.control.areaCount, kMaxAreas)) {
        const std::string_view id = withoutTrailingBlanks(problem.areas[area].id.view());
        // The ID is used only if looking it up leads back to this same area. If two areas share an
        // ID the lookup gives -1, and the stage is named by number, so that reading it again finds
        // the right area.
        if (!id.empty() && areaWithId(problem, id) == area) return latin1(id);
    }
    // Index 2 is shown as 3, which readStages turns back into 2.
    return py::int_(area + 1);
}

// Copies a flat vector into a new array of the given shape, with the last index running fastest:
// for a shape of 2, 3, 4, the element at 1, 2, 3 is value (1 * 3 + 2) * 4 + 3 = 23 of 24.
template <typename T>
py::array_t<T> array(const std::vector<T>& values, std::vector<py::ssize_t> shape) {
    py::array_t<T> a(shape);
    // Must come before the copy: a longer vector would write past the array's end, and a shorter
    // one would leave elements unset.
    if (static_cast<std::size_t>(a.size()) != values.size())
        throw std::logic_error("consolidation results of " + std::to_string(values.size()) +
                               " values for an array of " + std::to_string(a.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

// A time not reached (held below 0) as NaN.
py::array_t<double> reachedTimes(const std::vector<double>& times) {
    // Every entry below 0 turns into NaN, while a time of exactly 0 counts as reached and is kept.
    py::array_t<double> a(static_cast<py::ssize_t>(times.size()));
    double* out = a.mutable_data();
    for (std::size_t p = 0; p < times.size(); ++p)
        out[p] = times[p] < 0.0 ? std::numeric_limits<double>::quiet_NaN() : times[p];
    return a;
}

}  // namespace

// The counts index the arrays directly, so the data must already have counts within the
// capacities, as data that passed the rules does.
py::dict consolidationToPython(const ConsolidationData& data, const Problem& problem) {
    py::dict out;
    out["unit_system"] = data.unitSystem;
    out["time_unit"] = timeUnitName(data.timeUnit);
    py::list times;
    for (int k = 0; k < data.timeCount; ++k) times.append(data.times[k]);
    out["times"] = times;

    py::list layers;
    for (int i = 0; i < data.layerCount; ++i) {
        const LayerDrainage& l = data.layers[i];
        py::dict d;
        d["consolidates"] = l.consolidates;
        d["cv"] = l.cv;
        // Gives the short percent a user would have typed, which still converts to exactly the
        // fraction held.
        d["secondary_strain"] = percentOfFraction(l.secondaryStrain);
        d["secondary_start"] = l.secondaryStart;
        d["file_line"] = l.fileLine;
        layers.append(d);
    }
    out["layers"] = layers;
    out["bottom_drains"] = data.bottomDrains;

    py::list drains;
    for (int n = 0; n < data.drainSetCount; ++n) {
        const DrainSet& s = data.drains[n];
        py::dict d;
        d["x_min"] = s.xMin;
        d["y_min"] = s.yMin;
        d["x_max"] = s.xMax;
        d["y_max"] = s.yMax;
        d["depth"] = s.depth;
        d["spacing"] = s.spacing;
        d["pattern"] = drainPatternName(s.pattern);
        d["drain_diameter"] = s.drainDiameter;
        d["smear_diameter"] = s.smearDiameter;
        d["permeability_ratio"] = s.permeabilityRatio;
        d["ch"] = s.ch;
        d["discharge_capacity"] = s.dischargeCapacity;
        d["horizontal_permeability"] = s.horizontalPermeability;
        d["file_line"] = s.fileLine;
        drains.append(d);
    }
    out["drains"] = drains;

    py::list stages;
    for (int n = 0; n < data.stageCount; ++n) {
        const LoadStage& s = data.stages[n];
        py::dict d;
        d["area"] = areaToPython(problem, s.area);
        d["start"] = s.start;
        d["duration"] = s.duration;
        // The cast gives both branches of the conditional one common type, as a float object and
        // None have none otherwise.
        d["removal_start"] = s.removed ? py::object(py::float_(s.removalStart)) : py::none();
        // Without a removal the duration is written as 0, whatever the stage holds, so that no
        // stale value reaches Python.
        d["removal_duration"] = s.removed ? s.removalDuration : 0.0;
        d["file_line"] = s.fileLine;
        stages.append(d);
    }
    out["stages"] = stages;
    return out;
}

// The data is filled in place before the rules run, so after a refusal it holds the refused values
// and must not be used.
void consolidationFromPython(py::handle source, const Problem& problem, const std::string& name,
                             ConsolidationData& data) {
    StageIds ids;
    const Source in(name, kConsolidationUnit);
    data.unitSystem = in.integer(source, "unit_system", std::string(kUnitsRecord));
    const std::string unit =
        keyword(in, in.field(source, "time_unit", std::string(kTimeUnitRecord)),
                std::string(kTimeUnitRecord));
    if (unit == timeUnitName(TimeUnit::Days))
        data.timeUnit = TimeUnit::Days;
    else if (unit == timeUnitName(TimeUnit::Years))
        data.timeUnit = TimeUnit::Years;
    else
        in.reject(std::string(kTimeUnitRecord), "the time unit is DAYS or YEARS",
                  FailureKind::Syntax);
    readTimes(in, source, data);
    data.bottomDrains = in.flag(source, "bottom_drains", std::string(kBottomRecord));
    readLayers(in, source, data);
    readDrains(in, source, data);
    readStages(in, source, problem, data, ids);
    // Comes last because the rules look at the whole data together with the problem, and need the
    // IDs collected by readStages.
    refuseIfBroken(checkConverted(problem, data, ids), in.unit(), in.name());
}

py::dict consolidationResultsToPython(const ConsolidationResults& r) {
    const py::ssize_t t = r.timeCount, p = r.pointCount, l = r.layerCount;
    // The number of nodes is taken from the depth list; node_excess is checked against it, as one
    // list of depths serves every time and point.
    const py::ssize_t nodes = static_cast<py::ssize_t>(r.nodeDepth.size());
    py::dict out;
    out["time"] = array(r.times, {t});
    out["primary"] = array(r.primary, {t, p, l});
    out["secondary"] = array(r.secondary, {t, p, l});
    out["layer_degree"] = array(r.layerDegree, {t, p, l});
    out["layer_excess"] = array(r.layerExcess, {t, p, l});
    out["total_primary"] = array(r.totalPrimary, {t, p});
    out["total"] = array(r.total, {t, p});
    out["degree_by_settlement"] = array(r.degreeBySettlement, {t, p});
    out["degree_by_pore_pressure"] = array(r.degreeByPorePressure, {t, p});
    out["final_primary"] = array(r.finalPrimary, {p});
    out["final_layer_primary"] = array(r.finalLayerPrimary, {p, l});
    out["time50"] = reachedTimes(r.time50);
    out["time90"] = reachedTimes(r.time90);
    out["node_depth"] = array(r.nodeDepth, {nodes});
    out["node_excess"] = array(r.nodeExcess, {t, p, nodes});
    out["stage_ends"] = array(r.stageEnds, {static_cast<py::ssize_t>(r.stageEnds.size())});
    return out;
}

}  // namespace settle::bindings
