// The whole run on a full-capacity deck (25 layers, 20 compressibilities,
// 25 points, 50 areas of all three kinds), in memory, against its stress
// computation alone; and the heap allocations made after the deck is read.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <streambuf>

#include "run/Run.h"
#include "settlement/LayerState.h"
#include "stress/StressIncrease.h"

namespace {

// Raised by the replaced operator new at the end of the file. Relaxed order is enough, since the
// number alone matters and orders no other memory.
std::atomic<long> allocations{0};

// Discards everything written to it, without allocating.
class NullBuffer : public std::streambuf {
  protected:
    // No put area is set, so a character written singly lands here; handing it back tells the
    // stream it was taken.
    int overflow(int c) override { return c; }
    // Claims the whole block as written; a smaller count would set the stream's badbit.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::string fullCapacityDeck() {
    std::ifstream in(SETTLE_DECKS_DIR "/full-capacity/deck.dat", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The buffer must stay declared ahead of the streams: members are built in order, and all four
// streams take its address. They can share it because it keeps no state.
struct Sinks {
    NullBuffer buffer;
    std::ostream report{&buffer}, results{&buffer}, log{&buffer}, console{&buffer};
};

// Builds a new stream and reader on each call, so reading starts at the top of the text. A deck
// that is not accepted aborts, so no partly read run gets timed.
void readInto(settle::Run& run, const std::string& text, Sinks& sinks) {
    std::istringstream deck(text);
    settle::RecordReader reader(deck, settle::kDeckUnit, "deck.dat");
    settle::RecordWriter console(sinks.console, settle::kConsoleUnit, "console");
    if (!settle::readProblem(run, reader, console)) std::abort();
}

void BM_WholeRun(benchmark::State& state) {
    const std::string text = fullCapacityDeck();
    Sinks sinks;
    auto run = std::make_unique<settle::Run>();
    long afterRead = 0;
    for (auto _ : state) {
        *run = settle::Run{};
        // Reading is part of the measured time, but its allocations fall before the count is taken
        // below.
        readInto(*run, text, sinks);
        settle::RecordWriter report(sinks.report, settle::kReportUnit, "report.txt");
        settle::RecordWriter results(sinks.results, settle::kResultsUnit, "results.dat");
        settle::RecordWriter log(sinks.log, settle::kLogUnit, "log.txt");
        const long before = allocations.load();
        settle::computeResults(*run, log);
        settle::writeReport(*run, report, results);
        // Overwritten on each pass, so the counter reports the last iteration alone, neither a sum
        // nor an average.
        afterRead = allocations.load() - before;
        benchmark::DoNotOptimize(run->settlement.totalSettlement.data());
    }
    state.counters["allocationsAfterRead"] = static_cast<double>(afterRead);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMicrosecond);

void BM_StressComputationAlone(benchmark::State& state) {
    const std::string text = fullCapacityDeck();
    Sinks sinks;
    auto run = std::make_unique<settle::Run>();
    readInto(*run, text, sinks);
    // Has to come before the span below, which takes its depths and their count from this profile.
    settle::computeInitialLayerState(run->problem, run->profile);
    settle::RecordWriter log(sinks.log, settle::kLogUnit, "log.txt");
    std::span<const float> samples(run->profile.sampleDepth.data(),
                                   static_cast<std::size_t>(run->profile.sampleCount));
    for (auto _ : state) {
        settle::computeStressIncreases(run->problem, samples, run->stressIncrease, log);
        benchmark::DoNotOptimize(run->stressIncrease.data());
    }
}
BENCHMARK(BM_StressComputationAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

// Asks for at least one byte, because malloc(0) may return null, which would be taken for
// exhausted memory and throw.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

BENCHMARK_MAIN();
