// The adaptive grid's decisions on small made-up fields, phase by phase:
// which cells a blend could mislead and are split, how far a part of a split
// cell is taken to depart from its blend, which cells over a small area are
// split, which points the contours and the distortion over the span want
// computed; then whole refinements of a plane and of a bump between the
// coarse points. Grids here have their points one length unit apart from
// (0, 0), so that grid indices are plan coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "map/AdaptiveGrid.h"
#include "map/Contours.h"
#include "map/GridRefinement.h"

namespace settle {
namespace {

using map::Cell;
using map::PointState;
using map::RefinementSetting;
using map::RefinementState;

RefinementState stateOf(int size) {
    return map::startRefinement({0.0, double(size - 1), 0.0, double(size - 1)}, size);
}

void setPoint(RefinementState& s, int i, int j, float value, PointState state) {
    s.grid.total[s.index(i, j)] = value;
    s.points[s.index(i, j)] = state;
}

// The levels as the refinement sets them from the computed range.
void setRange(RefinementState& s, float lowest, float highest) {
    s.lowest = lowest;
    s.highest = highest;
    s.levels = map::chooseContourLevels(lowest, highest).levels;
}

// A cell is doubtful when a blend over it could put a point in another band
// than its settlement's without the contour being followed, or hide the
// largest settlement, or a smaller one that would move the levels. With the
// settlements between 0 and 10 the levels are 0, 1, ... 10.
TEST(GridRefinementTest, DoubtfulCellsAreTheOnesABlendCouldMislead) {
    struct Case {
        const char* why;
        float corners[4];  // (i0, j0), (i1, j0), (i1, j1), (i0, j1)
        double error;
        int width;
        float lowest, highest;
        bool doubtful;
    };
    const int narrow = map::kFollowedWidth, wide = 2 * map::kFollowedWidth;
    const Case cases[] = {
        {"inside one band, no level within the departure",
         {4.2f, 4.4f, 4.8f, 4.6f},
         0.1,
         narrow,
         0.0f,
         10.0f,
         false},
        {"levels 4 and 5 within the departure of the corners",
         {4.2f, 4.4f, 4.8f, 4.6f},
         0.3,
         narrow,
         0.0f,
         10.0f,
         true},
        {"level 5 across a cell narrow enough to follow",
         {4.6f, 5.4f, 5.4f, 4.6f},
         0.1,
         narrow,
         0.0f,
         10.0f,
         false},
        {"level 5 across a cell too wide to follow",
         {4.6f, 5.4f, 5.4f, 4.6f},
         0.1,
         wide,
         0.0f,
         10.0f,
         true},
        {"level 5 across, levels 4 and 6 within the departure",
         {4.6f, 5.4f, 5.4f, 4.6f},
         0.7,
         narrow,
         0.0f,
         10.0f,
         true},
        {"may hide a settlement above the largest (9.5 + 4 x 0.2)",
         {9.3f, 9.5f, 9.5f, 9.3f},
         0.2,
         narrow,
         0.0f,
         10.0f,
         true},
        {"four departures clear of the largest",
         {9.3f, 9.5f, 9.5f, 9.3f},
         0.1,
         narrow,
         0.0f,
         10.0f,
         false},
        {"a smaller settlement (0.2) would keep the levels",
         {0.6f, 0.7f, 0.7f, 0.6f},
         0.1,
         narrow,
         0.5f,
         10.0f,
         false},
        {"a smaller settlement (-0.2) would move them 2 apart",
         {0.6f, 0.7f, 0.7f, 0.6f},
         0.2,
         narrow,
         0.5f,
         10.0f,
         true},
    };
    for (const Case& c : cases) {
        RefinementState s = stateOf(wide + 1);
        setRange(s, c.lowest, c.highest);
        const Cell cell{0, c.width, 0, c.width, c.error, false};
        setPoint(s, cell.i0, cell.j0, c.corners[0], PointState::Computed);
        setPoint(s, cell.i1, cell.j0, c.corners[1], PointState::Computed);
        setPoint(s, cell.i1, cell.j1, c.corners[2], PointState::Computed);
        setPoint(s, cell.i0, cell.j1, c.corners[3], PointState::Computed);
        EXPECT_EQ(map::isDoubtful(s, cell), c.doubtful) << c.why;
    }
}

// Split, a cell's parts reckon with the departure its middle points show:
// d w^2 / (4 a b) for a part w wide, d being the middle point's departure
// from the line between the ends a and b away, times kSafety. For x^2 over
// 0 to 8 the middle departs by 16 from the line; a half departs by at most
// (4/2)^2 = 4 from its own blend, as the estimate says: each part reckons
// with 2 x 4.
TEST(GridRefinementTest, SplitPartsReckonWithTheirParentsCurvature) {
    RefinementState s = stateOf(9);
    for (int j : {0, 4, 8})
        for (int i : {0, 4, 8}) setPoint(s, i, j, float(i * i), PointState::Computed);
    map::splitCell(s, {0, 8, 0, 8, 0.0, true});
    ASSERT_EQ(s.open.size(), 4u);
    std::vector<std::vector<int>> parts;
    for (const Cell& part : s.open) {
        parts.push_back({part.i0, part.i1, part.j0, part.j1});
        EXPECT_EQ(part.error, map::kSafety * 4.0);
        EXPECT_FALSE(part.split);
    }
    EXPECT_EQ(parts, (std::vector<std::vector<int>>{
                         {0, 4, 0, 4}, {4, 8, 0, 4}, {0, 4, 4, 8}, {4, 8, 4, 8}}));

    // Never less than a quarter of the parent's departure.
    s.open.clear();
    map::splitCell(s, {0, 8, 0, 8, 40.0, true});
    for (const Cell& part : s.open) EXPECT_EQ(part.error, 10.0);

    // A cell one spacing wide splits across only, reckoning with the
    // curvature along it: y^2 gives the same 4 per half.
    RefinementState t = stateOf(9);
    for (int j : {0, 4, 8})
        for (int i : {0, 1}) setPoint(t, i, j, float(j * j), PointState::Computed);
    map::splitCell(t, {0, 1, 0, 8, 0.0, false});
    ASSERT_EQ(t.open.size(), 2u);
    EXPECT_EQ(std::vector({t.open[0].j0, t.open[0].j1, t.open[1].j0, t.open[1].j1}),
              std::vector({0, 4, 4, 8}));
    EXPECT_EQ(t.open[0].error, map::kSafety * 4.0);
}

// A loaded area that its corners may miss: a cell is split while it is wider
// than half the area's smaller side and touches the area's plan box. A 2 x 2
// footing centred at (8, 8).
TEST(GridRefinementTest, CellsOverSmallAreasAreSplitUntilHalfTheAreasSide) {
    const RefinementState s = stateOf(17);
    RefinementSetting setting;
    setting.areas = {{{7.0, 9.0, 7.0, 9.0}, 2.0}};
    struct Case {
        Cell cell;
        bool split;
    };
    for (const Case& c : {Case{{0, 8, 0, 8}, true},    // 8 wide, over it
                          Case{{6, 8, 6, 8}, true},    // 2 wide, over it
                          Case{{8, 9, 8, 9}, false},   // 1 wide: its corners see the area
                          Case{{0, 4, 0, 4}, false},   // away from it
                          Case{{9, 13, 9, 13}, true},  // touching its corner
                          Case{{10, 14, 0, 8}, false}})
        EXPECT_EQ(map::overSmallArea(s, setting, c.cell), c.split)
            << c.cell.i0 << ".." << c.cell.i1 << " x " << c.cell.j0 << ".." << c.cell.j1;
}

std::vector<std::pair<int, int>> wantedPoints(const RefinementState& s) {
    std::vector<std::pair<int, int>> points;
    for (std::size_t k : s.wanted) points.push_back({s.column(k), s.row(k)});
    std::sort(points.begin(), points.end());
    return points;
}

std::vector<std::pair<int, int>> columnsOfPoints(std::vector<int> columns, int size) {
    std::vector<std::pair<int, int>> points;
    for (int i : columns)
        for (int j = 0; j < size; ++j) points.push_back({i, j});
    return points;
}

// Every cell of one spacing that a level crosses has its corners wanted,
// the outer levels' crossings too: settlements 0, 2.5, 5, 7.5 and 10 along X
// with levels 0, 5 and 10 cross between columns 1 and 2 (level 5) and
// between 3 and 4 (level 10, the last). Column 0 lies at level 0 like
// column 1 beyond it: no crossing.
TEST(GridRefinementTest, ContourCellsWantTheirCornersAtEveryLevel) {
    RefinementState s = stateOf(5);
    s.levels = {0.0, 5.0, 10.0};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) setPoint(s, i, j, 2.5f * float(i), PointState::Open);
    EXPECT_TRUE(map::wantContourCells(s));
    EXPECT_EQ(wantedPoints(s), columnsOfPoints({1, 2, 3, 4}, 5));
}

// Beside a crossed cell whose corners are computed (columns 1 and 2, 4.6 and
// 5.4 about level 5), a blended point nearer the level than half the change
// across the cell (0.4) is wanted: column 3 at 5.3, past a step no
// curvature foretold, but not column 0 at 4.0.
TEST(GridRefinementTest, ContourCellsWantTheBlendedPointsPastAStep) {
    RefinementState s = stateOf(5);
    s.levels = {0.0, 5.0, 10.0};
    const float values[5] = {4.0f, 4.6f, 5.4f, 5.3f, 9.0f};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            setPoint(s, i, j, values[i],
                     i == 1 || i == 2 ? PointState::Computed : PointState::Open);
    EXPECT_TRUE(map::wantContourCells(s));
    EXPECT_EQ(wantedPoints(s), columnsOfPoints({3}, 5));

    // Nothing crossed, nothing wanted.
    RefinementState flat = stateOf(5);
    flat.levels = {0.0, 5.0, 10.0};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) setPoint(flat, i, j, 6.0f, PointState::Open);
    EXPECT_FALSE(map::wantContourCells(flat));
}

