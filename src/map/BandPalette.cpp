/*
 * Blends band colours from fixed ramps, turns colours into hex text and back, and computes their
 * luminance. A palette name selects a Palette, the Palette its ramp, and a position along the ramp
 * mixes the two neighbouring stops. Channels stay fractional until they are written as text.
 */
#include "map/BandPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

namespace settle::map {

namespace {

// Pale yellow to dark red (ColorBrewer YlOrRd).
constexpr std::array<Rgb, 9> kWarm{{{255, 255, 204},
                                    {255, 237, 160},
                                    {254, 217, 118},
                                    {254, 178, 76},
                                    {253, 141, 60},
                                    {252, 78, 42},
                                    {227, 26, 28},
                                    {189, 0, 38},
                                    {128, 0, 38}}};
// Pale yellow through green to blue (the five lightest classes of
// ColorBrewer YlGnBu, a sequential scheme for colour-blind readers), stopping
// where the dark lines still stand out.
constexpr std::array<Rgb, 5> kSafe{
    {{255, 255, 217}, {237, 248, 177}, {199, 233, 180}, {127, 205, 187}, {65, 182, 196}}};
// Near white to a middle grey, for the same reason.
constexpr std::array<Rgb, 2> kGrey{{{247, 247, 247}, {166, 166, 166}}};

// The spans point at constants that last for the whole run, so they stay valid after the return.
std::span<const Rgb> rampOf(Palette palette) {
    switch (palette) {
        case Palette::Safe:
            return kSafe;
        case Palette::Grey:
            return kGrey;
        case Palette::Default:
            break;
    }
    return kWarm;
}

// Undoes the sRGB encoding of one channel: 10 / 255 is 0.039 and takes the straight part, 11 / 255
// is 0.043 and takes the curve.
double linear(double channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::optional<Palette> paletteNamed(std::string_view name) {
    if (name == "default") return Palette::Default;
    if (name == "safe") return Palette::Safe;
    if (name == "grey") return Palette::Grey;
    return std::nullopt;
}

Rgb paletteColour(Palette palette, double t) {
    const std::span<const Rgb> ramp = rampOf(palette);
    // With the nine warm stops, 0.3 becomes 2.4, which is 0.4 of the way from stop 2 to stop 3.
    t = std::clamp(t, 0.0, 1.0) * static_cast<double>(ramp.size() - 1);
    // At t = 1 the index would be the last stop, with none after it. Capping it one lower gives a
    // fraction of 1, which yields the last stop exactly.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(t), ramp.size() - 2);
    const double f = t - static_cast<double>(k);
    const Rgb& a = ramp[k];
    const Rgb& b = ramp[k + 1];
    return {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)};
}

// Channels must lie within 0 to 255, or a pair of digits would grow longer.
std::string colourText(const Rgb& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(std::lround(c.r)),
                  static_cast<unsigned>(std::lround(c.g)), static_cast<unsigned>(std::lround(c.b)));
    return text;
}

Rgb colourOfText(std::string_view text) {
    unsigned r = 0, g = 0, b = 0;
    const std::string s(text);
    // The length is tested as well because the scan alone would accept "#12345" as 12, 34 and 5.
    if (s.size() != 7 || std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) return {0, 0, 0};
    return {static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)};
}

double relativeLuminance(const Rgb& c) {
    // The weights add up to 1, so white gives 1.
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

}  // namespace settle::map
