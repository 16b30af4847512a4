#include "report/RunWarnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/DiagnosticNames.h"
#include "model/ValueText.h"
#include "record/Layout.h"
#include "report/ProblemTables.h"
#include "report/ResultTables.h"
#include "report/ResultsFile.h"
#include "report/UnitHeadings.h"
#include "settlement/CompressibilityRelation.h"

namespace settle {

namespace {

// A set of 0-based positions (layers, points or areas), at most 64.
class Positions {
  public:
    void add(int i) { bits_ |= std::uint64_t{1} << i; }
    bool empty() const { return bits_ == 0; }

    // "layer 3" or "layers 1, 3, 4", the positions counted from 1.
    std::string listed(std::string_view singular, std::string_view plural) const {
        std::string text;
        int count = 0;
        for (int i = 0; i < 64; ++i) {
            if ((bits_ >> i & 1) == 0) continue;
            text += count++ == 0 ? " " : ", ";
            text += std::to_string(i + 1);
        }
        return std::string(count == 1 ? singular : plural) + text;
    }

  private:
    std::uint64_t bits_ = 0;
};

void warn(RecordWriter& console, const std::string& text) {
    console.writeRecord("warning: " + text);
}

void warnPointsBelowLastLayer(RecordWriter& console, const Problem& problem) {
    const int layers = problem.control.layerCount;
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        if (point.firstLayer <= layers) continue;
        const std::string below = layers > 0 ? ", below the last layer " + std::to_string(layers)
                                             : ", and there are no soil layers";
        warn(console, "settlement point " + std::to_string(p + 1) + deckLineText(point.deckLine) +
                          " begins at layer " + std::to_string(point.firstLayer) + below +
                          ": its settlement is 0");
    }
}

// The pressures of one compressibility curve that lie beyond one of its ends.
struct BeyondCurve {
    bool reached = false;
    double extreme = 0.0;  // the highest pressure above, or the lowest below
    Positions layers;
    Positions points;
};

class CurveRange {
  public:
    explicit CurveRange(const Compressibility& c)
        : first_(c.pressure[0]), last_(c.pressure[c.pointCount - 1]) {}

    // A pressure of layer l, reached below point p (-1: the initial pressure,
    // whatever the points).
    void take(double pressure, int layer, int point) {
        if (pressure > last_) note(above_, pressure > above_.extreme, pressure, layer, point);
        if (pressure < first_) note(below_, pressure < below_.extreme, pressure, layer, point);
    }

    void warn(RecordWriter& console, const Problem& problem, int compressibility) const {
        const Compressibility& c = problem.compressibilities[compressibility];
        const std::string name =
            "compressibility " + std::to_string(compressibility + 1) + deckLineText(c.deckLine);
        const std::string_view unit = unitHeadingsOfCode(problem.control.unitSystem).pressureUnit;
        const auto line = [&](const BeyondCurve& b, const char* reach, const char* side,
                              const char* end, float endPressure) {
            if (!b.reached) return;
            std::string text = name + ": pressures " + reach + " " + diagnosticNumber(b.extreme) +
                               " " + std::string(unit) + ", " + side + " its " + end +
                               " curve point at " + deckValueText(endPressure) + " " +
                               std::string(unit) + ", in " + b.layers.listed("layer", "layers");
            if (!b.points.empty())
                text += " under " + b.points.listed("settlement point", "settlement points");
            text +=
                ": the strain there is taken as at that curve point, so the settlement may be "
                "under- or overestimated";
            settle::warn(console, text);
        };
        line(above_, "up to", "above", "last", last_);
        line(below_, "down to", "below", "first", first_);
    }

  private:
    float first_;
    float last_;
    BeyondCurve above_;
    BeyondCurve below_;

    static void note(BeyondCurve& b, bool further, double pressure, int layer, int point) {
        if (!b.reached || further) b.extreme = pressure;
        b.reached = true;
        b.layers.add(layer);
        if (point >= 0) b.points.add(point);
    }
};

// Initial pressures of every layer (they give the initial strains of Table 2)
// and final pressures of the layers in each point's settlement sum, taken as
// the settlement computation takes them.
void warnPressuresBeyondCurves(RecordWriter& console, const Problem& problem,
                               const LayerProfile& profile, const SettlementResults& results) {
    for (int j = 0; j < problem.control.compressibilityCount; ++j) {
        const Compressibility& c = problem.compressibilities[j];
        if (compressibilityForm(c) != CompressibilityForm::Curve || c.pointCount > kMaxCurvePoints)
            continue;
        CurveRange range(c);
        for (int l = 0; l < problem.control.layerCount; ++l) {
            if (problem.layers[l].compressibilityNumber != j + 1) continue;
            const double initialPressure = profile.layers[l].overburdenPressure;
            range.take(initialPressure, l, -1);
            for (int p = 0; p < problem.control.pointCount; ++p) {
                if (l < firstLayerIndex(problem.points[p])) continue;
                range.take(initialPressure + results.averageStressIncrease[p][l], l, p);
            }
        }
        range.warn(console, problem, j);
    }
}

void warnCoarseCoordinates(RecordWriter& console, const Problem& problem) {
    float largest = 0.0f;
    Positions points;
    Positions areas;
    const auto coarse = [&](float x, float y) {
        const float magnitude = std::max(std::fabs(x), std::fabs(y));
        if (!(magnitude >= kCoarseCoordinate)) return false;
        largest = std::max(largest, magnitude);
        return true;
    };
    for (int p = 0; p < problem.control.pointCount; ++p)
        if (coarse(problem.points[p].x, problem.points[p].y)) points.add(p);
    for (int a = 0; a < problem.totalAreaCount(); ++a)
        if (coarse(problem.areas[a].x, problem.areas[a].y)) areas.add(a);
    if (points.empty() && areas.empty()) return;
    std::string where;
    if (!points.empty()) where = points.listed("settlement point", "settlement points");
    if (!areas.empty()) where += (where.empty() ? "" : ", ") + areas.listed("area", "areas");
    warn(console, "coordinates up to " + deckValueText(largest) + " (" + where +
                      ") are too large for single precision to keep distances to 0.001: move "
                      "the origin of the coordinates near the site");
}

std::string valueText(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Integer:
            return std::to_string(v.integer);
        case Value::Kind::Real:
            return deckValueText(static_cast<float>(v.real));
        case Value::Kind::Text:
            break;
    }
    return std::string(v.text);
}