// A step of 1 between columns 4 and 5 (settlement 0 left of it, 1 from
// column 5 on), every point computed but the middle of one settled cell. Over
// a span of 2 the largest distortion between computed points is 1 / 2. The
// blended point's pairs differ by 0.5 at 2 or more apart: 0.25 at most, and
// with the cell's doubt of 4 x its departure, (0.5 + 4 e) / 2, which reaches
// 1 / 2 from e = 0.125.
TEST(GridRefinementTest, DistortionOverTheSpanSplitsTheCellsThatCouldReachTheLargest) {
    RefinementSetting setting;
    setting.span = 2.0;
    setting.settlementFactor = 1.0;
    auto stepState = [](const Cell& cell) {
        RefinementState s = stateOf(9);
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i)
                setPoint(s, i, j, i >= 5 ? 1.0f : 0.0f, PointState::Computed);
        const int mi = (cell.i0 + cell.i1) / 2, mj = (cell.j0 + cell.j1) / 2;
        setPoint(s, mi, mj, 0.0f, PointState::Open);
        s.settled = {cell};
        map::blendSettledCells(s);
        return s;
    };
    // The blend of the cell from (4, 3) to (6, 5) puts its middle at 0.5.
    RefinementState within = stepState({4, 6, 3, 5, 0.10, false});
    ASSERT_EQ(within.value(5, 4), 0.5);
    ASSERT_EQ(within.owner[within.index(5, 4)], 0);
    EXPECT_FALSE(map::reopenForDistortion(within, setting));
    EXPECT_EQ(within.settled.size(), 1u);
    EXPECT_TRUE(within.open.empty());
    EXPECT_TRUE(within.wanted.empty());

    RefinementState reaching = stepState({4, 6, 3, 5, 0.15, false});
    EXPECT_TRUE(map::reopenForDistortion(reaching, setting));
    EXPECT_TRUE(reaching.settled.empty());
    ASSERT_EQ(reaching.open.size(), 1u);
    EXPECT_TRUE(reaching.open[0].split);  // split whatever its corners say
    EXPECT_TRUE(reaching.wanted.empty());

    // The cell from (5, 3) to (7, 5) blends its middle to 1: with (4, 4) at 0
    // that pair comes within 1 % of the largest, so the point is computed
    // and the cell stays settled.
    RefinementState near = stepState({5, 7, 3, 5, 0.0, false});
    ASSERT_EQ(near.value(6, 4), 1.0);
    EXPECT_TRUE(map::reopenForDistortion(near, setting));
    EXPECT_EQ(wantedPoints(near), (std::vector<std::pair<int, int>>{{6, 4}}));
    EXPECT_EQ(near.settled.size(), 1u);
    EXPECT_TRUE(near.open.empty());
}

