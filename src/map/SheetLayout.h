// The layout of the map's landscape sheets (A4, A3 and A1), in millimetres
// with y downwards: the drawing frame, the space for the plan on the left,
// the panel on the right (legend, findings, schedule of settlement points),
// the title block across the foot of the frame; the lettering sizes and
// inks; and the plan's place on the sheet at a round scale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "map/Labels.h"
#include "map/SettlementGrid.h"
#include "model/PlanGeometry.h"

namespace settle::map {

// The layout of the A3 sheet the sections and the plan of distortion are
// drawn on (map/ExtraSheet.h): the map itself is drawn by the layout of its
// sheet (SheetLayout, below).
//
// The sheet.
inline constexpr double kSheetWidth = 420.0;
inline constexpr double kSheetHeight = 297.0;

// The drawing frame: 20 mm from the left edge (for binding), 10 mm from the
// others.
inline constexpr double kFrameLeft = 20.0;
inline constexpr double kFrameTop = 10.0;
inline constexpr double kFrameRight = 410.0;
inline constexpr double kFrameBottom = 287.0;

// The panel, right of the plan: its rule, and where its lettering starts and
// ends.
inline constexpr double kPanelLeft = 300.0;
inline constexpr double kPanelX = 303.0;
inline constexpr double kPanelRight = 407.0;

// The space the plan's frame is centred in.
inline constexpr double kPlanLeft = 42.0;
inline constexpr double kPlanRight = 294.0;
inline constexpr double kPlanTop = 25.0;
inline constexpr double kPlanBottom = 258.0;

// The plan's heading, inside the top left corner of the drawing frame.
inline constexpr double kPlanHeadingX = kFrameLeft + 4.0;
inline constexpr double kPlanHeadingBaseline = kFrameTop + 7.0;

// The scale bar, below the plan's space, and the title block, at the foot of
// the panel, from the panel's rule to the frame.
inline constexpr double kScaleBarTop = 276.0;
inline constexpr double kTitleBlockTop = 239.0;

// The panel's parts one below the other: the findings start this far below
// the legend, the schedule of settlement points this far below the findings.
inline constexpr double kAfterLegend = 5.0;
inline constexpr double kAfterFindings = 3.0;

// Lettering sizes.
inline constexpr double kSmall = 1.6;
inline constexpr double kText = 2.1;
inline constexpr double kLabel = 2.2;
inline constexpr double kTitle = 2.5;
inline constexpr double kHeading = 2.8;
inline constexpr double kPlanHeading = 3.2;

// Inks.
inline constexpr const char* kInk = "#1a1a1a";
inline constexpr const char* kAreaInk = "#0b2e59";
inline constexpr const char* kSpanInk = "#b3007a";
// The point pair's line: near-black blue, dashed and dotted, which reads
// against every band also for a reader who does not tell red from green.
inline constexpr const char* kPairInk = "#08153d";
inline constexpr const char* kPairDashes = "stroke-dasharray=\"2.4 0.8 0.6 0.8\"";
inline constexpr const char* kContourInk = "#4d3319";

// The sizes of the sheet's lettering, in millimetres: notes and captions,
// text, labels on the plan, titles, headings and the plan's heading.
struct Lettering {
    double small = kSmall;
    double text = kText;
    double label = kLabel;
    double title = kTitle;
    double heading = kHeading;
    double planHeading = kPlanHeading;
};

// DejaVu Sans's capital letters are this high per unit of font size.
inline constexpr double kCapHeight = 0.729;

enum class SheetSize { A4, A3, A1 };

// The layout of the map's sheet of one size: every place on it follows from
// the sheet's size and its lettering, which a reader must read on the print
// at least 2.5 mm high in capitals on A4 and A3, and 3.5 mm on A1.
struct SheetLayout {
    SheetSize size = SheetSize::A3;
    std::string_view name = "A3";
    double width = 0.0, height = 0.0;
    // The drawing frame: 20 mm from the left edge (for binding), 10 mm from
    // the others.
    double frameLeft = 0.0, frameTop = 0.0, frameRight = 0.0, frameBottom = 0.0;
    // The panel right of the plan: its rule, and where its lettering starts
    // and ends.
    double panelLeft = 0.0, panelX = 0.0, panelRight = 0.0;
    // The space the plan's frame is centred in, and the plan's heading.
    double planLeft = 0.0, planRight = 0.0, planTop = 0.0, planBottom = 0.0;
    double planHeadingX = 0.0, planHeadingBaseline = 0.0;
    // The scale bar below the plan's space, and the title block from this
    // rule to the frame's foot, across the frame: rows of cells this high.
    double scaleBarTop = 0.0;
    double titleBlockTop = 0.0;
    double titleRow = 0.0;
    // The lead of the panel's lines of text, and the space between its parts;
    // the lines of the panel the legend's bands may take.
    double lead = 0.0;
    double afterPart = 0.0;
    double legendLines = 0.0;
    Lettering letters;
};

// The least cap height of the lettering on a sheet of this size.
double leastCapHeight(SheetSize size);

// The layout of a sheet of this size.
SheetLayout sheetLayout(SheetSize size);

// "A4", "A3" or "A1"; nothing for any other name.
std::optional<SheetSize> sheetSizeNamed(std::string_view name);

// A point on the sheet.
struct SheetPoint {
    double x = 0.0;
    double y = 0.0;
};

// The round plan scale 1:N (N from 1, 1.25, 1.5, 2, 2.5, 3, 4, 5, 6 and 7.5
// times a power of ten) at which a plan of the given size, in millimetres on
// the ground, fits a space on the sheet, in millimetres.
double planScale(double groundWidth, double groundHeight, double spaceWidth, double spaceHeight);

// A plan scale as the sheet states it: "1:300".
std::string scaleText(double ratio);

// Where the plan of a grid lies on the sheet: from the deck's plan
// coordinates (and the grid's indices) to the sheet's.
struct PlanFrame {
    PlanBox extent;  // the grid's, in the deck's length unit
    int gridSize = 0;
    double ratio = 1.0;  // the plan scale 1:ratio
    double scale = 1.0;  // millimetres on the sheet per length unit
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;

    double px(double x) const { return left + (x - extent.xMin) * scale; }
    double py(double y) const { return top + (extent.yMax - y) * scale; }
    // Grid index space (column, row) to the sheet.
    double gx(double i) const {
        return gridSize < 2 ? px(extent.xMin)
                            : px(extent.xMin + i * extent.width() / (gridSize - 1));
    }
    double gy(double j) const {
        return gridSize < 2 ? py(extent.yMin)
                            : py(extent.yMin + j * extent.height() / (gridSize - 1));
    }
    Box box() const { return {left, top, left + width, top + height}; }

    // The lettering of the plan, its axes and its scale bar, the bar's place,
    // and the name of the sheet the scale holds on.
    Lettering letters;
    double scaleBarLeft = kPlanLeft;
    double scaleBarTop = kScaleBarTop;
    std::string_view sheetName = "A3";
};

// The grid's plan at the largest round scale that fits the space for the
// plan, centred in it; `millimetresPerLength` on the ground per length unit.
// Without a layout, in the plan space of the A3 sheet of the sections and
// the plan of distortion.
PlanFrame planFrameOf(const SettlementGrid& grid, double millimetresPerLength);
PlanFrame planFrameOf(const SettlementGrid& grid, double millimetresPerLength,
                      const SheetLayout& sheet);

}  // namespace settle::map
