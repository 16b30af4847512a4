// How a soil compressibility relates vertical strain to pressure: its form
// (a curve of points or a single slope) and the strain read from a curve.
#pragma once

#include <string>

#include "model/Problem.h"

namespace settle {

enum class CompressibilityForm {
    Curve,        // two or more (strain, pressure) points
    LogSlope,     // single slope of strain against log10 of pressure (slope >= 0)
    LinearSlope,  // single slope of strain against pressure (stored slope < 0)
};

CompressibilityForm compressibilityForm(const Compressibility& c);

// The outcome of reading a curve at a pressure. The interpolation takes the
// logarithm of the pressure ratios to the point that opens the interval, so
// it is undefined when that point's pressure is not positive; then `strain`
// is meaningless and `openingPoint` is the 0-based index of that point.
struct CurveReading {
    double strain = 0.0;
    int openingPoint = -1;

    bool defined() const { return openingPoint < 0; }
};

// Reads a curve-form compressibility at pressure p, never throwing. The points
// are scanned in input order: the first point whose pressure exceeds p closes
// the interval and its predecessor opens it; a point whose pressure equals p
// gives its own strain; below the first point and above every point the
// strain is clamped to the first and last point's strain.
CurveReading readCurve(const Compressibility& c, double p);

// The cause of an undefined curve reading, for a diagnostic: which pressure
// (`pressureName`, e.g. "final pressure") fell between which points of the
// compressibility at position `compressibilityNumber` (1-based), and the
// opening point's pressure.
std::string undefinedCurveCause(const Compressibility& c, int compressibilityNumber,
                                const CurveReading& reading, const char* pressureName, double p);

}  // namespace settle
