#include "run/StudySamples.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/DeckValues.h"
#include "model/Rules.h"
#include "record/DiscardingStream.h"
#include "record/Failure.h"
#include "record/RecordWriter.h"
#include "record/StoredNumber.h"
#include "record/UnitNumbers.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"

namespace settle {

namespace {

[[noreturn]] void refuseScaling(const std::string& message) {
    throw Failure(FailureKind::Computation, "study: " + message);
}

void checkScaledValue(const Problem& problem, const ScaledValue& v) {
    const ControlParameters& c = problem.control;
    if (v.factorCount < 0 || v.factorCount > kMaxFactorsOfValue)
        refuseScaling("a value scaled by more than " + std::to_string(kMaxFactorsOfValue) +
                      " factors");
    switch (v.quantity) {
        case ScaledQuantity::Load:
            if (v.index < 0 || v.index >= problem.totalAreaCount() || v.givenCount != 1)
                refuseScaling("a load of no area " + std::to_string(v.index + 1));
            return;
        case ScaledQuantity::UnitWeight:
            if (v.index < 0 || v.index >= c.layerCount || v.givenCount != 1)
                refuseScaling("a unit weight of no soil layer " + std::to_string(v.index + 1));
            return;
        case ScaledQuantity::Strains:
            if (v.index < 0 || v.index >= c.compressibilityCount ||
                problem.compressibilities[v.index].pointCount < 2 ||
                v.givenCount != problem.compressibilities[v.index].pointCount)
                refuseScaling("strains of no curve " + std::to_string(v.index + 1));
            return;
        case ScaledQuantity::Slope:
            if (v.index < 0 || v.index >= c.compressibilityCount ||
                problem.compressibilities[v.index].pointCount >= 2 || v.givenCount != 1)
                refuseScaling("a slope of no compressibility " + std::to_string(v.index + 1));
            return;
    }
}

// A given value times its factor, rounded once to single precision as the
// module rounds a value set from Python; a value beyond that range is refused
// there, and so here.
float scaledValue(double given, double factor) {
    const float stored = toStored(given * factor);
    if (!std::isfinite(stored))
        throw Failure(FailureKind::Computation,
                      "study: a scaled value beyond the single-precision range");
    return stored;
}

// Sets one scaled value in the problem as the module's conversion sets it,
// under the rules the conversion holds it to.
void applyScaled(const ScaledValue& v, double factor, Problem& problem) {
    switch (v.quantity) {
        case ScaledQuantity::Load:
            problem.areas[v.index].loading = scaledValue(v.given[0], factor);
            return;
        case ScaledQuantity::UnitWeight: {
            SoilLayer& layer = problem.layers[v.index];
            layer.unitWeightAsRead = scaledValue(v.given[0], factor);
            layer.unitWeight = unitWeightAsHeld(layer.unitWeightAsRead, problem.control.unitSystem);
            refuseIfBroken(checkLayerValues(problem, v.index), kDeckUnit, "study");
            return;
        }
        case ScaledQuantity::Strains: {
            Compressibility& comp = problem.compressibilities[v.index];
            for (int k = 0; k < v.givenCount; ++k) {
                comp.strain[k] = percentToFraction(scaledValue(v.given[k], factor));
                refuseIfBroken(checkCurvePoint(problem, v.index, k), kDeckUnit, "study");
            }
            return;
        }
        case ScaledQuantity::Slope:
            problem.compressibilities[v.index].slope =
                percentToFraction(scaledValue(v.given[0], factor));
            return;
    }
}

// The stress increases below every point with the problem's present
// loadings: each reached sample takes the kept truncated influence times the
// area's loading, areas in order, the new sum rounded once to single
// precision, as the whole stress computation adds them.
void stressFromInfluences(const Problem& problem, const AreaContributions& kept,
                          StressIncreases& stress) {
    const int samples = problem.sampleCount();
    for (int p = 0; p < problem.control.pointCount; ++p) {
        auto& sum = stress[p];
        std::fill(sum.begin(), sum.begin() + samples, 0.0f);
        for (int a = 0; a < problem.totalAreaCount(); ++a) {
            const double loading = problem.areas[a].loading;
            const auto& reached = kept.reached[a][p];
            const auto& influence = kept.influence[a][p];
            for (int s = 0; s < samples; ++s) {
                if (!reached[s]) continue;
                const float stored = toStored(static_cast<double>(sum[s]) + influence[s] * loading);
                if (!std::isfinite(stored))
                    throw Failure(FailureKind::Computation,
                                  "study: a stress increase beyond the single-precision range");
                sum[s] = stored;
            }
        }
    }
}

}  // namespace

std::unique_ptr<StudyBase> prepareStudy(const Problem& problem, const StudyScaling& scaling) {
    auto base = std::make_unique<StudyBase>();
    base->run.problem = problem;
    base->scaling = scaling;
    if (scaling.count < 0 || scaling.count > kMaxScaledValues)
        refuseScaling("more scaled values than the problem holds");
    for (int i = 0; i < scaling.count; ++i) {
        const ScaledValue& v = scaling.values[i];
        checkScaledValue(problem, v);
        if (v.quantity == ScaledQuantity::Load)
            base->loadsScaled = true;
        else
            base->layerStateScaled = true;
    }
    base->contributions = std::make_unique<AreaContributions>();
    DiscardingStream discarded;
    RecordWriter log(discarded, kLogUnit, "log");
    Run& r = base->run;
    computeInitialLayerState(r.problem, r.profile);
    const std::span<const float> depths(r.profile.sampleDepth.data(),
                                        static_cast<std::size_t>(r.profile.sampleCount));
    computeStressIncreases(r.problem, depths, r.stressIncrease, log, base->contributions.get());
    computeAverageStressIncrease(r.problem, r.stressIncrease, r.settlement);
    computeSettlements(r.problem, r.profile, r.settlement);
    return base;
}

void sampleTotals(const StudyBase& base, std::span<const double> factors, Run& work,
                  std::span<float> totals) {
    Problem& problem = work.problem;
    for (int i = 0; i < base.scaling.count; ++i) {
        const ScaledValue& v = base.scaling.values[i];
        double factor = 1.0;
        for (int k = 0; k < v.factorCount; ++k) {
            const auto column = static_cast<std::size_t>(v.factor[k]);
            if (v.factor[k] < 0 || column >= factors.size())
                refuseScaling("a sample without factor " + std::to_string(v.factor[k] + 1));
            factor *= factors[column];
        }
        applyScaled(v, factor, problem);
    }
    if (base.layerStateScaled) computeInitialLayerState(problem, work.profile);
    if (base.loadsScaled) stressFromInfluences(problem, *base.contributions, work.stressIncrease);
    computeAverageStressIncrease(problem, work.stressIncrease, work.settlement);
    computeSettlements(problem, work.profile, work.settlement);
    const int points = problem.control.pointCount;
    std::copy(work.settlement.totalSettlement.begin(),
              work.settlement.totalSettlement.begin() + points, totals.begin());
}

}  // namespace settle
