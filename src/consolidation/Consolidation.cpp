#include "consolidation/Consolidation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "consolidation/ColumnSolver.h"
#include "consolidation/NodeGrid.h"
#include "consolidation/TimeSteps.h"
#include "consolidation/VerticalDrains.h"
#include "model/ConsolidationRules.h"
#include "model/DiagnosticNames.h"
#include "model/Rules.h"
#include "model/Units.h"
#include "model/ValueText.h"
#include "record/DiscardingStream.h"
#include "record/Failure.h"
#include "record/RecordWriter.h"
#include "record/StoredNumber.h"
#include "record/UnitNumbers.h"
#include "settlement/Settlement.h"
#include "stress/StressIncrease.h"

namespace settle {

namespace {

// The first step after a sudden load is this part of the time excess pressure
// takes to cross the thinnest cell (or to drain radially), so that the first
// steps resolve the pressure drop at a drainage face.
constexpr double kFirstStepPart = 0.1;
// A change of a load's fraction at a landing larger than this is sudden.
constexpr double kSuddenChange = 1e-12;
// How far past the last change of load the steps may go to find the times of
// 50 % and 90 %: until the slowest mode has decayed to e^-30 of itself, when
// no excess pressure is left that single precision could show.
constexpr double kDecayedMode = 30.0;
// A layer whose compressibility is not positive stores this part of the
// water the stack's most compressible layer would, so that its equations
// stay solvable.
constexpr double kLeastCompressibility = 1e-9;
// Far more steps than any schedule takes: a guard, never reached.
constexpr long kMaxSteps = 10000000;

// "at time 12.5", or for the final state (an infinite time) "under the loads
// that stay".
std::string whenText(double time) {
    return std::isinf(time) ? "under the loads that stay" : "at time " + diagnosticNumber(time);
}

[[noreturn]] void failAt(const Problem& problem, int point, int layer, double time,
                         const std::string& cause) {
    std::string where = "settlement point " + std::to_string(point + 1) +
                        deckLineText(problem.points[point].deckLine);
    if (layer >= 0)
        where +=
            ", layer " + std::to_string(layer + 1) + deckLineText(problem.layers[layer].deckLine);
    where += ", " + whenText(time);
    throw Failure(FailureKind::Computation, where + ": " + cause);
}

// The part of every area's load that is on at time t.
void fractionsAt(const Problem& problem, const ConsolidationData& data, double t,
                 std::span<double> fractions) {
    std::fill(fractions.begin(), fractions.begin() + problem.totalAreaCount(), 1.0);
    for (int s = 0; s < data.stageCount; ++s)
        fractions[data.stages[s].area] = loadFraction(data.stages[s], t);
}

// The limit of the fractions just before t, where a load that starts at t
// with no ramp is still off.
void fractionsJustBefore(const Problem& problem, const ConsolidationData& data, double t,
                         std::span<double> fractions) {
    fractionsAt(problem, data, std::nextafter(t, -std::numeric_limits<double>::infinity()),
                fractions);
}

// What the whole computation shares: the run, the data, the grid, the times
// steps land on and, when loads come on or go off with time, each area's
// contribution to the stresses.
struct Setting {
    Setting(const Run& r, const ConsolidationData& d, NodeGrid g)
        : run(r), data(d), grid(std::move(g)) {}

    const Run& run;
    const ConsolidationData& data;
    NodeGrid grid;
    std::unique_ptr<AreaContributions> contributions;  // null when every load is on from time 0
    std::vector<double> landings;  // where a load starts or stops changing, after time 0
    double lastChange = 0.0;       // the last time a load changes
    double growth = kDefaultStepGrowth;
    double settlementPerLength = 0.0;

