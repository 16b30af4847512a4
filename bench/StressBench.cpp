// Speed of the influence functions and of the stress computation for a
// problem at full capacity (50 areas, 25 points, 25 layers), once with every
// area a rectangle and once with every area a circle; the circles both with
// the tabulated evaluation the run uses and with the straightforward one.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>
#include <streambuf>
#include <vector>

#include "input/Problem.h"
#include "record/Failure.h"
#include "record/RecordWriter.h"
#include "run/Run.h"
#include "stress/CircleInfluence.h"
#include "stress/RectangleInfluence.h"
#include "stress/StressIncrease.h"

// Counts every heap allocation of the program, so that the stress computation
// can show it makes none.
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace settle {
namespace {

// A computation log that goes nowhere.
class DiscardingBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct FullProblem {
    Problem problem;
    std::array<float, kMaxSamples> sampleDepth{};
};

// 25 layers of 2 m down to 50 m; 25 points on a 5 x 5 grid; 50 areas of
// different sizes and places over and around the grid, at the levels of the
// top three boundaries.
FullProblem fullProblem(AreaShape shape) {
    FullProblem f;
    Problem& p = f.problem;
    p.control.layerCount = kMaxLayers;
    p.control.pointCount = kMaxPoints;
    p.control.areaCount = kMaxAreas;
    for (int l = 0; l < kMaxLayers; ++l) {
        p.boundaryDepths[l + 1] = 2.0f * static_cast<float>(l + 1);
        f.sampleDepth[2 * l] = p.boundaryDepths[l];
        f.sampleDepth[2 * l + 1] = 2.0f * static_cast<float>(l) + 1.0f;
    }
    f.sampleDepth[2 * kMaxLayers] = p.boundaryDepths[kMaxLayers];
    for (int i = 0; i < kMaxPoints; ++i) {
        p.points[i].number = i + 1;
        p.points[i].x = 3.0f * static_cast<float>(i % 5);
        p.points[i].y = 3.0f * static_cast<float>(i / 5);
    }
    for (int i = 0; i < kMaxAreas; ++i) {
        LoadedArea& a = p.areas[i];
        a.id.assign("A" + std::to_string(i + 1));
        a.shape = shape;
        a.x = -4.0f + 0.5f * static_cast<float>(i % 10) * 3.0f;
        a.y = -2.0f + 0.7f * static_cast<float>(i / 10) * 4.0f;
        a.xLength = 1.0f + 0.25f * static_cast<float>(i % 7);
        a.yLength = 2.0f + 0.5f * static_cast<float>(i % 3);
        a.slope = shape == Rectangle ? 0.1f * static_cast<float>(i % 4) : 0.0f;
        a.loading = 1.0f + 0.1f * static_cast<float>(i % 5);
        a.elevation = p.boundaryDepths[i % 3];
    }
    return f;
}

void runStress(benchmark::State& state, AreaShape shape, CircleEvaluation evaluation) {
    const FullProblem f = fullProblem(shape);
    DiscardingBuffer buffer;
    std::ostream nowhere(&buffer);
    RecordWriter log(nowhere, kLogUnit, "log");
    static StressIncreases stress;
    const std::span<const float> depths(f.sampleDepth.data(),
                                        static_cast<std::size_t>(f.problem.sampleCount()));
    computeStressIncreases(f.problem, depths, stress, log, evaluation);  // warm the tables
    const long before = allocations.load();
    for (auto _ : state) {
        computeStressIncreases(f.problem, depths, stress, log, evaluation);
        benchmark::DoNotOptimize(stress);
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_StressAllRectangles(benchmark::State& state) {
    runStress(state, Rectangle, CircleEvaluation::Tabulated);
}
void BM_StressAllCircles(benchmark::State& state) {
    runStress(state, Circle, CircleEvaluation::Tabulated);
}
void BM_StressAllCirclesReference(benchmark::State& state) {
    runStress(state, Circle, CircleEvaluation::Reference);
}

// Radii, plan distances and depths as the full problem meets them, including
// the axis, the rim and the circle's own level.
struct CircleCase {
    float R, r, z;
};

std::vector<CircleCase> circleCases() {
    std::vector<CircleCase> cases;
    for (int i = 0; i < 16; ++i) {
        const float R = 0.5f + 0.25f * static_cast<float>(i % 7);
        const float r = 0.4f * static_cast<float>(i);
        for (int k = 0; k < 51; ++k) cases.push_back({R, r, static_cast<float>(k)});
    }
    cases.push_back({1.0f, 1.0f, 1.0f});
    cases.push_back({1.0f, 0.0f, 2.0f});
    return cases;
}

template <float (*Circle)(float, float, float)>
void circleBench(benchmark::State& state) {
    const std::vector<CircleCase> cases = circleCases();
    for (auto _ : state) {
        for (const CircleCase& c : cases) benchmark::DoNotOptimize(Circle(c.R, c.r, c.z));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(cases.size()));
}

void BM_CircleInfluence(benchmark::State& state) {
    circleBench<circleInfluence>(state);
}
void BM_CircleInfluenceReference(benchmark::State& state) {
    circleBench<circleInfluenceReference>(state);
}

void BM_RectangleInfluence(benchmark::State& state) {
    const FullProblem f = fullProblem(Rectangle);
    std::vector<RectanglePlacement> placements;
    for (int i = 0; i < 10; ++i)
        for (int p = 0; p < kMaxPoints; ++p)
            placements.push_back(rectanglePlacement(f.problem.areas[i], f.problem.points[p]));
    for (auto _ : state) {
        for (const RectanglePlacement& pl : placements)
            for (int k = 0; k < kMaxSamples; ++k)
                benchmark::DoNotOptimize(rectangleInfluence(pl, f.sampleDepth[k]));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(placements.size()) *
                            kMaxSamples);
}

BENCHMARK(BM_RectangleInfluence);
BENCHMARK(BM_CircleInfluence);
BENCHMARK(BM_CircleInfluenceReference);
BENCHMARK(BM_StressAllRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressAllCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressAllCirclesReference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace settle

BENCHMARK_MAIN();