// A made-up field on a grid of 65 x 65 points one unit apart: the points
// computed, and the refined grid.
struct Refined {
    map::SettlementGrid grid;
    std::set<std::pair<int, int>> computed;
};

using Field = std::function<double(double x, double y)>;

Refined refineField(const Field& field, std::vector<map::AreaBox> areas = {}) {
    constexpr int n = 65;
    Refined r;
    RefinementSetting setting;
    setting.areas = std::move(areas);
    setting.settlements = [&](std::span<const PlanPosition> locations, const map::ProgressReport&) {
        std::vector<float> values;
        for (const PlanPosition& p : locations) {
            r.computed.insert({int(p.x), int(p.y)});
            values.push_back(static_cast<float>(field(p.x, p.y)));
        }
        return values;
    };
    r.grid = map::refineGrid({0.0, n - 1.0, 0.0, n - 1.0}, n, setting);
    return r;
}

// What the drawing needs of a refined grid, against the field itself: every
// point at the field's place among the final levels, the corners of every
// cell a contour of the field crosses computed, the field's largest value
// computed.
void expectTheFieldsDrawing(const Refined& r, const Field& field) {
    const int n = r.grid.size;
    std::vector<float> full;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) full.push_back(static_cast<float>(field(i, j)));
    const auto [low, high] = std::minmax_element(full.begin(), full.end());
    const std::vector<double> levels = map::chooseContourLevels(*low, *high).levels;
    auto place = [&](float v) { return map::levelsAtOrBelow(levels, v); };
    auto at = [&](int i, int j) { return full[static_cast<std::size_t>(j * n + i)]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(place(r.grid.at(i, j)), place(at(i, j))) << "(" << i << ", " << j << ")";
            if (i + 1 == n || j + 1 == n) continue;
            const int p = place(at(i, j));
            if (place(at(i + 1, j)) == p && place(at(i, j + 1)) == p &&
                place(at(i + 1, j + 1)) == p)
                continue;
            for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}})
                EXPECT_TRUE(r.computed.count({ci, cj}))
                    << "crossed corner (" << ci << ", " << cj << ")";
        }
    EXPECT_EQ(*std::max_element(r.grid.total.begin(), r.grid.total.end()), *high);
    EXPECT_EQ(r.grid.computedPoints, static_cast<int>(r.computed.size()));
}

