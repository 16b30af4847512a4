/*
 * Decides which relation a compressibility follows and reads strain from a curve by interpolating
 * linearly in log10 of pressure. A reading that cannot be interpolated comes back as a value, not
 * an exception, so that the caller can add the layer or point to the text built here and throw.
 */
#include "settlement/CompressibilityRelation.h"

#include <algorithm>
#include <cmath>

#include "model/DiagnosticNames.h"
#include "model/ValueText.h"

namespace settle {

// A single point does not make a curve, so the slope then decides; a slope of 0 counts as
// logarithmic.
CompressibilityForm compressibilityForm(const Compressibility& c) {
    if (c.pointCount >= 2) return CompressibilityForm::Curve;
    return c.slope >= 0.0f ? CompressibilityForm::LogSlope : CompressibilityForm::LinearSlope;
}

CurveReading readCurve(const Compressibility& c, double p) {
    const int n = std::min(c.pointCount, kMaxCurvePoints);
    if (n < 1) return {0.0, -1};
    for (int i = 0; i < n; ++i) {
        const double pi = c.pressure[i];
        if (p < pi) {
            if (i == 0) return {c.strain[0], -1};
            // Every earlier point lies below p, so the opening point does too:
            // p_(i-1) < p < p_i, and a positive p_(i-1) keeps both ratios
            // above 1 and the divisor positive.
            const double pLow = c.pressure[i - 1];
            // Negated so that a NaN pressure is refused too.
            if (!(pLow > 0.0)) return {0.0, i - 1};
            const double fLow = c.strain[i - 1];
            const double fHigh = c.strain[i];
            const double segmentLog = std::log10(pi / pLow);
            const double pressureLog = std::log10(p / pLow);
            // For points (10, 0.01) and (1000, 0.03) read at 100, the logs are 2 and 1, the slope
            // 0.01 and the strain 0.02.
            const double slope = (fHigh - fLow) / segmentLog;
            return {fLow + slope * pressureLog, -1};
        }
        if (p == pi) return {c.strain[i], -1};
    }
    return {c.strain[n - 1], -1};
}

std::string undefinedCurveCause(const Compressibility& c, int compressibilityNumber,
                                const CurveReading& reading, const char* pressureName, double p) {
    // Call only for an undefined reading: a defined one has index -1, which would read before the
    // arrays.
    const int low = reading.openingPoint;
    return std::string(pressureName) + " " + diagnosticNumber(p) + " falls between curve points " +
           std::to_string(low + 1) + " and " + std::to_string(low + 2) + " of compressibility " +
           std::to_string(compressibilityNumber) + ", and the pressure " +
           diagnosticNumber(c.pressure[low]) + " of point " + std::to_string(low + 1) +
           deckLineText(c.pointDeckLine[low]) + " is not positive for the F-log P interpolation";
}

}  // namespace settle
