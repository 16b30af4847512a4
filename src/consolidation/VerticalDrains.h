// Radial drainage into vertical drains: Hansbo's equal-strain solution for a
// drain with a smeared zone around it and, where the drain's discharge
// capacity is given, the resistance of the drain to the flow along it.
#pragma once

#include "model/Consolidation.h"

namespace settle {

// The position of the first drain set whose plan rectangle holds the point
// (edges included), or -1.
int drainSetAt(const ConsolidationData& data, double x, double y);

// Hansbo's factor without well resistance: ln(n / s) + (k_h / k_s) ln(s) - 0.75,
// n = D_e / d_w, s = d_s / d_w, D_e the influence diameter (model/Consolidation.h).
double smearFactor(const DrainSet& drains);

// The rate (per the file's time unit) at which radial drainage takes excess
// pore pressure away at depth z below the top of the drains:
// 8 c_h / (mu D_e^2), with mu the smear factor plus the well resistance
// pi z (2L - z) k_h / q_w for drains of length L. `ch` is in length squared
// per the file's time unit. Throws Failure (Computation), naming the drain
// set, where mu is not positive or the rate not finite.
double radialDrainageRate(const DrainSet& drains, int drainSet, double ch, double drainLength,
                          double z);

}  // namespace settle
