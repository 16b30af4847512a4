// The SVG elements the map's sheet and the page's profiles are drawn with,
// in millimetres: lines of lettering, which tell the box they take, straight
// lines and rectangles.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "map/Labels.h"
#include "map/SheetLayout.h"

namespace settle::map {

struct TextStyle {
    double size = kText;
    bool bold = false;
    Anchor anchor = Anchor::Start;
    std::string_view extra = {};  // more attributes
};

// One line of lettering at (x, baseline). A text wider than `fit` (when
// given) is set narrower to that width, as high as it was. Returns the box it takes; an empty
// text takes its place but writes no element.
Box text(std::ostream& out, double x, double baseline, std::string_view content,
         const TextStyle& style = {}, double fit = 0.0);

// The words of `s` (split at blanks) in lines no wider than `width` at
// `size`, the lines after the first `more` narrower (for their indent); a
// word too wide alone on its line.
std::vector<std::string> wrappedLines(std::string_view s, double size, bool bold, double width,
                                      double more = 0.0);

// A white halo behind lettering, so that it reads over bands and lines.
inline constexpr const char* kHalo =
    "stroke=\"#ffffff\" stroke-width=\"0.5\" paint-order=\"stroke\"";

void line(std::ostream& out, double x1, double y1, double x2, double y2, std::string_view stroke,
          double width, std::string_view extra = {});

void rect(std::ostream& out, const Box& b, std::string_view fill, std::string_view stroke,
          double width);

}  // namespace settle::map
