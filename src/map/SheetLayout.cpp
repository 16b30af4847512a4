#include "map/SheetLayout.h"

#include <algorithm>
#include <cmath>

#include "map/SheetText.h"

namespace settle::map {

double planScale(double groundWidth, double groundHeight, double spaceWidth, double spaceHeight) {
    const double least = std::max({groundWidth / spaceWidth, groundHeight / spaceHeight, 1.0});
    double magnitude = std::pow(10.0, std::floor(std::log10(least)));
    for (;; magnitude *= 10.0)
        for (double k : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.5}) {
            const double n = k * magnitude;
            if (n >= least * (1.0 - 1e-12) && n == std::floor(n)) return n;
        }
}

std::string scaleText(double ratio) {
    return "1:" + formatNumber(ratio, 0);
}

double leastCapHeight(SheetSize size) {
    return size == SheetSize::A1 ? 3.5 : 2.5;
}

SheetLayout sheetLayout(SheetSize size) {
    SheetLayout s;
    s.size = size;
    s.name = size == SheetSize::A4 ? "A4" : size == SheetSize::A1 ? "A1" : "A3";
    s.width = size == SheetSize::A4 ? 297.0 : size == SheetSize::A1 ? 841.0 : 420.0;
    s.height = size == SheetSize::A4 ? 210.0 : size == SheetSize::A1 ? 594.0 : 297.0;
    // The lettering: text whose capitals are the least height the sheet
    // allows (rounded up to a tenth of a millimetre), titles and headings a
    // fifth larger, the plan's heading larger again. Every other measure of
    // the layout is in units of the text's size, so that A1 is A3's layout
    // at its larger lettering with a larger plan space.
    const double t = std::ceil(leastCapHeight(size) / kCapHeight * 10.0) / 10.0;
    s.letters = {t, t, t, 1.2 * t, 1.2 * t, 1.45 * t};
    s.lead = 1.3 * t;
    s.afterPart = 0.8 * t;
    // A4's panel, as long as A3's is wide, gives the bands fewer lines.
    s.legendLines = size == SheetSize::A4 ? 8.0 : 14.0;
    s.frameLeft = 20.0;
    s.frameTop = 10.0;
    s.frameRight = s.width - 10.0;
    s.frameBottom = s.height - 10.0;
    // Four rows of cells across the frame's foot.
    s.titleRow = 3.0 * t;
    s.titleBlockTop = s.frameBottom - 4.0 * s.titleRow;
    // The panel: wide enough for the legend's names and the findings' lines.
    s.panelLeft = s.frameRight - 32.5 * t;
    s.panelX = s.panelLeft + 0.9 * t;
    s.panelRight = s.frameRight - 0.9 * t;
    // The plan's space: room left of it for the Y values and the axis's
    // name, above it for the heading, below it for the X values, the axis's
    // name and the scale bar.
    s.planHeadingX = s.frameLeft + 4.0;
    s.planHeadingBaseline = s.frameTop + 2.0 * t;
    s.planLeft = s.frameLeft + 7.0 * t;
    s.planRight = s.panelLeft - 2.0 * t;
    s.planTop = s.frameTop + 4.4 * t;
    s.planBottom = s.titleBlockTop - 6.2 * t;
    s.scaleBarTop = s.planBottom + 3.7 * t;
    return s;
}

std::optional<SheetSize> sheetSizeNamed(std::string_view name) {
    for (SheetSize size : {SheetSize::A4, SheetSize::A3, SheetSize::A1})
        if (sheetLayout(size).name == name) return size;
    return std::nullopt;
}

namespace {

PlanFrame frameInSpace(const SettlementGrid& grid, double millimetresPerLength, double left,
                       double right, double top, double bottom) {
    PlanFrame f;
    f.extent = grid.extent;
    f.gridSize = grid.size;
    // A plan of no width or height still gets a scale.
    const double w = std::max(grid.extent.width(), 1e-9);
    const double h = std::max(grid.extent.height(), 1e-9);
    f.ratio =
        planScale(w * millimetresPerLength, h * millimetresPerLength, right - left, bottom - top);
    f.scale = millimetresPerLength / f.ratio;
    f.width = w * f.scale;
    f.height = h * f.scale;
    f.left = (left + right - f.width) / 2.0;
    f.top = (top + bottom - f.height) / 2.0;
    return f;
}

}  // namespace

PlanFrame planFrameOf(const SettlementGrid& grid, double millimetresPerLength) {
    return frameInSpace(grid, millimetresPerLength, kPlanLeft, kPlanRight, kPlanTop, kPlanBottom);
}

PlanFrame planFrameOf(const SettlementGrid& grid, double millimetresPerLength,
                      const SheetLayout& sheet) {
    PlanFrame f = frameInSpace(grid, millimetresPerLength, sheet.planLeft, sheet.planRight,
                               sheet.planTop, sheet.planBottom);
    f.letters = sheet.letters;
    f.scaleBarLeft = sheet.planLeft;
    f.scaleBarTop = sheet.scaleBarTop;
    f.sheetName = sheet.name;
    return f;
}

}  // namespace settle::map