    const Problem& problem() const { return run.problem; }
    int areaCount() const { return run.problem.totalAreaCount(); }
    int layerCount() const { return run.problem.control.layerCount; }
};

// The stresses of the loads on at some time below one point.
struct PointLoads {
    std::array<float, kMaxSamples> sample{};
    std::array<float, kMaxLayers> average{};  // the program's average stress increase
    std::vector<double> node;                 // the quadratic at every node
    // The integral over each layer of the nodes' stresses, piecewise linear
    // as the excess pressure is integrated, so that the two compare alike.
    std::array<double, kMaxLayers> integral{};
};

void loadsAt(const Setting& setting, int point, std::span<const double> fractions,
             PointLoads& loads) {
    const Problem& problem = setting.problem();
    const int areas = setting.areaCount();
    const bool allOn = std::all_of(fractions.begin(), fractions.begin() + areas,
                                   [](double f) { return f == 1.0; });
    const bool allOff = std::all_of(fractions.begin(), fractions.begin() + areas,
                                    [](double f) { return f == 0.0; });
    if (allOn)
        loads.sample = setting.run.stressIncrease[point];
    else if (allOff)
        loads.sample.fill(0.0f);
    else
        scaledStressIncreases(problem, *setting.contributions, fractions, point, loads.sample);
    for (int l = 0; l < setting.layerCount(); ++l) {
        const double average =
            averageOverLayer(loads.sample[topSample(l)], loads.sample[centreSample(l)],
                             loads.sample[bottomSample(l)]);
        loads.average[l] = toStored(average);
    }
    const NodeGrid& grid = setting.grid;
    loads.node.resize(static_cast<std::size_t>(grid.nodeCount()));
    for (int i = 0; i < grid.nodeCount(); ++i) {
        const int l = grid.nodeLayer[i];
        const auto& w = grid.sampleWeight[i];
        loads.node[i] = (w[0] * loads.sample[topSample(l)] + w[1] * loads.sample[centreSample(l)]) +
                        w[2] * loads.sample[bottomSample(l)];
    }
    for (int l = 0; l < setting.layerCount(); ++l)
        loads.integral[l] = layerIntegral(grid, l, loads.node.data());
}

// The compressibility m_v of a layer below a point, per unit of pressure: the
// secant of its compression under the final average stress increase, or
// where that is 0 or not positive the tangent from a small increase above it;
// 0 where neither is positive.
double layerCompressibility(const Setting& setting, int point, int layer, float finalAverage,
                            double smallIncrease) {
    const Problem& problem = setting.problem();
    const LayerState& state = setting.run.profile.layers[layer];
    const double scale = setting.settlementPerLength * static_cast<double>(state.thickness);
    if (!(scale > 0.0)) return 0.0;
    if (finalAverage != 0.0f) {
        const double secant =
            layerCompression(problem, state, point, layer, finalAverage) / (scale * finalAverage);
        if (secant > 0.0 && std::isfinite(secant)) return secant;
    }
    const float above = toStored(static_cast<double>(finalAverage) + smallIncrease);
    const double rise = static_cast<double>(above) - finalAverage;
    if (!(rise > 0.0)) return 0.0;
    const double tangent = (layerCompression(problem, state, point, layer, above) -
                            layerCompression(problem, state, point, layer, finalAverage)) /
                           (scale * rise);
    return tangent > 0.0 && std::isfinite(tangent) ? tangent : 0.0;
}

// One point's column: capacities, conductances and drains from the layers'
// compressibilities under the final loads.
struct PointColumn {
    Column column;
    std::array<double, kMaxLayers> compressibility{};      // m_v, for the water a layer stores
    std::array<double, kMaxLayers> flowCompressibility{};  // m_v in k = c_v m_v, for its flow
    double firstStep = 0.0;
    double slowestRate = 0.0;
};

PointColumn pointColumn(const Setting& setting, int point, const PointLoads& finalLoads,
                        double largestAverage) {
    const Problem& problem = setting.problem();
    const NodeGrid& grid = setting.grid;
    PointColumn pc;
    std::array<double, kMaxLayers> stackLargest{};
    for (int l = 0; l < grid.layerCount; ++l) {
        if (!grid.consolidates[l]) continue;
        const double smallIncrease =
            1e-3 * std::fmax(std::fmax(std::fabs(static_cast<double>(finalLoads.average[l])),
                                       largestAverage),
                             static_cast<double>(setting.run.profile.layers[l].overburdenPressure));
        pc.compressibility[l] = layerCompressibility(setting, point, l, finalLoads.average[l],
                                                     smallIncrease > 0.0 ? smallIncrease : 1e-6);
        stackLargest[grid.stack[l]] = std::fmax(stackLargest[grid.stack[l]], pc.compressibility[l]);
    }
    for (int l = 0; l < grid.layerCount; ++l) {
        if (!grid.consolidates[l]) continue;
        const double largest = stackLargest[grid.stack[l]];
        pc.flowCompressibility[l] = pc.compressibility[l];
        if (!(largest > 0.0)) {
            // A stack where no layer's compressibility can be read drains as
            // if all of them were alike.
            pc.compressibility[l] = 1.0;
            pc.flowCompressibility[l] = 1.0;
        } else if (!(pc.compressibility[l] > 0.0)) {
            // A layer that does not compress (a curve flat beyond its last
            // point) stores next to no water, and passes it on as freely as
            // the stack's most compressible layer would at its c_v: it must
            // not seal the layers beyond it.
            pc.compressibility[l] = kLeastCompressibility * largest;
            pc.flowCompressibility[l] = largest;
        }
    }

    const int n = grid.nodeCount();
    Column& column = pc.column;
    column = emptyColumn(n);
    column.drained = grid.drained;
    double quickest = std::numeric_limits<double>::infinity();  // the shortest time scale
    for (int c = 0; c + 1 < n; ++c) {
        const int l = grid.cellLayer[c];
        if (!grid.consolidates[l]) continue;
        const double length = grid.depth[c + 1] - grid.depth[c];
        const double mv = pc.compressibility[l];
        column.conductance[c] = grid.cv[l] * pc.flowCompressibility[l] / length;
        column.capacity[c] += mv * (0.5 * length);
        column.capacity[c + 1] += mv * (0.5 * length);
        quickest = std::fmin(quickest, length * length / grid.cv[l]);
    }

    const SettlementPoint& where = problem.points[point];
    const int set = drainSetAt(setting.data, where.x, where.y);
    if (set >= 0) {
        const DrainSet& drains = setting.data.drains[set];
        const double ch =
            ratePerTimeUnit(drains.ch, setting.data.unitSystem, setting.data.timeUnit);
        const double bottom = grid.depth.back();
        const double length = std::fmin(drains.depth, bottom);
        // The drains act on the part of each node's cells above their tip.
        for (int i = 0; i < n; ++i) {
            if (column.drained[i]) continue;
            double reached = 0.0;  // capacity of the node above the drains' tip
            const double z = grid.depth[i];
            if (i > 0 && grid.consolidates[grid.cellLayer[i - 1]]) {
                const double top = z - 0.5 * (z - grid.depth[i - 1]);
                reached += pc.compressibility[grid.cellLayer[i - 1]] *
                           std::clamp(drains.depth - top, 0.0, z - top);
            }
            if (i + 1 < n && grid.consolidates[grid.cellLayer[i]]) {
                const double end = z + 0.5 * (grid.depth[i + 1] - z);
                reached += pc.compressibility[grid.cellLayer[i]] *
                           std::clamp(drains.depth - z, 0.0, end - z);
            }
            if (reached > 0.0) {
                const double rate =
                    radialDrainageRate(drains, set, ch, length, std::fmin(z, drains.depth));
                column.sink[i] = rate * reached;
                quickest = std::fmin(quickest, 1.0 / rate);
            }
        }
    }
    pc.firstStep = kFirstStepPart * quickest;
    ColumnWork work;
    pc.slowestRate = slowestDecayRate(column, work);
    return pc;
}

// The settlement below a point at one time, from the stresses of the loads
// then on and the excess pore pressure at the nodes.
struct Reading {
    std::array<float, kMaxLayers> primary{};
    std::array<double, kMaxLayers> excess{};  // the layer's average excess pressure
    float totalPrimary = 0.0f;
    double excessIntegral = 0.0;  // over the consolidating layers from the point's first
    double stressIntegral = 0.0;
};

float storedAt(const Problem& problem, double value, int point, int layer, double time,
               const char* what) {
    const float stored = toStored(value);
    if (!std::isfinite(stored))
        failAt(problem, point, layer, time,
               std::string(what) + " " + diagnosticNumber(value) +
                   " is not a finite single-precision value");
    return stored;
}

// The layer's compression under an average effective stress increase at a
// time; a relation that cannot be read there fails naming the time as well.
double compressionAt(const Setting& setting, int point, int layer, float effective, double time) {
    try {
        return layerCompression(setting.problem(), setting.run.profile.layers[layer], point, layer,
                                effective);
    } catch (const Failure& failure) {
        throw Failure(FailureKind::Computation, failure.message() + ", " + whenText(time) +
                                                    " (average effective stress increase " +
                                                    diagnosticNumber(effective) + ")");
    }
}

// Unloading is read on the same relation as loading (no hysteresis): a
// layer whose effective stress falls swells back along it. Its average
// effective stress increase is held at or above `least` (per layer; none
// for the final state): the lesser of 0 and the least average stress
// increase the loads ever apply to it. Pore pressure flowing in from a more
// heavily loaded neighbour would take a lightly loaded layer lower, a
// swelling the relation overstates (a single slope read at the virgin
// slope), and near the surface below zero effective pressure, where an
// F-log P relation cannot be read at all.
Reading readSettlement(const Setting& setting, int point, const PointLoads& loads,
                       std::span<const double> excess, double time,
                       std::span<const float> least = {}) {
    const Problem& problem = setting.problem();
    const NodeGrid& grid = setting.grid;
    const int first = firstLayerIndex(problem.points[point]);
    Reading r;
    for (int l = 0; l < grid.layerCount; ++l) {
        if (!grid.consolidates[l]) continue;  // free: no excess pressure
        const double integral = layerIntegral(grid, l, excess.data());
        r.excess[l] = integral / grid.thickness[l];
        if (!std::isfinite(r.excess[l]))
            failAt(problem, point, l, time, "the average excess pore pressure is not finite");
        if (l < first) continue;
        r.excessIntegral += integral;
        r.stressIntegral += loads.integral[l];
    }
    float total = 0.0f;
    for (int l = first; l < grid.layerCount; ++l) {
        float effective = storedAt(problem, static_cast<double>(loads.average[l]) - r.excess[l],
                                   point, l, time, "the average effective stress increase");
        if (!least.empty() && effective < least[l]) effective = least[l];
        r.primary[l] = storedAt(problem, compressionAt(setting, point, l, effective, time), point,
                                l, time, "the primary compression");
        // The running total in single precision, as the settlement sums.
        total = storedAt(problem, static_cast<double>(total) + r.primary[l], point, l, time,
                         "the total primary settlement");
    }
    r.totalPrimary = total;
    return r;
}

double ratioOrOne(double value, double final) {
    return final != 0.0 ? value / final : 1.0;
}

// The first time a degree reaches a target between two steps.
struct Crossing {
    double target = 0.0;
    double time = -1.0;    // < 0: not yet
    bool logTime = false;  // interpolated in the logarithm of time

