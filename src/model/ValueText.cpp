/*
 * Formats numbers through 32-character local buffers, each function with its own precision.
 */
#include "model/ValueText.h"

#include <charconv>
#include <cstdio>

namespace settle {

std::string deckValueText(float value) {
    char text[32];
    // to_chars writes no terminating null, so the string is built up to the end pointer.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::string diagnosticNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string percentText(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", share * 100.0);
    return text;
}

}  // namespace settle
