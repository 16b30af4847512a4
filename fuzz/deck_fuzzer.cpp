// Runs a whole problem in memory with arbitrary bytes as the input deck,
// through the same run driver as the program. Every derived value must be
// finite, whatever the deck.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "run/Run.h"

namespace {

template <typename Array>
void requireFinite(const Array& values) {
    for (const auto& row : values)
        for (float v : row)
            if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream deck(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream report, results, log, console;
    auto run = std::make_unique<settle::Run>();
    settle::RunStreams files{deck,          "deck.dat", report,    "report.txt", results,
                             "results.dat", log,        "log.txt", console};
    const int status = settle::runProblemReporting(*run, files);
    if (status == 0) {
        requireFinite(run->stressIncrease);
        requireFinite(run->settlement.averageStressIncrease);
        requireFinite(run->settlement.layerSettlement);
        for (float v : run->settlement.totalSettlement)
            if (!std::isfinite(v)) std::abort();
        for (const auto& layer : run->profile.layers)
            if (!std::isfinite(layer.overburdenPressure) || !std::isfinite(layer.initialStrain))
                std::abort();
    } else if (console.str().find("severe (") == std::string::npos) {
        std::abort();  // a failed run must say why
    }
    return 0;
}