    bool found() const { return time >= 0.0; }
    void see(double t0, double d0, double t1, double d1) {
        if (found() || !(d1 >= target)) return;
        if (!(d0 < target) || t1 == t0) {
            time = t0 < t1 && d0 >= target ? t0 : t1;
            return;
        }
        const double part = (target - d0) / (d1 - d0);
        if (logTime && t0 > 0.0)
            time = std::exp(std::log(t0) + part * (std::log(t1) - std::log(t0)));
        else
            time = t0 + part * (t1 - t0);
    }
};

// Results of one point, filled in as its steps go.
class PointRun {
  public:
    PointRun(const Setting& setting, int point, ConsolidationResults& results)
        : setting_(setting), point_(point), results_(results) {}

    void run();

  private:
    const Setting& setting_;
    int point_;
    ConsolidationResults& results_;

    std::array<float, kMaxLayers> finalLayer_{};
    std::array<float, kMaxLayers> finalAverage_{};
    // The least average effective stress increase of each layer: 0, or the
    // least average stress increase the loads apply, where that is lower.
    std::array<float, kMaxLayers> leastEffective_{};
    float finalPrimary_ = 0.0f;
    std::array<Crossing, kMaxLayers> nearlyDone_{};  // 95 % of the layer, for secondary compression
    Crossing half_{0.5}, ninetyPercent_{0.9};

