// The rounding points of the computation: every real is stored in single
// precision and evaluated in double, and two quantities are cut to a fixed
// number of decimals. Each rounding goes through one of these functions, so
// that it can be seen in review.
#pragma once

#include <cmath>

namespace settle {

// The one rounding of an evaluated value to the stored single precision.
constexpr float toStored(double value) {
    return static_cast<float>(value);
}

// A constant written with decimals stands for the nearest single-precision
// number: 0.00001 is toStored(0.00001), evaluated in double.
constexpr double storedConstant(float value) {
    return static_cast<double>(value);
}

// Distances are stored to three decimals, dropping the rest toward zero; the
// distance is stored first, so a float just below k/1000 becomes (k-1)/1000.
inline float truncateToThreeDecimals(double distance) {
    const double stored = static_cast<double>(toStored(distance));
    return toStored(std::trunc(stored * 1000.0) / 1000.0);
}

// Influence values count to five decimals, the rest dropped toward zero. The
// result is not stored: it multiplies a loading in double.
inline double truncateToFiveDecimals(double value) {
    return std::trunc(value * 100000.0) * storedConstant(0.00001f);
}

}  // namespace settle
