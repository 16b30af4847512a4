/*
 * Turns the stress samples below each settlement point into layer compressions and a total. The
 * averages must be computed first, because the settlement pass reads them back from the same
 * results object, along with the layer profile filled beforehand. Each layer's compression starts
 * from its pressures and strains, which also carry the checks that keep the logarithms defined.
 * Both passes start at the point's first layer and store every value in single precision, throwing
 * a Failure that names point and layer when one does not fit.
 */
#include "settlement/Settlement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/DiagnosticNames.h"
#include "model/Units.h"
#include "model/ValueText.h"
#include "record/Failure.h"
#include "record/StoredNumber.h"
#include "settlement/CompressibilityRelation.h"

namespace settle {

namespace {

// Names the settlement point (1-based position in the deck) and the layer,
// each with its deck line.
[[noreturn]] void failAt(const Problem& problem, int point, int layer, const std::string& cause) {
    throw Failure(FailureKind::Computation, "settlement point " + std::to_string(point + 1) +
                                                deckLineText(problem.points[point].deckLine) +
                                                ", layer " + std::to_string(layer + 1) +
                                                deckLineText(problem.layers[layer].deckLine) +
                                                ": " + cause);
}

// Infinity and NaN are both refused here, so neither reaches the stored results or the running
// total.
float storeResult(const Problem& problem, double value, int point, int layer, const char* what) {
    const float stored = toStored(value);
    if (!std::isfinite(stored))
        failAt(problem, point, layer,
               std::string(what) + " " + diagnosticNumber(value) +
                   " is beyond the single-precision range");
    return stored;
}

}  // namespace

double layerCompression(const Problem& problem, const LayerState& state, int point, int layer,
                        float averageIncrease) {
    const Compressibility& c = problem.compressibilityOf(layer);
    const double settlementFactor = unitsOfCode(problem.control.unitSystem).settlementPerLength;
    // Called for every form, even where only the pressures are used: it throws before a logarithm
    // below could meet a pressure that is not positive.
    const LayerStrains strains = layerStrains(problem, state, point, layer, averageIncrease);
    const double increase = averageIncrease;
    // The thickness factor scales the compression only; the overburden pressure was built from the
    // unscaled thickness.
    const double effectiveThickness =
        static_cast<double>(state.thickness) * problem.layers[layer].thicknessFactor;
    const double slope = c.slope;

    switch (compressibilityForm(c)) {
        case CompressibilityForm::Curve: {
            const double initialStrain = strains.initialStrain;
            // A soil already compressed to nothing (or beyond) at its
            // overburden pressure leaves the division by 1 - F0 undefined.
            if (!(initialStrain < 1.0))
                failAt(problem, point, layer,
                       "initial strain " + diagnosticNumber(100.0 * initialStrain) +
                           " % at overburden pressure " +
                           diagnosticNumber(strains.initialPressure) + " is not below 100 %");
            // Strains are fractions of the uncompressed thickness, but the layer has already
            // shortened to 1 - F0 of it, hence the division. With F0 = 0.02, F1 = 0.05 and an
            // effective thickness of 100, the result is 3 / 0.98, about 3.06, before the unit
            // factor.
            return ((strains.finalStrain - initialStrain) * effectiveThickness) /
                   (1.0 - initialStrain) * settlementFactor;
        }
        case CompressibilityForm::LogSlope:
            // From 100 to 1000 the logarithm is 1, so a slope of 0.02 over a thickness of 10 gives
            // 0.2 before the unit factor. A final pressure below the initial one makes it
            // negative.
            return std::log10(strains.finalPressure / strains.initialPressure) *
                   (slope * effectiveThickness) * settlementFactor;
        case CompressibilityForm::LinearSlope:
            // The stored slope is negative only to mark this form, so its size is used and the
            // increase alone sets the sign. A slope of -0.0001 over a thickness of 10 gives 0.05
            // for an increase of 50 and -0.05 for -50.
            return ((effectiveThickness * std::fabs(slope)) * increase) * settlementFactor;
    }
    return 0.0;
}

LayerStrains layerStrains(const Problem& problem, const LayerState& state, int point, int layer,
                          float averageIncrease) {
    const Compressibility& c = problem.compressibilityOf(layer);
    LayerStrains strains;
    strains.initialPressure = state.overburdenPressure;
    const double increase = averageIncrease;
    // Added in double, so a small increase is not lost beside a large overburden pressure.
    strains.finalPressure = strains.initialPressure + increase;
    strains.initialStrain = state.initialStrain;
    const double slope = c.slope;
    switch (compressibilityForm(c)) {
        case CompressibilityForm::Curve: {
            const CurveReading reading = readCurve(c, strains.finalPressure);
            if (!reading.defined())
                failAt(problem, point, layer,
                       undefinedCurveCause(c, problem.layers[layer].compressibilityNumber, reading,
                                           "final pressure", strains.finalPressure));
            strains.finalStrain = reading.strain;
            break;
        }
        case CompressibilityForm::LogSlope:
            // Both pressures are tested because a large enough negative increase can bring the
            // final one to zero or below even when the overburden pressure is positive.
            if (!(strains.initialPressure > 0.0))
                failAt(problem, point, layer,
                       "overburden pressure " + diagnosticNumber(strains.initialPressure) +
                           " is not positive for the F-log P slope");
            if (!(strains.finalPressure > 0.0))
                failAt(problem, point, layer,
                       "final pressure " + diagnosticNumber(strains.finalPressure) +
                           " is not positive for the F-log P slope");
            strains.finalStrain =
                strains.initialStrain +
                slope * std::log10(strains.finalPressure / strains.initialPressure);
            break;
        case CompressibilityForm::LinearSlope:
            // Needs no pressure check, since no logarithm is taken.
            strains.finalStrain = strains.initialStrain + std::fabs(slope) * increase;
            break;
    }
    return strains;
}

// A first layer of 3 gives index 2, leaving the top two layers out of the sum.
int firstLayerIndex(const SettlementPoint& point) {
    return std::max(point.firstLayer - 1, 0);
}

// Samples of 10, 6 and 4 give (24 + 10 + 4) / 6, about 6.33; the centre carries four sixths of the
// weight.
double averageOverLayer(float top, float centre, float bottom) {
    // Simpson's rule over the top, centre and bottom of the layer.
    return (((4.0 * centre) + top) + bottom) / 6.0;
}

void computeAverageStressIncrease(const Problem& problem, const StressIncreases& stressIncrease,
                                  SettlementResults& results) {
    for (int p = 0; p < problem.control.pointCount; ++p) {
        auto& averages = results.averageStressIncrease[p];
        // Clears what an earlier computation left, so layers above the point's first layer read as
        // zero.
        averages.fill(0.0f);
        const auto& stress = stressIncrease[p];
        for (int l = firstLayerIndex(problem.points[p]); l < problem.control.layerCount; ++l) {
            averages[l] =
                storeResult(problem,
                            averageOverLayer(stress[topSample(l)], stress[centreSample(l)],
                                             stress[bottomSample(l)]),
                            p, l, "average stress increase");
        }
    }
}

void computeSettlements(const Problem& problem, const LayerProfile& profile,
                        SettlementResults& results) {
    // Every row is cleared, not just those of the points in use, so reused results keep nothing
    // from an earlier run.
    for (auto& row : results.layerSettlement) row.fill(0.0f);
    results.totalSettlement.fill(0.0f);
    for (int p = 0; p < problem.control.pointCount; ++p) {
        float total = 0.0f;
        // Must start at the same layer as the averages. If the first layer lies below the last
        // one, the loop does not run and the total stays 0.
        for (int l = firstLayerIndex(problem.points[p]); l < problem.control.layerCount; ++l) {
            const float settlement =
                storeResult(problem,
                            layerCompression(problem, profile.layers[l], p, l,
                                             results.averageStressIncrease[p][l]),
                            p, l, "layer settlement");
            // The rounded value is both stored and added, so the total is the sum of the stored
            // layer settlements, taken from the top down. Adding unrounded values could change its
            // last digits.
            results.layerSettlement[p][l] = settlement;
            // The running total is held in single precision, rounded after
            // every addition.
            total = storeResult(problem, static_cast<double>(total) + settlement, p, l,
                                "total settlement");
        }
        // Set only once all layers are summed: a Failure on the way leaves this point's total at
        // 0.
        results.totalSettlement[p] = total;
    }
}

}  // namespace settle