    const Problem& problem() const { return setting_.problem(); }
    int first() const { return firstLayerIndex(problem().points[point_]); }
    void finalState(PointLoads& finalLoads, double& largestAverage);
    void see(double t0, const Reading& r0, double t1, const Reading& r1);
    void record(int k, double time, const Reading& r, std::span<const double> excess);
};

// The loads that stay, with no excess pressure left: the final settlement.
void PointRun::finalState(PointLoads& finalLoads, double& largestAverage) {
    const Problem& p = problem();
    std::vector<double> fractions(static_cast<std::size_t>(kMaxAreas), 0.0);
    fractionsAt(p, setting_.data, std::numeric_limits<double>::infinity(), fractions);
    loadsAt(setting_, point_, fractions, finalLoads);
    std::vector<double> none(finalLoads.node.size(), 0.0);
    const Reading r =
        readSettlement(setting_, point_, finalLoads, none, std::numeric_limits<double>::infinity());
    for (int l = first(); l < setting_.layerCount(); ++l) {
        finalLayer_[l] = r.primary[l];
        finalAverage_[l] = finalLoads.average[l];
    }
    finalPrimary_ = r.totalPrimary;
    results_.finalPrimary[point_] = finalPrimary_;
    for (int l = 0; l < setting_.layerCount(); ++l)
        results_.finalLayerPrimary[results_.finalAt(point_, l)] = finalLayer_[l];
    // The largest average stress increase at any change of load, to scale
    // the small increase of a tangent compressibility.
    largestAverage = 0.0;
    PointLoads loads;
    for (double t : setting_.landings) {
        if (t > setting_.lastChange) break;
        fractionsAt(p, setting_.data, t, fractions);
        loadsAt(setting_, point_, fractions, loads);
        for (int l = 0; l < setting_.layerCount(); ++l) {
            largestAverage =
                std::fmax(largestAverage, std::fabs(static_cast<double>(loads.average[l])));
            leastEffective_[l] = std::fmin(leastEffective_[l], loads.average[l]);
        }
    }
    for (int l = 0; l < setting_.layerCount(); ++l) {
        largestAverage =
            std::fmax(largestAverage, std::fabs(static_cast<double>(finalLoads.average[l])));
        leastEffective_[l] = std::fmin(leastEffective_[l], finalLoads.average[l]);
    }
}

void PointRun::see(double t0, const Reading& r0, double t1, const Reading& r1) {
    half_.see(t0, ratioOrOne(r0.totalPrimary, finalPrimary_), t1,
              ratioOrOne(r1.totalPrimary, finalPrimary_));
    ninetyPercent_.see(t0, ratioOrOne(r0.totalPrimary, finalPrimary_), t1,
                       ratioOrOne(r1.totalPrimary, finalPrimary_));
    for (int l = first(); l < setting_.layerCount(); ++l)
        nearlyDone_[l].see(t0, ratioOrOne(r0.primary[l], finalLayer_[l]), t1,
                           ratioOrOne(r1.primary[l], finalLayer_[l]));
}

void PointRun::record(int k, double time, const Reading& r, std::span<const double> excess) {
    const Problem& p = problem();
    ConsolidationResults& out = results_;
    float total = r.totalPrimary;
    for (int l = first(); l < setting_.layerCount(); ++l) {
        const int at = out.at(k, point_, l);
        out.primary[at] = r.primary[l];
        out.layerDegree[at] = ratioOrOne(r.primary[l], finalLayer_[l]);
        out.layerExcess[at] = r.excess[l];
        const LayerDrainage& drainage = setting_.data.layers[l];
        float secondary = 0.0f;
        const double effectiveThickness =
            static_cast<double>(setting_.run.profile.layers[l].thickness) *
            p.layers[l].thicknessFactor;
        if (drainage.secondaryStrain > 0.0 && finalAverage_[l] > 0.0f &&
            effectiveThickness != 0.0) {
            const double start =
                drainage.secondaryStart > 0.0 ? drainage.secondaryStart : nearlyDone_[l].time;
            if (start >= 0.0 && time > start) {
                if (!(start > 0.0))
                    failAt(p, point_, l, time,
                           "secondary compression would start at time 0, when the layer is 95 % "
                           "consolidated as it is loaded; give it a start time");
                secondary =
                    storedAt(p,
                             drainage.secondaryStrain * setting_.run.profile.layers[l].thickness *
                                 p.layers[l].thicknessFactor * setting_.settlementPerLength *
                                 std::log10(time / start),
                             point_, l, time, "the secondary compression");
            }
        }
        out.secondary[at] = secondary;
        total = storedAt(p, static_cast<double>(total) + secondary, point_, l, time,
                         "the total settlement");
    }
    out.totalPrimary[out.at(k, point_)] = r.totalPrimary;
    out.total[out.at(k, point_)] = total;
    out.degreeBySettlement[out.at(k, point_)] = ratioOrOne(r.totalPrimary, finalPrimary_);
    out.degreeByPorePressure[out.at(k, point_)] =
        r.stressIntegral != 0.0 ? 1.0 - r.excessIntegral / r.stressIntegral : 1.0;
    for (std::size_t i = 0; i < excess.size(); ++i)
        out.nodeExcess[out.nodeAt(k, point_, static_cast<int>(i))] = toStored(excess[i]);
}

void PointRun::run() {
    const Problem& p = problem();
    const ConsolidationData& data = setting_.data;
    const NodeGrid& grid = setting_.grid;
    for (int l = 0; l < setting_.layerCount(); ++l) {
        nearlyDone_[l].target = 0.95;
        nearlyDone_[l].logTime = true;
    }

    PointLoads loads;
    double largestAverage = 0.0;
    finalState(loads, largestAverage);
    const PointColumn pc = pointColumn(setting_, point_, loads, largestAverage);
    const Column& column = pc.column;
    double firstStep = pc.firstStep;
    if (!std::isfinite(firstStep)) {
        // Nothing consolidates: the steps only have to reach the times.
        double last = setting_.lastChange;
        if (data.timeCount > 0) last = std::fmax(last, data.times[data.timeCount - 1]);
        firstStep = 1e-6 * (last > 0.0 ? last : 1.0);
    }
    const double bound =
        setting_.lastChange + (pc.slowestRate > 0.0 ? kDecayedMode / pc.slowestRate : 0.0);

    const auto n = static_cast<std::size_t>(grid.nodeCount());
    std::vector<double> excess(n, 0.0), added(n, 0.0);
    std::vector<double> fractions(static_cast<std::size_t>(kMaxAreas), 0.0);
    std::vector<double> next(fractions.size(), 0.0);
    ColumnWork work;

    // Time 0: the loads applied then raise the pressure at once.
    fractionsAt(p, data, 0.0, fractions);
    loadsAt(setting_, point_, fractions, loads);
    for (std::size_t i = 0; i < n; ++i)
        if (!column.drained[i]) excess[i] = loads.node[i];
    TimeSteps steps = startTimeSteps(setting_.landings, firstStep, setting_.growth);
    Reading reading = readSettlement(setting_, point_, loads, excess, 0.0, leastEffective_);
    see(0.0, reading, 0.0, reading);

    PointLoads nextLoads, startLoads, wantedLoads;
    std::vector<double> startExcess(n, 0.0), wantedExcess(n, 0.0);
    int wanted = 0;
    for (long count = 0;; ++count) {
        const bool allRecorded = wanted == data.timeCount;
        if (allRecorded && ((half_.found() && ninetyPercent_.found()) || steps.time >= bound))
            break;
        if (count > kMaxSteps)
            failAt(p, point_, -1, steps.time, "the time steps do not reach the last time");
        const Step step = nextStep(steps);
        // A wanted time inside the step is reached by a step of its own from
        // the step's start, off the sequence, so that what is found at one
        // time does not depend on which other times are wanted.
        const bool wantedInside = wanted < data.timeCount && data.times[wanted] < step.end;
        if (wantedInside) {
            startExcess = excess;
            startLoads = loads;
        }
        // Loads that change through the step do so at a constant rate; a
        // change at its end that is sudden comes after it.
        if (step.landed)
            fractionsJustBefore(p, data, step.end, next);
        else
            fractionsAt(p, data, step.end, next);
        const bool changes = next != fractions;
        if (changes) {
            loadsAt(setting_, point_, next, nextLoads);
            for (std::size_t i = 0; i < n; ++i)
                added[i] = column.drained[i] ? 0.0 : nextLoads.node[i] - loads.node[i];
            std::swap(loads, nextLoads);
            fractions.swap(next);
        }
        advanceColumn(column, step.end - step.start, step.theta, added, excess, work);
        if (changes) std::fill(added.begin(), added.end(), 0.0);
        Reading now = readSettlement(setting_, point_, loads, excess, step.end, leastEffective_);
        see(step.start, reading, step.end, now);
        reading = now;
        for (; wantedInside && wanted < data.timeCount && data.times[wanted] < step.end; ++wanted) {
            const double t = data.times[wanted];
            fractionsAt(p, data, t, next);
            loadsAt(setting_, point_, next, wantedLoads);
            for (std::size_t i = 0; i < n; ++i)
                added[i] = column.drained[i] ? 0.0 : wantedLoads.node[i] - startLoads.node[i];
            wantedExcess = startExcess;
            advanceColumn(column, t - step.start, step.theta, added, wantedExcess, work);
            record(wanted, t,
                   readSettlement(setting_, point_, wantedLoads, wantedExcess, t, leastEffective_),
                   wantedExcess);
        }
        if (wantedInside) std::fill(added.begin(), added.end(), 0.0);
        if (step.landed) {
            // A load starts or stops changing here.
            dampTimeSteps(steps);
            fractionsAt(p, data, step.end, next);
            if (next != fractions) {
                // A sudden change: the pressure takes it at once.
                double change = 0.0;
                for (int a = 0; a < setting_.areaCount(); ++a)
                    change = std::fmax(change, std::fabs(next[a] - fractions[a]));
                loadsAt(setting_, point_, next, nextLoads);
                for (std::size_t i = 0; i < n; ++i)
                    if (!column.drained[i]) excess[i] += nextLoads.node[i] - loads.node[i];
                std::swap(loads, nextLoads);
                fractions.swap(next);
                if (change > kSuddenChange) restartTimeSteps(steps);
                now = readSettlement(setting_, point_, loads, excess, step.end, leastEffective_);
                see(step.end, reading, step.end, now);
                reading = now;
            }
        }
        if (wanted < data.timeCount && step.end == data.times[wanted]) {
            record(wanted, step.end, reading, excess);
            ++wanted;
        }
    }
    results_.time50[point_] = half_.time;
    results_.time90[point_] = ninetyPercent_.time;
}

// Every time a load starts or ends a ramp or a removal: where the steps land.
void planTimes(Setting& setting, ConsolidationResults& results) {
    const ConsolidationData& data = setting.data;
    std::vector<double> landings;
    for (int s = 0; s < data.stageCount; ++s) {
        const LoadStage& stage = data.stages[s];
        const double end = stage.start + stage.duration;
        landings.push_back(stage.start);
        landings.push_back(end);
        results.stageEnds.push_back(end);
        setting.lastChange = std::fmax(setting.lastChange, end);
        if (stage.removed) {
            const double removed = stage.removalStart + stage.removalDuration;
            landings.push_back(stage.removalStart);
            landings.push_back(removed);
            results.stageEnds.push_back(removed);
            setting.lastChange = std::fmax(setting.lastChange, removed);
        }
    }
    std::sort(landings.begin(), landings.end());
    landings.erase(std::unique(landings.begin(), landings.end()), landings.end());
    landings.erase(landings.begin(), std::upper_bound(landings.begin(), landings.end(), 0.0));
    setting.landings = std::move(landings);
    std::sort(results.stageEnds.begin(), results.stageEnds.end());
    results.stageEnds.erase(std::unique(results.stageEnds.begin(), results.stageEnds.end()),
                            results.stageEnds.end());
}

// Whether any load comes on later than time 0 or goes off.
bool loadsChangeWithTime(const ConsolidationData& data) {
    for (int s = 0; s < data.stageCount; ++s) {
        const LoadStage& stage = data.stages[s];
        if (stage.start != 0.0 || stage.duration != 0.0 || stage.removed) return true;
    }
    return false;
}

void sizeResults(const Setting& setting, ConsolidationResults& results) {
    const ConsolidationData& data = setting.data;
    results.timeCount = data.timeCount;
    results.pointCount = setting.problem().control.pointCount;
    results.layerCount = setting.layerCount();
    results.times.assign(data.times.begin(), data.times.begin() + data.timeCount);
    const auto perLayer = static_cast<std::size_t>(results.timeCount) * results.pointCount *
                          static_cast<std::size_t>(results.layerCount);
    const auto perPoint = static_cast<std::size_t>(results.timeCount) * results.pointCount;
    results.primary.assign(perLayer, 0.0f);
    results.secondary.assign(perLayer, 0.0f);
    results.layerDegree.assign(perLayer, 0.0);
    results.layerExcess.assign(perLayer, 0.0);
    results.totalPrimary.assign(perPoint, 0.0f);
    results.total.assign(perPoint, 0.0f);
    results.degreeBySettlement.assign(perPoint, 0.0);
    results.degreeByPorePressure.assign(perPoint, 0.0);
    results.finalPrimary.assign(static_cast<std::size_t>(results.pointCount), 0.0f);
    results.time50.assign(static_cast<std::size_t>(results.pointCount), -1.0);
    results.time90.assign(static_cast<std::size_t>(results.pointCount), -1.0);
    results.finalLayerPrimary.assign(
        static_cast<std::size_t>(results.pointCount) * results.layerCount, 0.0f);
    results.nodeDepth = setting.grid.depth;
    results.nodeExcess.assign(perPoint * setting.grid.depth.size(), 0.0f);
}

}  // namespace

ConsolidationResults computeConsolidation(const Run& run, const ConsolidationData& data,
                                          const ConsolidationScheme& scheme) {
    const Problem& problem = run.problem;
    // The reader and checkConsolidation hold the data to these rules; data
    // built in code that reaches the computation unchecked is held to them
    // here, so that nothing outside the lists is read.
    refuseIfBroken(checkConsolidationRules(problem, data), kConsolidationUnit,
                   "consolidation data");
    Setting setting(
        run, data,
        makeNodeGrid(problem, data,
                     scheme.cellsPerStack > 0 ? scheme.cellsPerStack : kDefaultCellsPerStack));
    setting.growth = scheme.stepGrowth > 1.0 ? scheme.stepGrowth : kDefaultStepGrowth;
    setting.settlementPerLength = unitsOfCode(problem.control.unitSystem).settlementPerLength;
    ConsolidationResults results;
    planTimes(setting, results);
    sizeResults(setting, results);
    if (loadsChangeWithTime(data)) {
        // The stresses again, each area's share kept, to scale them with time.
        setting.contributions = std::make_unique<AreaContributions>();
        auto stress = std::make_unique<StressIncreases>();
        DiscardingStream discarded;
        RecordWriter log(discarded, kLogUnit, "log");
        std::span<const float> samples(run.profile.sampleDepth.data(),
                                       static_cast<std::size_t>(run.profile.sampleCount));
        computeStressIncreases(problem, samples, *stress, log, setting.contributions.get());
    }
    for (int p = 0; p < problem.control.pointCount; ++p) PointRun(setting, p, results).run();
    return results;
}

}  // namespace settle
