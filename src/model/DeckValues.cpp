/*
 * Converts values between deck and problem by one factor: 0.01 for percents, the unit system's
 * density factor for unit weights. The way back looks for a deck value that the forward conversion
 * turns into exactly the held one, so that writing and rereading a deck keeps the problem
 * unchanged where such a value is found.
 */
#include "model/DeckValues.h"

#include <cmath>
#include <limits>

#include "model/Units.h"
#include "record/StoredNumber.h"

namespace settle {

namespace {

constexpr float kPercent = 0.01f;

float scaled(float deckValue, float factor) {
    // The product of two floats is exact in double, so toStored does the only rounding.
    return toStored(static_cast<double>(deckValue) * static_cast<double>(factor));
}

// The deck value that is held as `value`: the one nearest value / factor,
// searched a few units in the last place either side.
float unscaled(float value, float factor) {
    const float guess = toStored(static_cast<double>(value) / static_cast<double>(factor));
    float up = guess, down = guess;
    // The first pass tests the guess itself, the others up to 15 floats on either side, nearest
    // first. If none matches, the plain quotient is returned.
    for (int i = 0; i < 16; ++i) {
        if (std::isfinite(up) && scaled(up, factor) == value) return up;
        if (std::isfinite(down) && scaled(down, factor) == value) return down;
        up = std::nextafter(up, std::numeric_limits<float>::infinity());
        down = std::nextafter(down, -std::numeric_limits<float>::infinity());
    }
    return guess;
}

}  // namespace

float percentToFraction(float percent) {
    return scaled(percent, kPercent);
}

float fractionToPercent(float fraction) {
    return unscaled(fraction, kPercent);
}

float unitWeightAsHeld(float unitWeightAsRead, std::int32_t unitSystemCode) {
    return scaled(unitWeightAsRead, unitsOfCode(unitSystemCode).densityInputFactor);
}

float unitWeightForDeck(float unitWeightHeld, std::int32_t unitSystemCode) {
    return unscaled(unitWeightHeld, unitsOfCode(unitSystemCode).densityInputFactor);
}

}  // namespace settle
