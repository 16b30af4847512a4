// The layout of the map's A3 landscape sheet, in millimetres with y
// downwards: the drawing frame, the space for the plan on the left, the
// panel on the right (legend, findings, schedule of settlement points) above
// the title block; the lettering sizes and inks; and the plan's place on the
// sheet at a round scale.
#pragma once

#include <string>

#include "map/Labels.h"
#include "map/SettlementGrid.h"
#include "model/PlanGeometry.h"

namespace settle::map {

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
};

// The grid's plan at the largest round scale that fits the space for the
// plan, centred in it; `millimetresPerLength` on the ground per length unit.
PlanFrame planFrameOf(const SettlementGrid& grid, double millimetresPerLength);

}  // namespace settle::map