// A plane rising 0.01 a unit along X (levels 0.1 apart, contours every 10
// columns) is blended wherever no contour passes: a blend reproduces it. The
// cells along its highest edge are split to single spacings, since any of
// them might hold a larger settlement. No span: no distortion is looked for.
TEST(GridRefinementTest, APlaneIsComputedOnlyAtItsContoursAndItsHighestEdge) {
    const Field plane = [](double x, double) { return 0.01 * x; };
    const Refined r = refineField(plane);
    expectTheFieldsDrawing(r, plane);
    for (int j = 0; j < 65; ++j) {
        EXPECT_TRUE(r.computed.count({64, j})) << "highest edge, row " << j;
        for (int i = 0; i < 65; ++i)
            EXPECT_NEAR(r.grid.at(i, j), plane(i, j), 1e-6) << "(" << i << ", " << j << ")";
    }
    // Left to the blend: the inside of a cell between two contours.
    for (auto [i, j] : {std::pair{2, 2}, {14, 50}, {25, 33}, {45, 61}})
        EXPECT_FALSE(r.computed.count({i, j})) << "(" << i << ", " << j << ")";
}

// A bump of 10 and radius 1.5 at (34, 22) on the same plane lies between
// the coarse points (every 4 units once the coarse cells are split), and
// off the contours' columns: nothing leads the refinement to it, and the
// grid shows the plane there. Over the plan box of the loaded area that
// makes it, cells are split down to the area's half side and the bump is
// computed: its top is the grid's largest settlement.
TEST(GridRefinementTest, ABumpBetweenTheCoarsePointsIsFoundOverItsArea) {
    const Field bump = [](double x, double y) {
        const double r2 = (x - 34) * (x - 34) + (y - 22) * (y - 22);
        return 0.01 * x + std::max(0.0, 10.0 * (1.0 - r2 / 2.25));
    };
    const Refined unseen = refineField(bump);
    EXPECT_FALSE(unseen.computed.count({34, 22}));
    EXPECT_NEAR(unseen.grid.at(34, 22), 0.34, 1e-6);

    const Refined found = refineField(bump, {{{32.5, 35.5, 20.5, 23.5}, 3.0}});
    EXPECT_TRUE(found.computed.count({34, 22}));
    EXPECT_EQ(found.grid.at(34, 22), static_cast<float>(bump(34, 22)));
    expectTheFieldsDrawing(found, bump);
}

}  // namespace
}  // namespace settle
