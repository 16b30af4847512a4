// The colours of the settlement bands: sequential ramps from little
// settlement (lightest) to most, the default warm one, one that readers with
// a colour vision deficiency can read, and one of greys for black-and-white
// printing; with the luminance that tells how far a line stands out on them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace settle::map {

enum class Palette { Default, Safe, Grey };

// "default", "safe" or "grey"; nothing for any other name.
std::optional<Palette> paletteNamed(std::string_view name);

struct Rgb {
    double r, g, b;  // 0 to 255
};

// The colour of the palette at t, 0 for the least settlement and 1 for the
// most (clamped), as the bands are filled.
Rgb paletteColour(Palette palette, double t);

// "#rrggbb".
std::string colourText(const Rgb& c);

// "#rrggbb" to its colour; black for any other text.
Rgb colourOfText(std::string_view text);

// The relative luminance of an sRGB colour, 0 (black) to 1 (white), as
// WCAG 2 defines it.
double relativeLuminance(const Rgb& c);

// On the safe and grey bands every line and mark of the plan (contours,
// area outlines, the distortion lines, the cross and the markers' outlines,
// the lettering) differs from the band beneath it by at least this
// relative luminance; the darkest band is kept light enough for it.
inline constexpr double kLineBandLuminance = 0.25;

}  // namespace settle::map
