// Speed of the influence functions and of the stress computation for a
// problem at full capacity (50 areas, 25 points, 25 layers), once with every
// area a rectangle and once with every area a circle; the circles both with
// the evaluation the run uses and with the straightforward one, and the
// circle evaluation alone in each width of lanes the processor has. Beside them the loop of the
// straightforward circle yardstick, and the same evaluations through the program's path.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <ostream>
#include <streambuf>
#include <vector>

#include "model/Problem.h"
#include "record/Failure.h"
#include "record/RecordWriter.h"
#include "run/Run.h"
#include "stress/CircleInfluence.h"
#include "stress/CircleReference.h"
#include "stress/RectangleInfluence.h"
#include "stress/StressIncrease.h"

// Counts every heap allocation of the program, so that the stress computation
// shows what it makes: none for rectangles, one table of circle values for a
// problem with circles.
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

// The program's stress computation, or the straightforward one for circles.
void programStress(const Problem& problem, std::span<const float> depths, StressIncreases& stress,
                   RecordWriter& log) {
    computeStressIncreases(problem, depths, stress, log);
}
void referenceStress(const Problem& problem, std::span<const float> depths, StressIncreases& stress,
                     RecordWriter&) {
    reference::circleStressIncreases(problem, depths, stress);
}
using StressFunction = decltype(&programStress);

void runStress(benchmark::State& state, AreaShape shape, StressFunction compute) {
    const FullProblem f = fullProblem(shape);
    DiscardingBuffer buffer;
    std::ostream nowhere(&buffer);
    RecordWriter log(nowhere, kLogUnit, "log");
    static StressIncreases stress;
    const std::span<const float> depths(f.sampleDepth.data(),
                                        static_cast<std::size_t>(f.problem.sampleCount()));
    compute(f.problem, depths, stress, log);  // warm the tables
    const long before = allocations.load();
    for (auto _ : state) {
        compute(f.problem, depths, stress, log);
        benchmark::DoNotOptimize(stress);
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_StressAllRectangles(benchmark::State& state) {
    runStress(state, Rectangle, programStress);
}
void BM_StressAllCircles(benchmark::State& state) {
    runStress(state, Circle, programStress);
}
void BM_StressAllCirclesReference(benchmark::State& state) {
    runStress(state, Circle, referenceStress);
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
    circleBench<reference::circleInfluence>(state);
}

// The 51 depths of each case's circle and distance taken together, as the
// stress computation does, in the given lanes.
void BM_CircleInfluences(benchmark::State& state) {
    const auto lanes = static_cast<CircleLanes>(state.range(0));
    if (!circleLanesAvailable(lanes)) {
        state.SkipWithError("this processor lacks these lanes");
        return;
    }
    std::array<float, 51> depths, values;
    for (std::size_t k = 0; k < depths.size(); ++k) depths[k] = static_cast<float>(k);
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i) {
            const float R = 0.5f + 0.25f * static_cast<float>(i % 7);
            const float r = 0.4f * static_cast<float>(i);
            circleInfluences(R, r, depths, values, lanes);
            benchmark::DoNotOptimize(values);
        }
    }
    state.SetItemsProcessed(state.iterations() * 16 * static_cast<long>(depths.size()));
}

// The straightforward circle yardstick's evaluation and loop, as it stands
// (50 circles x 25 distances x 51 depths, the count of an all-circle deck at
// full capacity), and the same cases through the program's path: the depths
// of one circle and distance together, as the stress computation takes them.
namespace yardstick {

void weddle(double phi, double m, double& E, double& F) {
    double h = phi / 12, y[13], w[13], th = 0;
    for (int i = 0; i < 13; i++) {
        double s = std::sin(th);
        y[i] = std::sqrt(1 - m * s * s);
        th += h;
    }
    for (int i = 0; i < 13; i++) w[i] = y[i] == 0 ? 1e35 : 1 / y[i];
    double c = double(0.3f) * h;
    auto sum = [&](double* v) {
        return ((v[2] + v[0] + v[4] + v[6] + v[6] + v[8] + v[10] + v[12]) +
                5 * (v[5] + v[1] + v[7] + v[11])) +
               6 * (v[9] + v[3]);
    };
    E = c * sum(y);
    F = c * sum(w);
}

float circle(double R, double r, double z) {
    const double pi = 4 * std::atan(1.0);
    if (r < 1e-6) return (float)(1 - std::pow(z * z / (R * R + z * z), 1.5));
    double D = R - r, R1 = D == 0 ? z : std::sqrt(D * D + z * z),
           R2 = std::sqrt((R + r) * (R + r) + z * z);
    double mp = (R1 / R2) * (R1 / R2), m = 1 - mp, Ec, Kc;
    weddle(pi / 2, m, Ec, Kc);
    double psi =
        (R1 < 1e-6 || R1 == z) ? pi / 2 : std::atan2(z / R1, std::sqrt(1 - (z / R1) * (z / R1)));
    double E2, F2;
    weddle(psi, mp, E2, F2);
    double X = E2 * Kc - (Kc - Ec) * F2, H = D > 0 ? 1 - X / pi : (D == 0 ? 0.5 : X / pi);
    double v = R1 < 1e-6 ? 0.5 : H - (((z * z - R * R) + r * r) / (R1 * R2) * z * Ec) / (R1 * pi);
    return (float)v;
}

}  // namespace yardstick

void BM_YardstickLoop(benchmark::State& state) {
    for (auto _ : state) {
        double acc = 0;
        for (int a = 0; a < 50; a++)
            for (int p = 0; p < 25; p++)
                for (int k = 0; k < 51; k++)
                    acc += yardstick::circle(1 + a * 0.1, 0.1 + p * 0.3, k * 0.5);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 50 * 25 * 51);
}

void BM_YardstickCasesProgramPath(benchmark::State& state) {
    std::array<float, 51> depths, values;
    for (int k = 0; k < 51; k++) depths[k] = static_cast<float>(k * 0.5);
    for (auto _ : state) {
        double acc = 0;
        for (int a = 0; a < 50; a++)
            for (int p = 0; p < 25; p++) {
                circleInfluences(static_cast<float>(1 + a * 0.1), static_cast<float>(0.1 + p * 0.3),
                                 depths, values);
                for (const float v : values) acc += v;
            }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 50 * 25 * 51);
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
BENCHMARK(BM_CircleInfluences)
    ->ArgName("lanes")
    ->Arg(static_cast<int>(CircleLanes::One))
    ->Arg(static_cast<int>(CircleLanes::Two))
    ->Arg(static_cast<int>(CircleLanes::Four))
    ->Arg(static_cast<int>(CircleLanes::Eight));
BENCHMARK(BM_YardstickLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickCasesProgramPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressAllRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressAllCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressAllCirclesReference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace settle

BENCHMARK_MAIN();
