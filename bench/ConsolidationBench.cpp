// Settlement with time of the full-capacity deck (25 layers, 25 points, 50
// areas) at 20 times: every layer consolidating, the loads on at once, and
// again with every area staged (ramps, later loads, a removal) and drains
// under part of the plan.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "consolidation/Consolidation.h"
#include "record/DiscardingStream.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"
#include "record/UnitNumbers.h"
#include "run/Run.h"

namespace {

std::unique_ptr<settle::Run> fullCapacityRun() {
    std::ifstream in(SETTLE_DECKS_DIR "/full-capacity/deck.dat", std::ios::binary);
    auto run = std::make_unique<settle::Run>();
    settle::DiscardingStream discarded;
    settle::RecordReader reader(in, settle::kDeckUnit, "deck.dat");
    settle::RecordWriter console(discarded, settle::kConsoleUnit, "console");
    if (!settle::readProblem(*run, reader, console)) std::abort();
    settle::RecordWriter log(discarded, settle::kLogUnit, "log.txt");
    settle::computeResults(*run, log);
    return run;
}

// Every layer consolidating, c_v from 0.5 to 1.25 FT**2/DAY, 20 times from 1
// to 10,000 days evenly in their logarithm.
settle::ConsolidationData everyLayerClay(const settle::Run& run) {
    const settle::Problem& p = run.problem;
    settle::ConsolidationData data;
    data.unitSystem = p.control.unitSystem;
    data.timeUnit = settle::TimeUnit::Days;
    data.timeCount = 20;
    for (int k = 0; k < data.timeCount; ++k) data.times[k] = std::pow(10.0, 4.0 * k / 19.0);
    data.layerCount = p.control.layerCount;
    for (int l = 0; l < data.layerCount; ++l) {
        data.layers[l].consolidates = true;
        data.layers[l].cv = 0.5 + 0.25 * (l % 4);
    }
    return data;
}

// The areas on in turn: ramps over 0 to 20 days starting up to 40 days, the
// first area a surcharge taken off at 100 days; drains to 20 ft below half
// the plan.
settle::ConsolidationData staged(const settle::Run& run) {
    settle::ConsolidationData data = everyLayerClay(run);
    data.stageCount = run.problem.totalAreaCount();
    for (int a = 0; a < data.stageCount; ++a)
        data.stages[a] = settle::LoadStage{a, 10.0 * (a % 5), 10.0 * (a % 3)};
    data.stages[0].removed = true;
    data.stages[0].removalStart = 100.0;
    data.drainSetCount = 1;
    data.drains[0] = settle::DrainSet{
        -1000.0, -1000.0, 1000.0, 0.0, 20.0, 5.0, settle::DrainPattern::Square, 0.2, 0.5, 2.0, 0.5};
    return data;
}

void BM_Consolidation(benchmark::State& state,
                      settle::ConsolidationData (*dataOf)(const settle::Run&)) {
    const auto run = fullCapacityRun();
    const settle::ConsolidationData data = dataOf(*run);
    for (auto _ : state) {
        const settle::ConsolidationResults r = settle::computeConsolidation(*run, data);
        benchmark::DoNotOptimize(r.total.data());
    }
}
BENCHMARK_CAPTURE(BM_Consolidation, loadsOnAtOnce, everyLayerClay)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Consolidation, stagedWithDrains, staged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
