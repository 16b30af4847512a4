// Reads arbitrary bytes as the consolidation file of a fixed deck (the road
// embankment of the examples: two lifts on two clay layers between sands)
// and computes the settlement with time. A file is either refused with a
// diagnostic or computed, and every value computed is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "settle/settle.h"

namespace {

constexpr const char* kDeck =
    "ROAD EMBANKMENT, 3 M OF FILL IN TWO LIFTS, ON 10 M OF SOFT CLAY\n"
    "TWO LIFTS OF 30 KPA ON 80 M BY 400 M\n"
    "2\n"
    "4 3 3 2\n"
    "1   2.0  18.0  1  1.0\n"
    "2   7.0  16.0  2  1.0\n"
    "3  12.0  16.0  2  1.0\n"
    "4  20.0  19.0  3  1.0\n"
    "1 1\nSAND CRUST\n-0.005\n"
    "2 0\nSOFT CLAY\n9.5\n"
    "3 0\nDENSE SAND\n-0.002\n"
    "1    0.0   0.0  1\n"
    "2   30.0   0.0  1\n"
    "3   40.0   0.0  1\n"
    "L1\n1  0.0  0.0  80.0  400.0  0.0  30.0  0.0\n"
    "L2\n1  0.0  0.0  80.0  400.0  0.0  30.0  0.0\n"
    "0\n1\n";

const settle::Run& computedDeck() {
    static const std::unique_ptr<settle::Run> run = [] {
        std::istringstream deck(kDeck);
        std::ostringstream echo, log;
        auto r = settle::readDeck(deck, "deck.dat", echo);
        if (!settle::passedAreaChecks(*r)) std::abort();
        settle::compute(*r, log);
        return r;
    }();
    return *run;
}

template <typename Values>
void requireFinite(const Values& values) {
    for (const auto v : values)
        if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const settle::Run& run = computedDeck();
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> warnings;
    try {
        const settle::ConsolidationData consolidation =
            settle::readConsolidationFile(file, "time.con", run, warnings);
        const settle::ConsolidationResults r = settle::consolidate(run, consolidation);
        requireFinite(r.primary);
        requireFinite(r.secondary);
        requireFinite(r.total);
        requireFinite(r.totalPrimary);
        requireFinite(r.degreeBySettlement);
        requireFinite(r.degreeByPorePressure);
        requireFinite(r.layerExcess);
        requireFinite(r.nodeExcess);
        requireFinite(r.time50);
        requireFinite(r.time90);
    } catch (const settle::Error& e) {
        // A refused file or an uncomputable value says why.
        if (e.diagnostic().rfind("severe (", 0) != 0) std::abort();
    }
    return 0;
}
