/*
 * Builds each layer's state before loading, from the boundary depths down to the strain the soil
 * already has under its own weight. Each pass reads what the one before stored: thickness feeds
 * the overburden pressure, and that pressure feeds the curve reading. Values are worked out in
 * double and stored in single precision, and a value that cannot be stored or read stops the
 * computation with a Failure naming the layer.
 */
#include "settlement/LayerState.h"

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

// Names the layer and its deck line.
[[noreturn]] void failLayer(const Problem& problem, int layer, const std::string& cause) {
    throw Failure(FailureKind::Computation, "layer " + std::to_string(layer + 1) +
                                                deckLineText(problem.layers[layer].deckLine) +
                                                ": " + cause);
}

// Stores a layer quantity, refusing one beyond the single-precision range.
float storeLayerValue(const Problem& problem, double value, int layer, const char* what) {
    // The test follows the rounding because a finite double such as 1e39 has no finite
    // single-precision value.
    const float stored = toStored(value);
    if (!std::isfinite(stored))
        failLayer(problem, layer,
                  std::string(what) + " " + diagnosticNumber(value) +
                      " is beyond the single-precision range");
    return stored;
}

void computeGeometry(const Problem& problem, LayerProfile& profile) {
    const int layerCount = problem.control.layerCount;
    for (int l = 0; l < layerCount; ++l) {
        const double top = problem.boundaryDepths[l];
        const double bottom = problem.boundaryDepths[l + 1];
        LayerState& state = profile.layers[l];
        state.centreDepth = toStored((top + bottom) * 0.5);
        state.thickness = storeLayerValue(problem, bottom - top, l, "thickness");
        // Only top and centre are stored here: a layer's bottom is the next layer's top sample,
        // and the last bottom is added after the loop. Three layers give 7 samples.
        profile.sampleDepth[topSample(l)] = problem.boundaryDepths[l];
        profile.sampleDepth[centreSample(l)] = state.centreDepth;
    }
    // Also with no layers: the single sample is the top of the profile.
    profile.sampleDepth[topSample(layerCount)] = problem.boundaryDepths[layerCount];
    profile.sampleCount = 2 * layerCount + 1;
}

void computeOverburdenPressure(const Problem& problem, LayerProfile& profile) {
    const double gravityFactor = unitsOfCode(problem.control.unitSystem).gravityFactor;
    // The pressure at the top of the current layer, carried unrounded so that
    // deep layers do not collect the rounding of every layer above.
    double pressureAtTop = 0.0;
    for (int l = 0; l < problem.control.layerCount; ++l) {
        LayerState& state = profile.layers[l];
        // With a gravity factor of 1, a unit weight of 2000 and a thickness of 4, half a layer
        // adds 4: the centre is at 4 and the next layer's top at 8.
        const double halfLayer =
            gravityFactor * problem.layers[l].unitWeight * state.thickness * 0.5 / 1000.0;
        state.overburdenPressure =
            storeLayerValue(problem, pressureAtTop + halfLayer, l, "overburden pressure");
        pressureAtTop = (pressureAtTop + halfLayer) + halfLayer;
    }
}

void computeInitialStrain(const Problem& problem, LayerProfile& profile) {
    for (int l = 0; l < problem.control.layerCount; ++l) {
        LayerState& state = profile.layers[l];
        const Compressibility& c = problem.compressibilityOf(l);
        if (compressibilityForm(c) != CompressibilityForm::Curve) {
            // A slope has no strain of its own at a pressure, so strains count from zero at the
            // overburden pressure.
            state.initialStrain = 0.0f;
            continue;
        }
        // Reads at the stored, rounded pressure, the same value that the settlement step later
        // adds the stress increase to.
        const CurveReading reading = readCurve(c, state.overburdenPressure);
        if (!reading.defined())
            failLayer(problem, l,
                      undefinedCurveCause(c, problem.layers[l].compressibilityNumber, reading,
                                          "overburden pressure", state.overburdenPressure));
        state.initialStrain = toStored(reading.strain);
    }
}

}  // namespace

// The order of the passes matters. A Failure leaves the profile partly filled, so it must not be
// used afterwards.
void computeInitialLayerState(const Problem& problem, LayerProfile& profile) {
    computeGeometry(problem, profile);
    computeOverburdenPressure(problem, profile);
    computeInitialStrain(problem, profile);
}

}  // namespace settle
