// Total settlement on the plan: the filled bands between the contour levels
// in their colours, and the contour lines, which the labels of the contour
// values are then placed on.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "map/BandPalette.h"
#include "map/Contours.h"
#include "map/Labels.h"
#include "map/SettlementGrid.h"
#include "map/SheetLayout.h"
#include "model/Units.h"

namespace settle::map {

// Level k as the drawing letters it.
std::string levelText(const ContourLevels& c, std::size_t k);

// The fill of band k (between levels k and k + 1): the palette's colour at
// the band's middle, from the lowest level to the highest.
std::string bandColour(const ContourLevels& c, std::size_t k, Palette palette = Palette::Default);

// Each band one path of its rings, showing its range on hovering.
void writeBands(std::ostream& out, const PlanFrame& f, const SettlementGrid& grid,
                const ContourLevels& levels, const Units& u, Palette palette = Palette::Default);

// The contour lines as drawn on the sheet, with a coarse index of their
// segments so that a label can be kept off the lines of other levels.
struct SheetLines {
    struct Segment {
        double x1, y1, x2, y2;
        int level;
        int line;  // index of the polyline within all polylines
    };
    std::vector<Segment> segments;
    std::vector<std::vector<SheetPoint>> polylines;
    std::vector<int> polylineLevel;
    // The index's cells, over the largest sheet (A1, 841 x 594 mm).
    static constexpr double kCell = 4.0;
    static constexpr double kIndexWidth = 841.0;
    static constexpr double kIndexHeight = 594.0;
    int columns = static_cast<int>(kIndexWidth / kCell) + 1;
    int rows = static_cast<int>(kIndexHeight / kCell) + 1;
    std::vector<std::vector<int>> cells =
        std::vector<std::vector<int>>(static_cast<std::size_t>(columns * rows));

    void add(const std::vector<SheetPoint>& points, int level);
    // Whether a line other than `own` passes through the box.
    bool crossesOther(const Box& b, int own) const;

  private:
    int column(double x) const;
    int row(double y) const;
};

// The lines of each level as one path.
SheetLines writeContourLines(std::ostream& out, const PlanFrame& f, const SettlementGrid& grid,
                             const ContourLevels& levels);

}  // namespace settle::map
