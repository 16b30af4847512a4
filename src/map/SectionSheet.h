// A section through the plan: the total settlement along a straight line,
// computed at evenly spaced places on it exactly as the grid's points are,
// with the deck's settlement points near the line and the loaded areas the
// line crosses; as a table (CSV) and as a sheet of its own, settlement drawn
// downwards against the distance along the line.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "map/GridFindings.h"
#include "map/Labels.h"
#include "map/SectionLine.h"
#include "map/SheetLayout.h"
#include "map/TitleBlock.h"
#include "model/PlanGeometry.h"
#include "model/Problem.h"
#include "model/Units.h"
#include "settlement/Settlement.h"

namespace settle::map {

// The places along a section at which the settlement is computed: both ends
// and evenly between.
inline constexpr int kSectionPlaces = 201;

// The sections a command line may ask for, and the length of their names.
inline constexpr int kMaxSections = 8;
inline constexpr int kMaxSectionNameLength = 8;

// The value of --section, "X1,Y1,X2,Y2" or "X1,Y1,X2,Y2,NAME", into `line`
// (a missing name: `defaultName`); the mistake, or empty. The ends are finite
// and apart; a name is letters, digits, '-' and '_', at most
// kMaxSectionNameLength of them, since it names a file.
std::string takeSection(std::string_view text, std::string defaultName, SectionLine& line);

// The section's length, in the deck's length unit.
double sectionLength(const SectionLine& line);

// The kSectionPlaces places along the line, from its first end to its
// second, in single precision as the settlement is computed at them.
std::vector<PlanPosition> sectionPlaces(const SectionLine& line);

// A deck's settlement point near the section: its distance along the line
// (of the foot of the perpendicular), its distance from it, and its total.
struct PointNearSection {
    int point = 0;  // 0-based
    double along = 0.0;
    double off = 0.0;
    float total = 0.0f;
};

// Where the line crosses a loaded area: from `from` to `to` along it.
struct AreaCrossing {
    int area = 0;  // 0-based, spread areas after the loaded areas
    double from = 0.0;
    double to = 0.0;
};

struct SectionProfile {
    SectionLine line;
    double length = 0.0;
    std::vector<PlanPosition> places;
    std::vector<double> along;  // distance of each place from the first end
    std::vector<float> totals;  // settlement unit
    double reach = 0.0;         // points at most this far from the line are shown
    std::vector<PointNearSection> points;
    std::vector<AreaCrossing> crossings;
};

// How far from the line a settlement point is shown on its section: a
// twentieth of the line's length, rounded down to 1, 2, 2.5 or 5 times a
// power of ten.
double sectionReach(double length);

// The deck's points at most `reach` from the line whose feet lie on it, in
// the order of the deck.
std::vector<PointNearSection> pointsNearSection(const Problem& problem,
                                                const SettlementResults& results,
                                                const SectionLine& line, double reach);

// The stretches of the line inside each area's outline (rectangles turned by
// their slope, circles, spread areas at their plan size), in the order of the
// areas; an area the line misses or only touches has none.
std::vector<AreaCrossing> sectionCrossings(const Problem& problem, const SectionLine& line);

// The profile from the settlements at sectionPlaces(line), computed as the
// grid's points are.
SectionProfile sectionProfile(const Problem& problem, const SettlementResults& results,
                              const SectionLine& line, std::span<const float> totals);

// The table of the section, one row a place: "distance (M),x (M),y (M),
// settlement (MM)", each value the shortest text that reads back to it.
std::string sectionCsv(const SectionProfile& profile, const Units& u);

// The sections on the plan: each line (within the plan's frame) with its
// name at its first end and the name primed (A') at its second, lettered
// `size` high; the names are taken on the board, so that later labels keep
// clear of them.
void writeSectionLines(std::ostream& out, const PlanFrame& f, std::span<const SectionLine> sections,
                       double size, LabelBoard& board);

// The section's sheet as SVG: a file of its own (`standalone`) or an element
// to place in a page.
std::string renderSectionSvg(const Problem& problem, const SectionProfile& profile,
                             const DrawingInfo& info, bool standalone = true);

}  // namespace settle::map
