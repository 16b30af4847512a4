// Whole runs of randomly built but well-formed decks, with awkward values
// (zero and negative sizes, unordered depths and curve pressures, levels on
// and off the boundaries, huge and tiny loads): every run ends orderly with
// finite values everywhere, or with one diagnostic.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>

#include "run/Run.h"

namespace settle {
namespace {

// Turns a seed into the text of one deck. Every draw goes through the one generator in the order
// the deck is written, so adding, removing or moving a draw changes everything after it. A second
// build() on the same object continues the sequence and gives another deck.
class DeckBuilder {
  public:
    explicit DeckBuilder(unsigned seed) : random_(seed) {}

    std::string build() {
        std::ostringstream d;
        d << "RANDOM DECK\nSECOND LINE\n" << pick({1, 2, 3}) << "\n";
        const int layers = integer(0, kMaxLayers);
        // A layer draws its compressibility number from 1 to comps, so comps must be at least 1 as
        // soon as there is a layer.
        const int comps = layers > 0 ? integer(1, kMaxCompressibilities) : integer(0, 3);
        const int points = integer(0, kMaxPoints);
        const int areas = integer(0, 12);
        d << layers << " " << comps << " " << points << " " << areas << "\n";
        // Holds the surface and then each layer's bottom, so it has layers + 1 entries and is not
        // empty even without layers.
        std::vector<double> depths{0.0};
        double depth = 0.0;
        for (int l = 1; l <= layers; ++l) {
            // A refused layer ends the deck where it is read: rare enough that
            // most decks reach their areas.
            depth += chance(0.01) ? -1.0 : real(0.0, 8.0);
            depths.push_back(depth);
            d << l << " " << depth << " " << (chance(0.01) ? -20.0 : real(0.0, 140.0)) << " "
              << integer(1, comps) << " " << real(0.0, 2.0) << "\n";
        }
        for (int c = 1; c <= comps; ++c) {
            // With n below 2 a single slope follows instead of curve points.
            const int n = pick({0, 1, 2, 3, 6});
            d << c << " " << n << "\nSOURCE " << c << "\n";
            if (n < 2) {
                d << real(-2.0, 8.0) << "\n";
            } else {
                // Pressures mostly rise from point to point. One start in ten is -0.5, and about
                // one step in a hundred goes down, which leaves the curve unordered.
                double p = chance(0.1) ? -0.5 : real(0.0, 0.5);
                for (int k = 0; k < n; ++k) {
                    d << real(0.0, 30.0) << " " << p << "\n";
                    p += chance(0.01) ? -real(0.0, 1.0) : real(0.0, 20.0);
                }
            }
        }
        // The first layer may lie up to two past the last one: with 3 layers, 4 and 5 are drawn
        // too.
        for (int p = 1; p <= points; ++p)
            d << p << " " << real(-30.0, 30.0) << " " << real(-30.0, 30.0) << " "
              << integer(1, layers + 2) << "\n";
        for (int a = 1; a <= areas; ++a) {
            // Nine levels in ten repeat a depth from the layer records. Both are printed from the
            // same double with the same stream precision, so their texts agree exactly.
            const double level = chance(0.9) ? depths[static_cast<std::size_t>(
                                                   integer(0, static_cast<int>(depths.size()) - 1))]
                                             : 0.5;
            d << "A" << a << "\n"
              << (chance(0.95) ? pick({1, 2}) : 3) << " " << real(-20.0, 20.0) << " "
              << real(-20.0, 20.0) << " " << (chance(0.1) ? 0.0 : real(0.0, 30.0)) << " "
              << (chance(0.1) ? 0.0 : real(0.0, 30.0)) << " " << real(-2.0, 2.0) << " "
              << (chance(0.05) ? 1.0e30 : real(-3.0, 8.0)) << " " << level << "\n";
        }
        // Takes only the room the loaded areas left, so both kinds together stay within kMaxAreas.
        const int spread = integer(0, kMaxAreas - areas);
        d << spread << "\n" << pick({0, 1, 2, 3, 4}) << "\n";
        for (int t = 1; t <= spread; ++t)
            d << t << " " << real(-20.0, 20.0) << " " << real(-20.0, 20.0) << " " << real(0.0, 40.0)
              << " " << real(0.0, 40.0) << " " << real(0.0, 5.0) << " " << real(0.0, 5.0) << " "
              << real(0.0, 15.0) << " " << real(0.0, 5000.0) << "\n";
        return d.str();
    }

  private:
    std::mt19937 random_;
    // Both ends are included, and lo must not exceed hi.
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int pick(std::initializer_list<int> values) {
        return *(values.begin() + integer(0, static_cast<int>(values.size()) - 1));
    }
};

// Rejects NaN as well as both infinities, and walks the whole grid whatever the problem's counts
// are.
template <typename Grid>
bool allFinite(const Grid& grid) {
    for (const auto& row : grid)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

TEST(RandomDeckTest, EveryRunEndsOrderlyWithFiniteValuesOrWithOneDiagnostic) {
    // Counts the runs with status 0. Without it, a program that refused every deck would still
    // pass, as the finite checks would never run.
    int orderly = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const std::string text = DeckBuilder(seed).build();
        std::istringstream deck(text);
        std::ostringstream report, results, log, console;
        auto run = std::make_unique<settle::Run>();
        RunStreams files{deck,          "deck.dat", report,    "report.txt", results,
                         "results.dat", log,        "log.txt", console};
        const int status = runProblemReporting(*run, files);
        // Adds the seed and the whole deck to any failure reported below in this pass, so that the
        // case can be repeated.
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + text);
        if (status == 0) {
            ++orderly;
            EXPECT_TRUE(allFinite(run->stressIncrease));
            EXPECT_TRUE(allFinite(run->settlement.averageStressIncrease));
            EXPECT_TRUE(allFinite(run->settlement.layerSettlement));
            for (float v : run->settlement.totalSettlement) EXPECT_TRUE(std::isfinite(v));
            // Warnings may still stand on the console of a successful run.
            EXPECT_EQ(console.str().find("severe"), std::string::npos);
        } else {
            EXPECT_EQ(status, 1);
            const std::string c = console.str();
            EXPECT_NE(c.find("severe ("), std::string::npos) << c;
            EXPECT_EQ(report.str(), "");
            EXPECT_EQ(results.str(), "");
        }
    }
    // The decks are built to be mostly computable: most runs must get through.
    EXPECT_GT(orderly, 150);
}

}  // namespace
}  // namespace settle
