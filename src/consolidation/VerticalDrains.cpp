/*
 * Finds the drain set around a point and turns its geometry and permeabilities into a rate of
 * radial drainage, the smear factor being the part of mu that does not vary with depth.
 */
#include "consolidation/VerticalDrains.h"

#include <cmath>
#include <numbers>
#include <string>

#include "model/DiagnosticNames.h"
#include "model/ValueText.h"
#include "record/Failure.h"

namespace settle {

int drainSetAt(const ConsolidationData& data, double x, double y) {
    for (int d = 0; d < data.drainSetCount; ++d) {
        const DrainSet& set = data.drains[d];
        if (x >= set.xMin && x <= set.xMax && y >= set.yMin && y <= set.yMax) return d;
    }
    return -1;
}

// For n = 20, s = 2 and a ratio of 3 this is ln 10 + 3 ln 2 - 0.75, about 3.63.
double smearFactor(const DrainSet& drains) {
    const double n = influenceDiameter(drains) / drains.drainDiameter;
    const double s = drains.smearDiameter / drains.drainDiameter;
    return std::log(n / s) + drains.permeabilityRatio * std::log(s) - 0.75;
}

double radialDrainageRate(const DrainSet& drains, int drainSet, double ch, double drainLength,
                          double z) {
    double mu = smearFactor(drains);
    // A capacity of 0 means no well resistance, and skipping the term avoids dividing by it.
    if (drains.dischargeCapacity > 0.0)
        mu += std::numbers::pi * z * (2.0 * drainLength - z) * drains.horizontalPermeability /
              drains.dischargeCapacity;
    const double diameter = influenceDiameter(drains);
    const double rate = 8.0 * ch / (mu * (diameter * diameter));
    // Written as a negation so that a NaN mu fails too.
    if (!(mu > 0.0) || !std::isfinite(rate) || rate < 0.0)
        throw Failure(FailureKind::Computation,
                      "drain set " + std::to_string(drainSet + 1) + deckLineText(drains.fileLine) +
                          ": the drain factor mu " + diagnosticNumber(mu) + " at depth " +
                          diagnosticNumber(z) + " gives no finite rate of radial drainage");
    return rate;
}

}  // namespace settle
