/*
 * Computes settlements at chosen plan places, such as a square grid, by putting them into copies
 * of the problem as its settlement points and running the ordinary calculation.
 * computeSettlementsAt does the work for the grid and for the margin search: it cuts the places
 * into batches, shares them among threads and returns the totals in the order of the places. With
 * consolidation data the totals are those at its first time, otherwise the plain totals. The
 * extent and margin functions decide how much plan to cover before a grid is computed.
 */
#include "map/SettlementGrid.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "consolidation/Consolidation.h"
#include "record/DiscardingStream.h"
#include "record/Failure.h"
#include "record/RecordWriter.h"
#include "run/Run.h"

namespace settle::map {

namespace {

// The computation log of the map's batches is not wanted.
class DiscardingLog {
  public:
    DiscardingLog() : writer_(stream_, kLogUnit, "map log") {}
    RecordWriter& writer() { return writer_; }

  private:
    // Must stay ahead of writer_: members are built in the order declared, and the writer is
    // constructed on this stream.
    DiscardingStream stream_;
    RecordWriter writer_;
};

// `any` tells whether the box holds a place yet. The first place replaces the box, so the values
// it began with do not stretch the result to the origin.
void include(PlanBox& e, bool& any, double x, double y) {
    if (!any) {
        e = {x, x, y, y};
        any = true;
        return;
    }
    e.xMin = std::min(e.xMin, x);
    e.xMax = std::max(e.xMax, x);
    e.yMin = std::min(e.yMin, y);
    e.yMax = std::max(e.yMax, y);
}

// An area by its plan box: circles by their diameter, spread areas at
// their plan size.
void includeArea(PlanBox& e, bool& any, const LoadedArea& a) {
    const PlanBox box = planBox(a);
    include(e, any, box.xMin, box.yMin);
    include(e, any, box.xMax, box.yMax);
}

// A batch is written into the problem's own table of points, so it can be no larger than that
// table.
constexpr int kBatchSize = kMaxPoints;

double quarterOfLargerSide(const PlanBox& extent) {
    return 0.25 * std::max(extent.width(), extent.height());
}

// kBorderPlacesPerSide places along each side of the box, corner to corner,
// spaced as a grid's points are.
std::vector<PlanPosition> borderPlaces(const PlanBox& box) {
    std::vector<PlanPosition> places;
    places.reserve(4 * kBorderPlacesPerSide);
    // Both loops over a side include its ends, so a corner appears twice; this does no harm where
    // only the size of the values is tested.
    for (int k = 0; k < kBorderPlacesPerSide; ++k) {
        const double x = gridCoordinate(box.xMin, box.xMax, k, kBorderPlacesPerSide);
        const double y = gridCoordinate(box.yMin, box.yMax, k, kBorderPlacesPerSide);
        places.push_back({x, box.yMin});
        places.push_back({x, box.yMax});
        places.push_back({box.xMin, y});
        places.push_back({box.xMax, y});
    }
    return places;
}

// One thread's working copy of the problem; the batch's locations replace
// the deck's settlement points.
struct BatchRun {
    Run run;
    DiscardingLog log;
};

// `locations` may hold at most kBatchSize places and `totals` must be as long. Areas and layers
// stay as copied from the deck, which lets one working copy serve batch after batch.
void computeBatch(BatchRun& work, std::span<const PlanPosition> locations, std::span<float> totals,
                  const ConsolidationData* atTime) {
    Problem& p = work.run.problem;
    p.control.pointCount = static_cast<std::int32_t>(locations.size());
    for (std::size_t k = 0; k < locations.size(); ++k) {
        SettlementPoint& point = p.points[k];
        point.number = static_cast<std::int32_t>(k + 1);
        point.x = static_cast<float>(locations[k].x);
        point.y = static_cast<float>(locations[k].y);
        point.firstLayer = 1;
    }
    computeResults(work.run, work.log.writer());
    if (atTime == nullptr) {
        for (std::size_t k = 0; k < locations.size(); ++k)
            totals[k] = work.run.settlement.totalSettlement[k];
        return;
    }
    // Builds on the results just computed in the run, so it has to follow computeResults. Index 0
    // picks the first time in the data.
    const ConsolidationResults c = computeConsolidation(work.run, *atTime);
    for (std::size_t k = 0; k < locations.size(); ++k)
        totals[k] = c.total[static_cast<std::size_t>(c.at(0, static_cast<int>(k)))];
}

}  // namespace

PlanBox planExtent(const Problem& problem) {
    PlanBox e;
    bool any = false;
    for (int a = 0; a < problem.totalAreaCount(); ++a) includeArea(e, any, problem.areas[a]);
    for (int p = 0; p < problem.control.pointCount; ++p)
        include(e, any, problem.points[p].x, problem.points[p].y);
    if (!any) return {-10.0, 10.0, -10.0, 10.0};
    // A single point or a line of them still needs a plan to draw on.
    const double side = std::max({e.width(), e.height(), 1.0});
    // A box much flatter than its longer side is widened about its middle: points along y = 5 from
    // x = 0 to 40 have height 0, below 2, so y runs from -15 to 25. The least side of 1 covers a
    // single point.
    if (e.width() < side * 0.05) {
        e.xMin -= side / 2;
        e.xMax += side / 2;
    }
    if (e.height() < side * 0.05) {
        e.yMin -= side / 2;
        e.yMax += side / 2;
    }
    return e;
}

double defaultMargin(const Problem& problem, const PlanBox& extent) {
    double depth = 0.0;
    if (problem.control.layerCount > 0)
        depth = problem.boundaryDepths[static_cast<std::size_t>(problem.control.layerCount)];
    // A quarter of the larger side or half the depth of the last layer's lower boundary, whichever
    // is more: a plan of 40 by 20 over a depth of 60 gets max(10, 30) = 30.
    return std::max(quarterOfLargerSide(extent), 0.5 * std::abs(depth));
}

// Widens the margin step by step until the settlement along the border is a small share of the
// largest one, and stops at the default margin. The areas' centres are computed too, since the
// deck's points may all lie away from the largest settlement.
double fadedMargin(const Problem& problem, const PlanBox& extent, std::span<const float> deckTotals,
                   int threads, const ConsolidationData* atTime) {
    const double first = quarterOfLargerSide(extent);
    const double last = defaultMargin(problem, extent);
    double largest = 0.0;
    for (const float total : deckTotals) largest = std::max(largest, std::abs(double(total)));
    std::vector<PlanPosition> centres;
    for (int a = 0; a < problem.totalAreaCount(); ++a)
        centres.push_back(planOutline(problem.areas[static_cast<std::size_t>(a)]).centre);
    if (!centres.empty())
        for (const float total : computeSettlementsAt(problem, centres, threads, {}, {}, atTime))
            largest = std::max(largest, std::abs(double(total)));
    // Nothing settles, so there is nothing to fade and the smallest margin will do.
    if (!(largest > 0.0)) return first;
    const double allowed = kBorderSettlementShare * largest;
    // Ends only if kMarginRungFactor is above 1. The limit is tested before the border is
    // computed, so no run is spent on a margin that would not be used.
    for (double rung = first;; rung *= kMarginRungFactor) {
        if (rung >= last) return last;
        const std::vector<PlanPosition> places = borderPlaces(withMargin(extent, rung));
        const std::vector<float> border =
            computeSettlementsAt(problem, places, threads, {}, {}, atTime);
        if (std::all_of(border.begin(), border.end(),
                        [allowed](float s) { return std::abs(double(s)) <= allowed; }))
            return rung;
    }
}

PlanBox withMargin(const PlanBox& e, double margin) {
    return {e.xMin - margin, e.xMax + margin, e.yMin - margin, e.yMax + margin};
}

std::unique_ptr<Run> computeDeckRun(const Problem& problem) {
    auto run = std::make_unique<Run>();
    run->problem = problem;
    DiscardingLog log;
    computeResults(*run, log.writer());
    return run;
}

ConsolidationData atSingleTime(const ConsolidationData& data, double time) {
    ConsolidationData one = data;
    // Clears the other times, leaving index 0 as the only one that counts.
    one.times = {};
    one.times[0] = time;
    one.timeCount = 1;
    return one;
}

// `run` must already hold its computed results. They are copied first, so whatever is not replaced
// below stays as it was.
SettlementResults settlementsAtTime(const Run& run, const ConsolidationData& atTime) {
    const ConsolidationResults c = computeConsolidation(run, atTime);
    SettlementResults at = run.settlement;
    for (int p = 0; p < c.pointCount; ++p) {
        for (int l = 0; l < c.layerCount; ++l) {
            const auto k = static_cast<std::size_t>(c.at(0, p, l));
            // Added in double and rounded once, on the way to float.
            at.layerSettlement[p][l] =
                static_cast<float>(double(c.primary[k]) + double(c.secondary[k]));
        }
        at.totalSettlement[p] = c.total[static_cast<std::size_t>(c.at(0, p))];
    }
    return at;
}

std::vector<float> computeSettlementsAt(const Problem& problem,
                                        std::span<const PlanPosition> locations, int threads,
                                        const ProgressReport& progress,
                                        const ThreadStarter& starter,
                                        const ConsolidationData* atTime) {
    const int total = static_cast<int>(locations.size());
    std::vector<float> totals(locations.size(), 0.0f);
    const int batches = (total + kBatchSize - 1) / kBatchSize;
    // hardware_concurrency may return 0 when the number is unknown.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // No more threads than batches, but at least one: with no locations the single worker finds no
    // batch and ends.
    threads = std::max(1, std::min({threads, batches, kMaxThreads}));

    // Shared by the workers: the two atomics are used without a lock, while done, workersLeft,
    // failedBatch and failure are guarded by the mutex while threads run. `totals` needs no lock,
    // as batches write separate ranges.
    std::atomic<int> nextBatch{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    int workersLeft = 0;
    int failedBatch = batches;
    std::exception_ptr failure;

    auto worker = [&] {
        auto work = std::make_unique<BatchRun>();
        work->run.problem = problem;
        // The increment hands out each batch number once. After a failure no new batch is begun,
        // but those under way run to their end.
        for (int b = nextBatch++; b < batches && !stop; b = nextBatch++) {
            const std::size_t first = static_cast<std::size_t>(b) * kBatchSize;
            const std::size_t count = std::min<std::size_t>(kBatchSize, locations.size() - first);
            try {
                computeBatch(*work, locations.subspan(first, count),
                             std::span<float>(totals).subspan(first, count), atTime);
            } catch (...) {
                std::lock_guard lock(mutex);
                // Keeps the failure of the lowest batch among those that failed, so the error
                // reported depends less on which thread was quicker.
                if (b < failedBatch) failedBatch = b, failure = std::current_exception();
                stop = true;
            }
            std::lock_guard lock(mutex);
            done += static_cast<int>(count);
            changed.notify_all();
        }
        std::lock_guard lock(mutex);
        --workersLeft;
        changed.notify_all();
    };

    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        {
            // Counted before the thread starts, so a worker that finishes at once cannot lower the
            // count before it was raised.
            std::lock_guard lock(mutex);
            ++workersLeft;
        }
        try {
            pool.push_back(starter ? starter(worker) : std::thread(worker));
        } catch (const std::system_error&) {
            // No more threads: the ones started share the work.
            std::lock_guard lock(mutex);
            --workersLeft;
            break;
        }
    }
    // Not one thread could be started, so the caller does the work itself; the count needs no lock
    // here, as no other thread is running.
    if (pool.empty()) {
        ++workersLeft;
        worker();
    }
    {
        std::unique_lock lock(mutex);
        while (workersLeft > 0) {
            // Wakes when a batch or worker ends, or after 100 ms at the latest, so progress is
            // still reported during long batches.
            changed.wait_for(lock, std::chrono::milliseconds(100));
            if (progress && workersLeft > 0) {
                const int reached = done;
                // Released during the callback, so that a slow report does not hold up the
                // workers.
                lock.unlock();
                progress(reached, total);
                lock.lock();
            }
        }
    }
    // The last report, once every worker is done, tells the whole count.
    if (progress) progress(done, total);
    // Joined before any rethrow: the workers use this function's locals, and destroying a thread
    // still joinable would end the program.
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    return totals;
}

double gridCoordinate(double low, double high, int index, int size) {
    if (size < 2) return (low + high) / 2.0;
    const double centre = (low + high) / 2.0;
    const double half = (high - low) / 2.0;
    // Measured from the centre, so places at equal steps from both ends lie symmetrically. Five
    // places over 0 to 10 put index 1 at 5 + 5 * (2 - 4) / 4 = 2.5.
    return centre + half * static_cast<double>(2 * index - (size - 1)) / (size - 1);
}

double SettlementGrid::x(int i) const {
    return gridCoordinate(extent.xMin, extent.xMax, i, size);
}
double SettlementGrid::y(int j) const {
    return gridCoordinate(extent.yMin, extent.yMax, j, size);
}

SettlementGrid computeSettlementGrid(const Problem& problem, const PlanBox& extent, int size,
                                     int threads, const ProgressReport& progress,
                                     const ConsolidationData* atTime) {
    SettlementGrid grid;
    grid.extent = extent;
    grid.size = size;
    std::vector<PlanPosition> locations;
    locations.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    // Row by row with x running fastest, so the total at (i, j) is found at j * size + i.
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) locations.push_back({grid.x(i), grid.y(j)});
    grid.total = computeSettlementsAt(problem, locations, threads, progress, {}, atTime);
    grid.computedPoints = static_cast<int>(grid.total.size());
    return grid;
}

}  // namespace settle::map
