// Total settlements over a plan grid: every grid point is treated as a
// settlement point whose computation begins at layer 1, and is computed by the
// same stress and settlement functions as the deck's own points; the final
// settlement, or the settlement at one time as a consolidation file gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "model/Consolidation.h"
#include "model/PlanGeometry.h"
#include "model/Problem.h"
#include "run/Run.h"
#include "settlement/Settlement.h"

namespace settle::map {

// The plan extent of the loaded areas (rotated rectangles, circles, spread
// areas at their plan size) and of the deck's settlement points. With nothing
// to show, a square of 20 length units about the origin.
PlanBox planExtent(const Problem& problem);

// A margin wide enough for the settlement bowl to fade: a quarter of the
// larger side of the extent or half the depth of the profile, the larger.
// The most the map's margin is by default (see fadedMargin).
double defaultMargin(const Problem& problem, const PlanBox& extent);

PlanBox withMargin(const PlanBox& extent, double margin);

// The deck's own settlement points, the layer profile (Table 2) and all,
// exactly as the run computes them.
std::unique_ptr<Run> computeDeckRun(const Problem& problem);

// Consolidation data that asks for the settlement at one time alone: `data`
// with its times replaced by `time` (in the data's time unit).
ConsolidationData atSingleTime(const ConsolidationData& data, double time);

// The settlements of a computed run's points at the one time of `atTime`, in
// the places of the final ones: each layer's compression (primary and
// secondary together) and each point's total. The stress increases stay.
SettlementResults settlementsAtTime(const Run& run, const ConsolidationData& atTime);

// Starts one worker thread; std::thread by default. A starter that throws
// std::system_error (no more threads to be had) leaves the work to the
// threads already started, or to the calling thread when there are none.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// Called on the calling thread while the computation runs, with the number of
// locations done and the total.
using ProgressReport = std::function<void(int done, int total)>;

// Total settlement (in. / mm) at each location, as for a settlement point at
// that location with first layer 1: the final settlement, or with `atTime`
// (consolidation data checked against the problem, with one time) the
// settlement at that time. The locations are computed in batches of at most
// 25 points on `threads` threads (0: all processor cores); each location's
// total does not depend on the others nor on the number of threads. At most
// kMaxThreads threads are used. A Failure of the computation is raised again
// here, the first batch's first.
inline constexpr int kMaxThreads = 1024;
std::vector<float> computeSettlementsAt(const Problem& problem,
                                        std::span<const PlanPosition> locations, int threads,
                                        const ProgressReport& progress = {},
                                        const ThreadStarter& starter = {},
                                        const ConsolidationData* atTime = nullptr);

// The map's margin by default: the least of a ladder of margins, from a
// quarter of the larger side of the extent up by kMarginRungFactor a rung to
// defaultMargin (the last rung, never passed), at which the settlement along
// the border of the plan, at kBorderPlacesPerSide evenly spaced places on each
// side from corner to corner, is at most kBorderSettlementShare of the largest
// settlement known before the grid: the deck points' totals (`deckTotals`)
// and the settlement at the centre of every loaded area. With nothing
// settling, the first rung. The places and centres are computed as the
// grid's points are, on `threads` threads, at the time of `atTime` when given.
inline constexpr double kMarginRungFactor = 1.25;
inline constexpr int kBorderPlacesPerSide = 32;
inline constexpr double kBorderSettlementShare = 1.0 / 20.0;
double fadedMargin(const Problem& problem, const PlanBox& extent, std::span<const float> deckTotals,
                   int threads, const ConsolidationData* atTime = nullptr);

// An N x N grid over an extent; row j runs along X at the j-th Y from yMin.
struct SettlementGrid {
    PlanBox extent;
    int size = 0;
    std::vector<float> total;  // total[j * size + i]
    int computedPoints = 0;    // the grid points computed; the others are blended
    // Per point, as total, 1 where the value is blended from computed ones;
    // empty when every point is computed.
    std::vector<std::uint8_t> blended;

    double x(int i) const;
    double y(int j) const;
    float at(int i, int j) const { return total[static_cast<std::size_t>(j * size + i)]; }
};

// Grid coordinates are placed symmetrically about the extent's centre, so that
// a grid about the origin holds each point's mirror images exactly.
double gridCoordinate(double low, double high, int index, int size);

// Every point of the grid computed; at the time of `atTime` when given.
SettlementGrid computeSettlementGrid(const Problem& problem, const PlanBox& extent, int size,
                                     int threads, const ProgressReport& progress = {},
                                     const ConsolidationData* atTime = nullptr);

}  // namespace settle::map