// The label of a value field, and what follows the value ("" or " at
// settlement point 2").
struct FieldName {
    std::string label;
    std::string after;
};

// One warning for the asterisked values of a record, "<place>, <subject>:
// X-COORD 512340, Y-COORD 6120455.5 print as asterisks"; nothing when none is.
void warnAsterisks(RecordWriter& console, std::string_view place, const std::string& subject,
                   std::uint64_t bits, std::span<const Value> values,
                   std::span<const FieldName> names) {
    if (bits == 0) return;
    std::string fields;
    int count = 0;
    for (std::size_t i = 0; i < values.size() && i < names.size(); ++i) {
        if ((bits >> i & 1) == 0) continue;
        if (count++ > 0) fields += ", ";
        fields += names[i].label + " " + valueText(values[i]) + names[i].after;
    }
    warn(console, std::string(place) + ", " + subject + ": " + fields +
                      (count == 1 ? " prints" : " print") + " as asterisks");
}

template <std::size_t N>
void checkRecord(RecordWriter& console, std::string_view place, const std::string& subject,
                 const Layout& layout, const std::array<Value, N>& values,
                 const std::array<FieldName, N>& names) {
    warnAsterisks(console, place, subject, asteriskedValues(layout, values), values, names);
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

void checkProblemTables(RecordWriter& console, const Problem& problem,
                        const LayerProfile& profile) {
    const ControlParameters& control = problem.control;
    const UnitHeadings labels = unitHeadingsOfCode(control.unitSystem);
    checkRecord<1>(console, "Table 1", "the unit system", kUnitSystemRow, {control.unitSystem},
                   {FieldName{"COMPUTATION UNITS", ""}});

    const std::array<FieldName, 8> layerNames = {
        FieldName{"NO.", ""},
        {"DEPTH TO CENTER", ""},
        {"LAYER THICKNESS", ""},
        {"THICK. FACTOR", ""},
        {trimmed(labels.weightHeadingTop) + " " + trimmed(labels.weightHeadingMiddle), ""},
        {"SOIL COMP NO.", ""},
        {"OVERBURDEN PRESSURE", ""},
        {"INIT VERTICAL STRAIN", ""}};
    for (int l = 0; l < control.layerCount; ++l)
        checkRecord(console, "Table 2", "layer " + std::to_string(l + 1), kSoilLayerRow,
                    soilLayerRow(problem, profile, l), layerNames);

    for (int j = 0; j < control.compressibilityCount; ++j) {
        const Compressibility& c = problem.compressibilities[j];
        const std::string subject = "compressibility " + std::to_string(j + 1);
        const auto heading = compressibilityHeadingValues(c);
        const std::array<FieldName, 1> numberName = {FieldName{"SOIL COMPRESSIBILITY NO.", ""}};
        warnAsterisks(console, "Table 3", subject,
                      asteriskedValues(kCompressibilityHeading, heading),
                      std::span<const Value>(heading).first(1), numberName);
        if (c.pointCount >= 2) {
            for (int k = 0; k < c.pointCount && k < kMaxCurvePoints; ++k)
                checkRecord(console, "Table 3", subject + ", curve point " + std::to_string(k + 1),
                            kCurvePointRow, curvePointRow(c, k),
                            {FieldName{"F (%)", ""}, FieldName{"P", ""}});
        } else {
            const SlopeRow slope = slopeRow(c);
            checkRecord<1>(console, "Table 3", subject, slope.layout, {slope.slopePercent},
                           {FieldName{"SLOPE (%)", ""}});
        }
    }

    for (int p = 0; p < control.pointCount; ++p)
        checkRecord(console, "Table 4", "settlement point " + std::to_string(p + 1),
                    kSettlementPointRow, settlementPointRow(problem.points[p]),
                    {FieldName{"POINT NO.", ""}, FieldName{"X", ""}, FieldName{"Y", ""},
                     FieldName{"LAYER NO.", ""}});

    const std::array<FieldName, 9> areaNames = {
        FieldName{"ID", ""}, {"SHAPE", ""}, {"X-COORD", ""}, {"Y-COORD", ""}, {"XLEN", ""},
        {"YLEN", ""},        {"SLOPE", ""}, {"LOADING", ""}, {"ELEV", ""}};
    for (int a = 0; a < control.areaCount; ++a) {
        const LoadedArea& area = problem.areas[a];
        const auto row = loadedAreaRow(area);
        const auto record = areaDataRecord(area);
        const std::uint64_t inTable = asteriskedValues(kLoadedAreaRow, row);
        // The data record holds the row's fields after the ID.
        const std::uint64_t inResults = asteriskedValues(kAreaDataRecord, record) << 1;
        const std::string subject =
            "loaded area " + std::to_string(a + 1) + " (" + std::string(area.id.view()) + ")";
        if (inTable == inResults) {
            warnAsterisks(console, "Table 5 and the results data file", subject, inTable, row,
                          areaNames);
        } else {
            warnAsterisks(console, "Table 5", subject, inTable, row, areaNames);
            warnAsterisks(console, "the results data file", subject, inResults, row, areaNames);
        }
    }
}

// A record of Table 6 or 7 over all points (the leading value, then one value
// per point), split into blocks of points as the tables print it: bit 0 for
// the leading value, bit 1 + p for point p.
std::uint64_t blockedAsterisks(const Layout& layout, std::span<const Value> row) {
    const int points = static_cast<int>(row.size()) - 1;
    std::uint64_t bits = 0;
    for (int first = 0; first < points; first += kPointsPerBlock) {
        const int last = std::min(first + kPointsPerBlock, points);
        std::array<Value, 1 + kPointsPerBlock> block;
        block[0] = row[0];
        std::copy(row.begin() + 1 + first, row.begin() + 1 + last, block.begin() + 1);
        const std::uint64_t b =
            asteriskedValues(layout, std::span<const Value>(block.data(), 1 + last - first));
        if (first == 0) bits |= b & 1;
        bits |= (b >> 1) << (1 + first);
    }
    return bits;
}

void checkResultTables(RecordWriter& console, const Problem& problem, const LayerProfile& profile,
                       const SettlementResults& results) {
    const int points = problem.control.pointCount;
    const int layers = problem.control.layerCount;
    std::array<Value, 1 + kMaxPoints> row;
    std::array<FieldName, 1 + kMaxPoints> names;
    const auto span = [&]() { return std::span<const Value>(row.data(), 1 + points); };
    const auto name = [&](const char* leading, const char* perPoint) {
        names[0] = {leading, ""};
        for (int p = 0; p < points; ++p)
            names[1 + p] = {perPoint, " at settlement point " + std::to_string(p + 1)};
    };

    // The heading of every page of Tables 6 and 7 (Table 6 needs layers).
    std::array<Value, kPointsPerBlock> numbers;
    for (int p = 0; p < points; ++p) {
        numbers[0] = problem.points[p].number;
        const std::uint64_t bits =
            asteriskedValues(kPointHeading, std::span<const Value>(numbers.data(), 1));
        const std::array<FieldName, 1> number = {FieldName{"POINT NO.", ""}};
        warnAsterisks(console, layers > 0 ? "Tables 6 and 7" : "Table 7",
                      "settlement point " + std::to_string(p + 1), bits,
                      std::span<const Value>(numbers.data(), 1), number);
    }

    name("DEPTH", "STRESS");
    for (int l = 0; l < layers; ++l) {
        row[0] = profile.layers[l].centreDepth;
        for (int p = 0; p < points; ++p) row[1 + p] = results.averageStressIncrease[p][l];
        warnAsterisks(console, "Table 6", "layer " + std::to_string(l + 1),
                      blockedAsterisks(kAverageStressRow, span()), span(), names);
    }

    name("LAYER", "SETTLEMENT");
    for (int l = 0; l < layers; ++l) {
        row[0] = problem.layers[l].number;
        for (int p = 0; p < points; ++p) row[1 + p] = results.layerSettlement[p][l];
        warnAsterisks(console, "Table 7", "layer " + std::to_string(l + 1),
                      blockedAsterisks(kLayerSettlementRow, span()), span(), names);
    }

    name("", "TOTAL");
    row[0] = unitHeadingsOfCode(problem.control.unitSystem).settlementTotalLabel;
    for (int p = 0; p < points; ++p) row[1 + p] = results.totalSettlement[p];
    warnAsterisks(console, "Table 7", "the total line",
                  blockedAsterisks(kSettlementTotalRow, span()), span(), names);
}

}  // namespace

void writeRunWarnings(RecordWriter& console, const Problem& problem, const LayerProfile& profile,
                      const SettlementResults& results) {
    warnPointsBelowLastLayer(console, problem);
    warnPressuresBeyondCurves(console, problem, profile, results);
    warnCoarseCoordinates(console, problem);
    checkProblemTables(console, problem, profile);
    checkResultTables(console, problem, profile, results);
}

}  // namespace settle
