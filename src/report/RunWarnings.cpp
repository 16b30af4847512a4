/*
 * Collects, as plain sentences, what a reader of a finished run should know about its results. One
 * group of checks looks at the input and the computed pressures; the other rebuilds the records of
 * the report's tables with the functions that print them and asks which values print as asterisks.
 * Each check appends to one shared list, so the order of the calls in runWarnings is the order of
 * the warnings. The list is then either written to the console or joined to the warnings about the
 * deck.
 */
#include "report/RunWarnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/DeckWarnings.h"
#include "model/DiagnosticNames.h"
#include "model/ValueText.h"
#include "record/Layout.h"
#include "report/ProblemTables.h"
#include "report/ResultTables.h"
#include "report/ResultsFile.h"
#include "report/SpreadLossWarning.h"
#include "report/UnitHeadings.h"
#include "settlement/CompressibilityRelation.h"

namespace settle {

namespace {

// A set of 0-based positions (layers, points or areas), at most 64.
class Positions {
  public:
    // The position must lie in 0 to 63, the width of the mask. Adding one twice leaves a single
    // bit, so a layer met under several points is listed once.
    void add(int i) { bits_ |= std::uint64_t{1} << i; }
    bool empty() const { return bits_ == 0; }

    // "layer 3" or "layers 1, 3, 4", the positions counted from 1.
    std::string listed(std::string_view singular, std::string_view plural) const {
        // Positions 0, 2 and 3 build " 1, 3, 4" with a count of 3, which selects the plural. An
        // empty set would give the bare plural, so callers need at least one position.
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

void warn(std::vector<std::string>& out, std::string text) {
    out.push_back(std::move(text));
}

void warnPointsBelowLastLayer(std::vector<std::string>& out, const Problem& problem) {
    const int layers = problem.control.layerCount;
    for (int p = 0; p < problem.control.pointCount; ++p) {
        const SettlementPoint& point = problem.points[p];
        // firstLayer counts from 1: with four layers, a point beginning at layer 4 still has one
        // layer to sum, and one beginning at layer 5 has none.
        if (point.firstLayer <= layers) continue;
        const std::string below = layers > 0 ? ", below the last layer " + std::to_string(layers)
                                             : ", and there are no soil layers";
        warn(out, "settlement point " + std::to_string(p + 1) + deckLineText(point.deckLine) +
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

// Gathers the pressures that leave one curve's range, separately for each end. All pressures of
// the curve's layers go through take() first; warn() then writes at most one line per end, however
// many layers and points are involved.
class CurveRange {
  public:
    // Reads the last point through pointCount, so the curve needs at least one point and no more
    // than its array holds. The caller checks the form and the count before it constructs a range.
    explicit CurveRange(const Compressibility& c)
        : first_(c.pressure[0]), last_(c.pressure[c.pointCount - 1]) {}

    // A pressure of layer l, reached below point p (-1: the initial pressure,
    // whatever the points).
    void take(double pressure, int layer, int point) {
        // The comparisons are strict, so a pressure equal to an end point counts as on the curve.
        // With ends at 0.5 and 8, a pressure of 8 is not noted and 9.5 is.
        if (pressure > last_) note(above_, pressure > above_.extreme, pressure, layer, point);
        if (pressure < first_) note(below_, pressure < below_.extreme, pressure, layer, point);
    }

    void warn(std::vector<std::string>& out, const Problem& problem, int compressibility) const {
        const Compressibility& c = problem.compressibilities[compressibility];
        const std::string name =
            "compressibility " + std::to_string(compressibility + 1) + deckLineText(c.deckLine);
        const std::string_view unit = unitHeadingsOfCode(problem.control.unitSystem).pressureUnit;
        // Writes the line for one end, or nothing when no pressure passed it. The layer list
        // cannot be empty after that test, because note() adds a layer whenever it sets reached.
        const auto line = [&](const BeyondCurve& b, const char* reach, const char* side,
                              const char* end, float endPressure) {
            if (!b.reached) return;
            std::string text = name + ": pressures " + reach + " " + diagnosticNumber(b.extreme) +
                               " " + std::string(unit) + ", " + side + " its " + end +
                               " curve point at " + deckValueText(endPressure) + " " +
                               std::string(unit) + ", in " + b.layers.listed("layer", "layers");
            // The point list stays empty when only initial pressures lie beyond the end, since
            // those are taken with point -1.
            if (!b.points.empty())
                text += " under " + b.points.listed("settlement point", "settlement points");
            text +=
                ": the strain there is taken as at that curve point, so the settlement may be "
                "under- or overestimated";
            // The qualified name is needed: inside this class, plain warn would find the member
            // function and hide the free one.
            settle::warn(out, text);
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
        // The first pressure noted is taken without comparison, because extreme starts at 0 and
        // that is no pressure of the run. A pressure of 2 below a first point at 3 is not lower
        // than 0, and would otherwise be lost.
        if (!b.reached || further) b.extreme = pressure;
        b.reached = true;
        b.layers.add(layer);
        if (point >= 0) b.points.add(point);
    }
};

// Initial pressures of every layer (they give the initial strains of Table 2)
// and final pressures of the layers in each point's settlement sum, taken as
// the settlement computation takes them.
void warnPressuresBeyondCurves(std::vector<std::string>& out, const Problem& problem,
                               const LayerProfile& profile, const SettlementResults& results) {
    for (int j = 0; j < problem.control.compressibilityCount; ++j) {
        const Compressibility& c = problem.compressibilities[j];
        // Only a curve has end points to pass; a single slope is skipped. The bound on pointCount
        // keeps the constructor below from reading past the pressures.
        if (compressibilityForm(c) != CompressibilityForm::Curve || c.pointCount > kMaxCurvePoints)
            continue;
        CurveRange range(c);
        for (int l = 0; l < problem.control.layerCount; ++l) {
            // Layers refer to compressibilities by a number counted from 1, while j counts from 0.
            if (problem.layers[l].compressibilityNumber != j + 1) continue;
            const double initialPressure = profile.layers[l].overburdenPressure;
            range.take(initialPressure, l, -1);
            for (int p = 0; p < problem.control.pointCount; ++p) {
                // Layers above the one where a point begins take no part in its settlement, so
                // their final pressures under that point are left out.
                if (l < firstLayerIndex(problem.points[p])) continue;
                // The final pressure is the initial one plus the increase under this point: 2.0
                // and 1.5 give 3.5.
                range.take(initialPressure + results.averageStressIncrease[p][l], l, p);
            }
        }
        range.warn(out, problem, j);
    }
}

void warnCoarseCoordinates(std::vector<std::string>& out, const Problem& problem) {
    float largest = 0.0f;
    Positions points;
    Positions areas;
    // Besides answering, the lambda raises largest, so the one figure in the message covers points
    // and areas alike. The sign of a coordinate does not matter, and a NaN magnitude fails the
    // comparison and counts as not coarse.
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
    // With both kinds present the text reads like "settlement points 1, 2, area 3"; the comma is
    // left out when no point was listed before.
    if (!areas.empty()) where += (where.empty() ? "" : ", ") + areas.listed("area", "areas");
    warn(out, "coordinates up to " + deckValueText(largest) + " (" + where +
                  ") are too large for single precision to keep distances to 0.001: move "
                  "the origin of the coordinates near the site");
}

std::string valueText(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Integer:
            return std::to_string(v.integer);
        case Value::Kind::Real:
            // The value is narrowed to single precision before it is written, so a computed double
            // appears as its nearest float.
            return deckValueText(static_cast<float>(v.real));
        case Value::Kind::Text:
            break;
    }
    return std::string(v.text);
}

// The name of a value's field: its column's, and what follows the value (""
// or " at settlement point 2").
struct FieldName {
    std::string label;
    std::string after;
};

// One warning for the asterisked values of a record, "<place>, <subject>:
// X-COORD 512340, Y-COORD 6120455.5 print as asterisks"; nothing when none is.
// nameOf(i) names the field of value i.
template <typename NameOf>
void warnAsterisks(std::vector<std::string>& out, std::string_view place,
                   const std::string& subject, std::uint64_t bits, std::span<const Value> values,
                   NameOf nameOf) {
    // Bit i of the mask stands for values[i], the numbering that asteriskedValues gives and the
    // callers below preserve.
    if (bits == 0) return;
    std::string fields;
    int count = 0;
    // For a loaded area's row with bits 2 and 3 set, the loop names X-COORD and Y-COORD, and the
    // count of 2 selects "print" over "prints".
    for (std::size_t i = 0; i < values.size(); ++i) {
        if ((bits >> i & 1) == 0) continue;
        if (count++ > 0) fields += ", ";
        const FieldName name = nameOf(i);
        fields += name.label + " " + valueText(values[i]) + name.after;
    }
    warn(out, std::string(place) + ", " + subject + ": " + fields +
                  (count == 1 ? " prints" : " print") + " as asterisks");
}

// The form for Tables 1 to 5, where a value's column alone names its field and nothing has to
// follow the value.
template <std::size_t N>
void warnAsterisks(std::vector<std::string>& out, std::string_view place,
                   const std::string& subject, std::uint64_t bits, const TableRecord<N>& record) {
    warnAsterisks(out, place, subject, bits, record.values, [&](std::size_t i) {
        return FieldName{record.columns[i].label(), ""};
    });
}

template <std::size_t N>
void checkRecord(std::vector<std::string>& out, std::string_view place, const std::string& subject,
                 const TableRecord<N>& record) {
    // The layout that prints the record also judges it, so a change to a table's layout carries
    // over to the warnings by itself.
    warnAsterisks(out, place, subject, asteriskedValues(record.layout, record.values), record);
}

// The records of Tables 1 to 5 as the tables print them.
void checkProblemTables(std::vector<std::string>& out, const Problem& problem,
                        const LayerProfile& profile) {
    const ControlParameters& control = problem.control;
    checkRecord(out, "Table 1", "the unit system", unitSystemRecord(control));

    // The subject gives the layer's position counted from 1, not its own number, which is itself
    // one of the values checked.
    for (int l = 0; l < control.layerCount; ++l)
        checkRecord(out, "Table 2", "layer " + std::to_string(l + 1),
                    soilLayerRecord(problem, profile, l));

    for (int j = 0; j < control.compressibilityCount; ++j) {
        const Compressibility& c = problem.compressibilities[j];
        const std::string subject = "compressibility " + std::to_string(j + 1);
        checkRecord(out, "Table 3", subject, compressibilityHeadingRecord(c));
        // Follows the two forms of an entry in Table 3: a curve has its points checked one by one,
        // while a count of 0 means a single slope, checked by the layout of its form.
        if (printedCurvePoints(c) > 0) {
            for (int k = 0; k < printedCurvePoints(c); ++k)
                checkRecord(out, "Table 3", subject + ", curve point " + std::to_string(k + 1),
                            curvePointRecord(c, k));
        } else {
            checkRecord(out, "Table 3", subject, slopeRecord(c));
        }
    }

    for (int p = 0; p < control.pointCount; ++p)
        checkRecord(out, "Table 4", "settlement point " + std::to_string(p + 1),
                    settlementPointRecord(problem.points[p]));

    for (int a = 0; a < control.areaCount; ++a) {
        const LoadedArea& area = problem.areas[a];
        const TableRecord<9> row = loadedAreaRecord(area);
        // Bit 0 is the ID here. The data record starts at the shape, so its mask is shifted by one
        // place to line up with this one, and both can then be read against the same row.
        const std::uint64_t inTable = asteriskedValues(row.layout, row.values);
        // The data record holds the row's fields after the ID.
        const std::uint64_t inResults = asteriskedValues(kAreaDataRecord, areaDataRecord(area))
                                        << 1;
        const std::string subject =
            "loaded area " + std::to_string(a + 1) + " (" + std::string(area.id.view()) + ")";
        // Equal masks give one warning that names both places. Two zero masks also come this way
        // and write nothing. When they differ, each output gets its own warning with its own
        // fields.
        if (inTable == inResults) {
            warnAsterisks(out, "Table 5 and the results data file", subject, inTable, row);
        } else {
            warnAsterisks(out, "Table 5", subject, inTable, row);
            warnAsterisks(out, "the results data file", subject, inResults, row);
        }
    }
}

// A record of Table 6 or 7 over all points, gathered from the records of its
// point blocks: the leading value (as the first block prints it), then one
// value per point; bit 0 for the leading value, bit 1 + p for point p.
class PointsRow {
  public:
    // Blocks must be added in ascending order, since the count of values is taken from the block
    // added last. The columns are kept by pointer to the object the record refers to, so the
    // record itself may be a temporary.
    void add(const BlockRecord& record) {
        const std::uint64_t bits = asteriskedValues(record.layout, record.span());
        columns_ = &record.columns;
        // Every block repeats the leading value on its own line. Taking it from the first block
        // alone keeps one depth or layer number from being reported several times.
        if (record.block.first == 0) {
            values_[0] = record.values[0];
            bits_ |= bits & 1;
        }
        for (int p = record.block.first; p < record.block.last; ++p) {
            // Converts between the position in the block's record and that over all points. In a
            // block starting at point 7 with one leading value, point 8 is value 2 of the record
            // and becomes value 9 here, with bit 9.
            const std::size_t i = record.leading + static_cast<std::size_t>(p - record.block.first);
            values_[static_cast<std::size_t>(1 + p)] = record.values[i];
            if ((bits >> i & 1) != 0) bits_ |= std::uint64_t{1} << (1 + p);
        }
        count_ = static_cast<std::size_t>(1 + record.block.last);
    }

    void warn(std::vector<std::string>& out, std::string_view place,
              const std::string& subject) const {
        // Without settlement points there are no blocks, nothing was added, and there are no
        // columns to name fields by.
        if (columns_ == nullptr) return;
        warnAsterisks(out, place, subject, bits_, std::span<const Value>(values_.data(), count_),
                      [&](std::size_t i) {
                          // Value 0 is the leading one; value i is the point at 0-based index i -
                          // 1, so i already is its position counted from 1.
                          if (i == 0) return FieldName{columns_->leadingColumn.label(), ""};
                          return FieldName{columns_->pointColumn.label(),
                                           " at settlement point " + std::to_string(i)};
                      });
    }

  private:
    std::array<Value, 1 + kMaxPoints> values_{};
    std::size_t count_ = 0;
    std::uint64_t bits_ = 0;
    const BlockColumns* columns_ = nullptr;
};

// The records of Tables 6 and 7 as their point blocks print them.
void checkResultTables(std::vector<std::string>& out, const Problem& problem,
                       const LayerProfile& profile, const SettlementResults& results) {
    const int layers = problem.control.layerCount;
    const PointBlocks blocks = pointBlocks(problem);

    // The heading of every page of Tables 6 and 7 (Table 6 needs layers).
    for (const PointBlock& block : blocks) {
        const BlockRecord heading = pointHeadingRecord(problem, block);
        const std::uint64_t bits = asteriskedValues(heading.layout, heading.span());
        for (int p = block.first; p < block.last; ++p) {
            // The heading has no leading value, so a point's place in the block is also its bit.
            // The call below passes a span of just this value, with its bit moved down to place 0
            // to match.
            const std::size_t i = static_cast<std::size_t>(p - block.first);
            warnAsterisks(out, layers > 0 ? "Tables 6 and 7" : "Table 7",
                          "settlement point " + std::to_string(p + 1), bits >> i & 1,
                          std::span<const Value>(&heading.pointValue(p), 1), [&](std::size_t) {
                              return FieldName{heading.columns.pointColumn.label(), ""};
                          });
        }
    }

    // One row gathers all blocks of a layer, so a layer yields at most one warning per table even
    // when its values print on several pages.
    for (int l = 0; l < layers; ++l) {
        PointsRow row;
        for (const PointBlock& block : blocks)
            row.add(averageStressRecord(profile, results, block, l));
        row.warn(out, "Table 6", "layer " + std::to_string(l + 1));
    }

    for (int l = 0; l < layers; ++l) {
        PointsRow row;
        for (const PointBlock& block : blocks)
            row.add(layerSettlementRecord(problem, results, block, l));
        row.warn(out, "Table 7", "layer " + std::to_string(l + 1));
    }

    // The total line is checked outside the layer loops because it prints even when there are no
    // layers.
    PointsRow total;
    for (const PointBlock& block : blocks)
        total.add(settlementTotalRecord(problem, results, block));
    total.warn(out, "Table 7", "the total line");
}

}  // namespace

std::vector<std::string> runWarnings(const Problem& problem, const LayerProfile& profile,
                                     const SettlementResults& results) {
    std::vector<std::string> out;
    warnPointsBelowLastLayer(out, problem);
    warnPressuresBeyondCurves(out, problem, profile, results);
    warnSpreadLosses(out, problem, profile);
    warnCoarseCoordinates(out, problem);
    checkProblemTables(out, problem, profile);
    checkResultTables(out, problem, profile, results);
    return out;
}

void writeRunWarnings(RecordWriter& console, const Problem& problem, const LayerProfile& profile,
                      const SettlementResults& results) {
    for (const std::string& w : runWarnings(problem, profile, results))
        console.writeRecord(warningLine(w));
}

// Puts the warnings about the deck ahead of those about the results. The texts are moved out of
// the temporary list, which lives until the loop ends.
std::vector<std::string> warningsOfRun(const Run& run) {
    std::vector<std::string> out = deckWarnings(run.problem);
    for (std::string& w : runWarnings(run.problem, run.profile, run.settlement))
        out.push_back(std::move(w));
    return out;
}

}  // namespace settle
