#include "map/PlanAxes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "map/Contours.h"
#include "map/SheetText.h"
#include "map/SvgWriting.h"

namespace settle::map {

namespace {

// A tick's length outside the plan's frame.
constexpr double kTick = 1.5;
// The measures below are for text of kText (the A3 sheet of the sections);
// larger text moves them out by so much a millimetre of its size more.
//
// The X values' baseline below the frame, and the Y values' right end left
// of it.
constexpr double kXValueDrop = 4.4;
constexpr double kXValueDropGrowth = 1.0;
constexpr double kYValueGap = 2.2;
constexpr double kYValueGapGrowth = 0.5;
// The axis names: X's baseline below the frame, Y's (turned) left of the
// widest Y value.
constexpr double kXNameDrop = 9.0;
constexpr double kXNameDropGrowth = 1.4;
constexpr double kYNameGap = 2.0;
constexpr double kYNameGapGrowth = 0.5;
// A tick value is reckoned this wide per character, and clear of the next
// by this much, both in proportion to the text's size.
constexpr double kValueCharacter = 1.6;
constexpr double kValueClearance = 3.0;

// The scale bar: its longest length, its height, its values' baseline below
// its top, and the ratio's place right of its end and below its top.
constexpr double kBarLongest = 60.0;
constexpr double kBarHeight = 1.6;
constexpr double kBarValueDrop = 4.8;
constexpr double kBarValueDropGrowth = 1.0;
constexpr double kRatioGap = 8.0;
constexpr double kRatioGapGrowth = 2.0;
constexpr double kRatioDrop = 2.0;
// The ratio stays centred on the bar as its lettering grows.
constexpr double kRatioDropGrowth = (kAscent - kDescent) / 2.0;

// A measure for text of kText, for text of `size`.
double grown(double measure, double growth, double size) {
    return measure + growth * (size - kText);
}

// Round steps of 1, 2 or 5 times a power of ten for the axes' ticks, the
// finest whose labels keep clear of each other.
ContourLevels axisTicks(double low, double high, double paperLength, int decimalsWidth,
                        double size) {
    const double perText = size / kText;
    for (int count = 10; count > 1; --count) {
        const ContourLevels c = chooseContourLevels(low, high, count);
        const double spacing = paperLength * c.step / (high - low);
        if (spacing > (decimalsWidth * kValueCharacter + kValueClearance) * perText) return c;
    }
    return chooseContourLevels(low, high, 1);
}

}  // namespace

void writeAxes(std::ostream& out, const PlanFrame& f, const Units& u) {
    rect(out, f.box(), "none", kInk, 0.35);
    out << "<g class=\"axes\" fill=\"" << kInk << "\">\n";
    const double eps = 1e-9 * std::max(f.extent.width(), f.extent.height());
    auto widest = [](const ContourLevels& c) {
        std::size_t w = 0;
        for (double v : c.levels) w = std::max(w, formatNumber(v, c.decimals).size());
        return static_cast<int>(w);
    };
    const double size = f.letters.text, label = f.letters.label;
    ContourLevels xs = axisTicks(f.extent.xMin, f.extent.xMax, f.width, 6, size);
    xs = axisTicks(f.extent.xMin, f.extent.xMax, f.width, widest(xs), size);
    const ContourLevels ys = axisTicks(f.extent.yMin, f.extent.yMax, f.height, 1, size);
    const double xValueDrop = grown(kXValueDrop, kXValueDropGrowth, size);
    const double yValueGap = grown(kYValueGap, kYValueGapGrowth, size);
    const double bottom = f.top + f.height;
    for (double x : xs.levels) {
        if (x < f.extent.xMin - eps || x > f.extent.xMax + eps) continue;
        const double p = f.px(x);
        line(out, p, bottom, p, bottom + kTick, kInk, 0.25);
        line(out, p, f.top, p, f.top - kTick, kInk, 0.25);
        text(out, p, bottom + xValueDrop, formatNumber(x, xs.decimals),
             {size, false, Anchor::Middle});
    }
    double labelWidth = 0.0;
    for (double y : ys.levels) {
        if (y < f.extent.yMin - eps || y > f.extent.yMax + eps) continue;
        const double p = f.py(y);
        line(out, f.left - kTick, p, f.left, p, kInk, 0.25);
        line(out, f.left + f.width, p, f.left + f.width + kTick, p, kInk, 0.25);
        const Box b = text(out, f.left - yValueGap, centredBaseline(p, size),
                           formatNumber(y, ys.decimals), {size, false, Anchor::End});
        labelWidth = std::max(labelWidth, b.right - b.left);
    }
    const std::string length(u.length);
    text(out, f.left + f.width / 2, bottom + grown(kXNameDrop, kXNameDropGrowth, size),
         "X (" + length + ")", {label, true, Anchor::Middle});
    const double x = f.left - yValueGap - labelWidth - grown(kYNameGap, kYNameGapGrowth, size);
    const double y = f.top + f.height / 2;
    out << "<text x=\"" << mm(x) << "\" y=\"" << mm(y) << "\" font-size=\"" << mm(label)
        << "\" font-weight=\"bold\" text-anchor=\"middle\" transform=\"rotate(-90 " << mm(x) << ' '
        << mm(y) << ")\">" << xmlText("Y (" + length + ")") << "</text>\n";
    out << "</g>\n";
}

Box writeNorthArrow(std::ostream& out, const PlanFrame& f) {
    // The letter N over a shaft with a half-filled head, this far inside the
    // frame's corner.
    // The letter and the shaft move down as the letter grows beyond kLabel.
    constexpr double kInside = 5.0;
    constexpr double kLetterDrop = 4.0;
    constexpr double kShaftTop = 5.0;
    constexpr double kShaftBottom = 13.0;
    const double lower = kAscent * (f.letters.label - kLabel);
    constexpr double kHeadHalfWidth = 1.4;
    constexpr double kHeadLength = 3.5;
    const double x = f.left + f.width - kInside;
    const double top = f.top + kShaftTop + lower, bottom = f.top + kShaftBottom + lower;
    out << "<g class=\"north-arrow\" stroke=\"#000000\" stroke-width=\"0.3\" fill=\"#000000\">\n";
    out << "<path d=\"M" << mm(x) << ' ' << mm(top) << 'L' << mm(x + kHeadHalfWidth) << ' '
        << mm(top + kHeadLength) << 'L' << mm(x) << ' ' << mm(top + kHeadLength * 0.8) << "Z\"/>\n";
    out << "<path d=\"M" << mm(x) << ' ' << mm(top) << 'L' << mm(x - kHeadHalfWidth) << ' '
        << mm(top + kHeadLength) << 'L' << mm(x) << ' ' << mm(top + kHeadLength * 0.8)
        << "Z\" fill=\"#ffffff\"/>\n";
    line(out, x, top + kHeadLength * 0.8, x, bottom, "#000000", 0.3);
    const Box letter = text(out, x, f.top + kLetterDrop + lower, "N",
                            {f.letters.label, true, Anchor::Middle, std::string_view(kHalo)});
    out << "</g>\n";
    return {std::min(letter.left, x - kHeadHalfWidth), letter.top,
            std::max(letter.right, x + kHeadHalfWidth), bottom};
}

void writeScaleBar(std::ostream& out, const PlanFrame& f, const Units& u) {
    const double most = kBarLongest / f.scale;
    const double magnitude = std::pow(10.0, std::floor(std::log10(most)));
    double length = magnitude;
    for (double k : {1.0, 2.0, 5.0})
        if (k * magnitude <= most) length = k * magnitude;
    const int decimals = length < 1.0 ? static_cast<int>(std::ceil(-std::log10(length))) + 1 : 0;
    const double x0 = f.scaleBarLeft;
    const double y = f.scaleBarTop;
    const double size = f.letters.text, label = f.letters.label;
    const double part = length * f.scale / 4.0;
    out << "<g class=\"scale-bar\" fill=\"" << kInk << "\">\n";
    for (int k = 0; k < 4; ++k)
        rect(out, {x0 + k * part, y, x0 + (k + 1) * part, y + kBarHeight},
             k % 2 == 0 ? "#000000" : "#ffffff", "#000000", 0.2);
    for (int k = 0; k <= 4; k += 2)
        text(out, x0 + k * part, y + grown(kBarValueDrop, kBarValueDropGrowth, size),
             formatNumber(length * k / 4.0, decimals) + (k == 4 ? " " + std::string(u.length) : ""),
             {size, false, Anchor::Middle});
    text(out, x0 + 4 * part + grown(kRatioGap, kRatioGapGrowth, size),
         y + kRatioDrop + kRatioDropGrowth * (label - kLabel),
         "SCALE " + scaleText(f.ratio) + " (" + std::string(f.sheetName) + ")",
         {label, true, Anchor::Start, "class=\"scale-ratio\""});
    out << "</g>\n";
}

}  // namespace settle::map
