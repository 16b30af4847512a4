// Settlement with time of runs built in code, against the closed forms of
// one-dimensional consolidation and radial drainage; of every test deck,
// against the program's final settlements; and the scheme against a finer
// one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "ConsolidationFixtures.h"
#include "consolidation/Consolidation.h"
#include "record/DiscardingStream.h"
#include "record/RecordWriter.h"
#include "record/UnitNumbers.h"
#include "settlement/CompressibilityRelation.h"
#include "stress/StressIncrease.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using testing::clayData;
using testing::ClayLayer;
using testing::computeRun;
using testing::LargestDifference;
using testing::terzaghiDegree;
using testing::wideLoadRun;

constexpr double kPi = std::numbers::pi;

// Time factors from 0.001 to 2, evenly in their logarithm, with those of 50 %
// and 90 %.
std::vector<double> timeFactors() {
    std::vector<double> T;
    for (int k = 0; k <= 32; ++k) T.push_back(0.001 * std::pow(2000.0, k / 32.0));
    T.push_back(0.197);
    T.push_back(0.848);
    std::sort(T.begin(), T.end());
    return T;
}

std::vector<double> scaled(const std::vector<double>& factors, double timeScale) {
    std::vector<double> times;
    for (double T : factors) times.push_back(T * timeScale);
    return times;
}

// 1 - sum over M = pi (2m + 1) / 2 of term(M), to convergence.
double oneLessSeries(const std::function<double(double)>& term) {
    double sum = 0.0;
    for (int m = 0; m < 100000; ++m) {
        const double t = term(kPi * (2 * m + 1) / 2.0);
        sum += t;
        if (std::fabs(t) < 1e-17) break;
    }
    return 1.0 - sum;
}

TEST(ConsolidationTest, UniformExcessFollowsTerzaghi) {
    struct Case {
        bool bottomDrains;
        double drainagePath;  // ft
    };
    const ClayLayer clay{10.0f, 0.01f, 2.0};
    LargestDifference largest;
    for (const Case c : {Case{false, 10.0}, Case{true, 5.0}}) {
        SCOPED_TRACE(c.bottomDrains ? "both faces drain" : "the top face drains");
        auto run = wideLoadRun({clay});
        computeRun(*run);
        const double timeScale = c.drainagePath * c.drainagePath / clay.cv;
        const std::vector<double> T = timeFactors();
        const ConsolidationResults r =
            computeConsolidation(*run, clayData({clay}, scaled(T, timeScale), c.bottomDrains));
        for (int k = 0; k < r.timeCount; ++k) {
            const double expected = terzaghiDegree(T[k]);
            EXPECT_LT(largest.see(r.degreeBySettlement[r.at(k, 0)], expected), 1e-3)
                << "T " << T[k];
            EXPECT_LT(largest.see(r.degreeByPorePressure[r.at(k, 0)], expected), 1e-3)
                << "T " << T[k];
        }
        // 50 % at T = 0.1967, 90 % at T = 0.8481.
        EXPECT_NEAR(r.time50[0] / timeScale, 0.1967, 0.0005);
        EXPECT_NEAR(r.time90[0] / timeScale, 0.8481, 0.0005);
    }
}

// Each layer of clay takes its drainage from its own faces: a free (sand)
// layer between two clays drains both, and follows its load at once.
TEST(ConsolidationTest, FreeLayerIsADrainageFace) {
    const std::vector<ClayLayer> layers = {
        {4.0f, 0.01f, 1.0}, {2.0f, 0.002f, 1.0}, {4.0f, 0.02f, 1.0}};
    auto run = wideLoadRun(layers);
    computeRun(*run);
    const std::vector<double> times = {0.1, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0};
    ConsolidationData data = clayData(layers, times, false);
    data.layers[1].consolidates = false;
    const ConsolidationResults r = computeConsolidation(*run, data);
    for (int k = 0; k < r.timeCount; ++k) {
        // The upper clay drains at both faces (path 2 ft), the lower at its top (4 ft).
        EXPECT_NEAR(r.layerDegree[r.at(k, 0, 0)], terzaghiDegree(times[k] / 4.0), 1e-3);
        EXPECT_NEAR(r.layerDegree[r.at(k, 0, 2)], terzaghiDegree(times[k] / 16.0), 1e-3);
        EXPECT_EQ(r.primary[r.at(k, 0, 1)], run->settlement.layerSettlement[0][1]);
        EXPECT_EQ(r.layerExcess[r.at(k, 0, 1)], 0.0);
    }
}

// Two clays of different c_v and m_v, drained at the top only, against the
// eigenfunction series of the layered column: in layer i, u = sin(a1 z) or
// B cos(a2 (H - z)) with a_i = sqrt(lambda / c_v,i), the decay rates lambda
// the roots of k1 a1 cos(a1 H1) cos(a2 H2) = k2 a2 sin(a1 H1) sin(a2 H2),
// k_i = c_v,i m_v,i; the modes are orthogonal with weight m_v.
double twoLayerDegree(const ClayLayer& upper, const ClayLayer& lower, double t) {
    const double H1 = upper.thickness, H2 = lower.thickness;
    const double c1 = upper.cv, c2 = lower.cv, m1 = upper.slope, m2 = lower.slope;
    const double k1 = c1 * m1, k2 = c2 * m2;
    const auto f = [&](double w) {  // w = sqrt(lambda)
        const double a1 = w / std::sqrt(c1), a2 = w / std::sqrt(c2);
        return k1 * a1 * std::cos(a1 * H1) * std::cos(a2 * H2) -
               k2 * a2 * std::sin(a1 * H1) * std::sin(a2 * H2);
    };
    const double storage = m1 * H1 + m2 * H2;  // the integral of m_v u0, u0 = 1
    double remaining = 0.0;
    const double dw = 1e-3;
    double w0 = 1e-9, f0 = f(w0);
    for (double w1 = dw; w1 < 400.0; w1 += dw) {
        const double f1 = f(w1);
        if ((f0 < 0.0) != (f1 < 0.0)) {
            double lo = w0, hi = w1;
            for (int i = 0; i < 80; ++i) {
                const double mid = 0.5 * (lo + hi);
                ((f(mid) < 0.0) == (f0 < 0.0) ? lo : hi) = mid;
            }
            const double w = 0.5 * (lo + hi), lambda = w * w;
            const double a1 = w / std::sqrt(c1), a2 = w / std::sqrt(c2);
            const double B = std::fabs(std::cos(a2 * H2)) > 0.1
                                 ? std::sin(a1 * H1) / std::cos(a2 * H2)
                                 : k1 * a1 * std::cos(a1 * H1) / (k2 * a2 * std::sin(a2 * H2));
            const double weight =
                m1 * (1.0 - std::cos(a1 * H1)) / a1 + m2 * B * std::sin(a2 * H2) / a2;
            const double norm = m1 * (H1 / 2.0 - std::sin(2.0 * a1 * H1) / (4.0 * a1)) +
                                m2 * B * B * (H2 / 2.0 + std::sin(2.0 * a2 * H2) / (4.0 * a2));
            remaining += weight * weight / norm * std::exp(-lambda * t);
        }
        w0 = w1;
        f0 = f1;
    }
    return 1.0 - remaining / storage;
}

TEST(ConsolidationTest, TwoLayersFollowTheirEigenfunctionSeries) {
    const ClayLayer upper{4.0f, 0.01f, 2.0}, lower{6.0f, 0.03f, 0.25};
    auto run = wideLoadRun({upper, lower});
    computeRun(*run);
    const std::vector<double> times = {0.5, 2.0, 5.0, 10.0, 20.0, 40.0, 80.0, 160.0, 320.0};
    const ConsolidationResults r =
        computeConsolidation(*run, clayData({upper, lower}, times, false));
    LargestDifference largest;
    for (int k = 0; k < r.timeCount; ++k)
        EXPECT_LT(
            largest.see(r.degreeBySettlement[r.at(k, 0)], twoLayerDegree(upper, lower, times[k])),
            1e-3)
            << "t " << times[k];
}

// Two layers alike are the layer they make: the interface does not show.
TEST(ConsolidationTest, EqualLayersAreOneLayer) {
    const ClayLayer whole{10.0f, 0.01f, 2.0}, upper{3.0f, 0.01f, 2.0}, lower{7.0f, 0.01f, 2.0};
    auto one = wideLoadRun({whole});
    auto two = wideLoadRun({upper, lower});
    computeRun(*one);
    computeRun(*two);
    const std::vector<double> times = scaled(timeFactors(), 100.0 / 2.0);
    const ConsolidationResults r1 = computeConsolidation(*one, clayData({whole}, times, false));
    const ConsolidationResults r2 =
        computeConsolidation(*two, clayData({upper, lower}, times, false));
    LargestDifference largest;
    for (int k = 0; k < r1.timeCount; ++k) {
        EXPECT_LT(
            largest.see(r1.degreeBySettlement[r1.at(k, 0)], r2.degreeBySettlement[r2.at(k, 0)]),
            1e-6);
        EXPECT_LT(
            largest.see(r1.degreeByPorePressure[r1.at(k, 0)], r2.degreeByPorePressure[r2.at(k, 0)]),
            1e-6);
    }
}

// A load ramped on over T_c: Olson's solution for the settlement over its
// final value, during the ramp and after it.
double olsonDegree(double T, double Tc) {
    if (T <= Tc)
        return T / Tc * (1.0 - 2.0 / T * (1.0 - oneLessSeries([&](double M) {
                                              return (1.0 - std::exp(-M * M * T)) / (M * M * M * M);
                                          })));
    return oneLessSeries([&](double M) {
        return 2.0 / Tc * (std::exp(-M * M * (T - Tc)) - std::exp(-M * M * T)) / (M * M * M * M);
    });
}

TEST(ConsolidationTest, RampLoadFollowsOlson) {
    const ClayLayer clay{10.0f, 0.01f, 2.0};
    const double timeScale = 100.0 / clay.cv;  // H_dr = 10 ft
    auto run = wideLoadRun({clay});
    computeRun(*run);
    LargestDifference largest;
    for (const double Tc : {0.05, 0.4}) {
        const std::vector<double> T = {0.005, 0.02, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.7, 1.0, 1.5};
        ConsolidationData data = clayData({clay}, scaled(T, timeScale), false);
        data.stageCount = 1;
        data.stages[0].area = 0;
        data.stages[0].duration = Tc * timeScale;
        const ConsolidationResults r = computeConsolidation(*run, data);
        for (int k = 0; k < r.timeCount; ++k)
            EXPECT_LT(largest.see(r.degreeBySettlement[r.at(k, 0)], olsonDegree(T[k], Tc)), 1e-3)
                << "T " << T[k] << ", T_c " << Tc;
        EXPECT_EQ(r.stageEnds, std::vector<double>{Tc * timeScale});
    }
}

// What is found at a time does not depend on which other times are wanted:
// the steps land on the changes of load only.
TEST(ConsolidationTest, WantedTimesDoNotChangeEachOther) {
    const ClayLayer clay{10.0f, 0.01f, 2.0};
    auto run = wideLoadRun({clay}, {1.0f, 0.5f});
    computeRun(*run);
    const std::vector<double> every = {0.5, 3.0, 7.5, 12.0, 40.0}, some = {3.0, 12.0};
    ConsolidationData data = clayData({clay}, every, false);
    data.stageCount = 1;
    data.stages[0] = LoadStage{1, 2.0, 6.0};
    const ConsolidationResults all = computeConsolidation(*run, data);
    data.timeCount = 2;
    std::copy(some.begin(), some.end(), data.times.begin());
    const ConsolidationResults two = computeConsolidation(*run, data);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(two.totalPrimary[two.at(k, 0)], all.totalPrimary[all.at(2 * k + 1, 0)]);
        EXPECT_EQ(two.degreeByPorePressure[two.at(k, 0)],
                  all.degreeByPorePressure[all.at(2 * k + 1, 0)]);
    }
    EXPECT_EQ(two.time50[0], all.time50[0]);
    EXPECT_EQ(two.time90[0], all.time90[0]);
}

// Vertical drains over the whole clay, uniform c_v, no well resistance:
// (1 - U) = (1 - U_v)(1 - U_h), U_h = 1 - exp(-8 T_h / mu), T_h = c_h t / D_e^2,
// mu = ln(n/s) + (k_h/k_s) ln(s) - 0.75.
TEST(ConsolidationTest, DrainsCombineAsCarrillo) {
    const ClayLayer clay{10.0f, 0.01f, 2.0};
    auto run = wideLoadRun({clay});
    computeRun(*run);
    DrainSet drains;
    drains.xMin = -1.0;
    drains.yMin = 0.0;  // the point is on the edge
    drains.xMax = 1.0;
    drains.yMax = 1.0;
    drains.depth = 12.0;  // below the clay: drains over all of it
    drains.spacing = 5.0;
    drains.drainDiameter = 0.2;
    drains.smearDiameter = 0.6;
    drains.permeabilityRatio = 2.0;
    drains.ch = 4.0;
    struct Case {
        DrainPattern pattern;
        double diameterPerSpacing;
        double dischargeCapacity;  // so large in the second that the well resists nothing
    };
    LargestDifference largest;
    for (const Case c :
         {Case{DrainPattern::Square, 1.128, 0.0}, Case{DrainPattern::Triangular, 1.05, 1e12}}) {
        drains.pattern = c.pattern;
        drains.dischargeCapacity = c.dischargeCapacity;
        drains.horizontalPermeability = c.dischargeCapacity > 0.0 ? 0.01 : 0.0;
        const std::vector<double> times = {0.5, 2.0, 5.0, 10.0, 20.0, 40.0, 80.0};
        ConsolidationData data = clayData({clay}, times, false);
        data.drainSetCount = 1;
        data.drains[0] = drains;
        const ConsolidationResults r = computeConsolidation(*run, data);
        const double De = c.diameterPerSpacing * drains.spacing;
        const double mu = std::log(De / drains.smearDiameter) + 2.0 * std::log(3.0) - 0.75;
        for (int k = 0; k < r.timeCount; ++k) {
            const double Uv = terzaghiDegree(clay.cv * times[k] / 100.0);
            const double Uh = 1.0 - std::exp(-8.0 * drains.ch * times[k] / (De * De) / mu);
            EXPECT_LT(largest.see(r.degreeBySettlement[r.at(k, 0)], 1.0 - (1.0 - Uv) * (1.0 - Uh)),
                      1e-3)
                << "t " << times[k];
        }
    }
}

// Drains that stop in the clay: the degree lies between none and drains
// through it all, rises with the drains' depth, and the clay below them lags.
TEST(ConsolidationTest, ShortDrainsLeaveTheDeepClayBehind) {
    const ClayLayer upper{5.0f, 0.01f, 1.0}, lower{5.0f, 0.01f, 1.0};
    auto run = wideLoadRun({upper, lower});
    computeRun(*run);
    const std::vector<double> times = {0.5, 2.0, 5.0, 10.0, 20.0, 40.0, 80.0};
    const auto degrees = [&](double drainDepth, std::vector<double>* upperDegree = nullptr,
                             std::vector<double>* lowerDegree = nullptr) {
        ConsolidationData data = clayData({upper, lower}, times, false);
        if (drainDepth > 0.0) {
            data.drainSetCount = 1;
            DrainSet& d = data.drains[0];
            d = DrainSet{-1.0, -1.0, 1.0, 1.0, drainDepth, 4.0, DrainPattern::Square,
                         0.2,  0.4,  1.5, 2.0};
        }
        const ConsolidationResults r = computeConsolidation(*run, data);
        std::vector<double> U;
        for (int k = 0; k < r.timeCount; ++k) {
            U.push_back(r.degreeBySettlement[r.at(k, 0)]);
            if (upperDegree) upperDegree->push_back(r.layerDegree[r.at(k, 0, 0)]);
            if (lowerDegree) lowerDegree->push_back(r.layerDegree[r.at(k, 0, 1)]);
        }
        return U;
    };
    std::vector<double> upperDegree, lowerDegree;
    const std::vector<double> none = degrees(0.0), full = degrees(10.0);
    const std::vector<double> toInterface = degrees(5.0, &upperDegree, &lowerDegree);
    std::vector<double> previous = none;
    // 5.04 puts the tip inside a cell, 7.3 inside the lower layer.
    for (const double depth : {2.0, 5.0, 5.04, 7.3, 10.0}) {
        const std::vector<double> U = degrees(depth);
        for (std::size_t k = 0; k < times.size(); ++k) {
            EXPECT_GT(U[k], previous[k]) << "drains to " << depth << ", t " << times[k];
            EXPECT_LE(U[k], full[k] + 1e-12);
        }
        previous = U;
    }
    for (std::size_t k = 0; k < times.size(); ++k) {
        EXPECT_GT(full[k] - none[k], 0.05) << "t " << times[k];
        EXPECT_LT(lowerDegree[k], upperDegree[k]) << "t " << times[k];
    }
    EXPECT_GT(upperDegree[3] - lowerDegree[3], 0.4);  // t = 10: 0.88 against 0.36
}

// A surcharge put on with the load that stays and taken off at once before
// the clay has consolidated. On a linear relation the responses add: the
// settlement over the final one is U(T) + 0.8 (U(T) - U(T - T_r)), U
// Terzaghi's; it rises past the final settlement, falls back at the removal
// (the clay near the drained face swells) and ends at the program's
// settlement without the surcharge.
TEST(ConsolidationTest, RemovedSurchargeLeavesTheSettlementOfTheLoadThatStays) {
    const ClayLayer clay{10.0f, 0.01f, 2.0};
    auto withSurcharge = wideLoadRun({clay}, {1.0f, 0.8f});
    auto without = wideLoadRun({clay}, {1.0f});
    computeRun(*withSurcharge);
    computeRun(*without);
    const double timeScale = 100.0 / clay.cv, removal = 0.3 * timeScale;
    const std::vector<double> T = {0.02, 0.1, 0.2, 0.28, 0.3, 0.32, 0.4, 0.6, 1.0, 1.5, 500.0};
    ConsolidationData data = clayData({clay}, scaled(T, timeScale), false);
    data.stageCount = 1;
    data.stages[0] = LoadStage{1, 0.0, 0.0, true, removal, 0.0};
    const ConsolidationResults r = computeConsolidation(*withSurcharge, data);
    const float final = without->settlement.totalSettlement[0];
    EXPECT_EQ(r.finalPrimary[0], final);
    EXPECT_EQ(r.finalLayerPrimary[r.finalAt(0, 0)], without->settlement.layerSettlement[0][0]);
    LargestDifference largest;
    for (int k = 0; k < r.timeCount; ++k) {
        // At the instant of the removal the half cell at the drained face has
        // swelled at once (0.8 / 600 of the final settlement with 300 cells).
        if (T[k] == 0.3) continue;
        const double U = terzaghiDegree(T[k]);
        const double expected = U + 0.8 * (T[k] > 0.3 ? U - terzaghiDegree(T[k] - 0.3) : U);
        EXPECT_LT(largest.see(r.totalPrimary[r.at(k, 0)] / final, expected), 1e-3) << "T " << T[k];
    }
    EXPECT_GT(r.totalPrimary[r.at(4, 0)], 1.05f * final);               // at the removal
    EXPECT_LT(r.totalPrimary[r.at(5, 0)], r.totalPrimary[r.at(4, 0)]);  // just after
    EXPECT_EQ(r.totalPrimary[r.at(10, 0)], final);
    EXPECT_EQ(r.stageEnds, (std::vector<double>{0.0, removal}));
}

// Secondary compression C_ae H log10(t / t_s) from a given start, or from
// when the layer is 95 % consolidated (T = 1.129 under a uniform excess),
// and none for a layer whose load is gone at the end.
TEST(ConsolidationTest, SecondaryCompressionFollowsPrimary) {
    const ClayLayer clay{10.0f, 0.01f, 2.0};
    auto run = wideLoadRun({clay});
    computeRun(*run);
    const double t95 = 1.1289 * 100.0 / clay.cv;
    const std::vector<double> times = {20.0, 50.0, 100.0, 1000.0};
    const double inches = 0.004 * 10.0 * 12.0;  // C_ae x H per log cycle
    struct Case {
        double start;
        double expectedStart;
    };
    for (const Case c : {Case{30.0, 30.0}, Case{0.0, t95}}) {
        ConsolidationData data = clayData({clay}, times, false);
        data.layers[0].secondaryStrain = 0.004;
        data.layers[0].secondaryStart = c.start;
        const ConsolidationResults r = computeConsolidation(*run, data);
        for (int k = 0; k < r.timeCount; ++k) {
            const double expected =
                times[k] > c.expectedStart ? inches * std::log10(times[k] / c.expectedStart) : 0.0;
            EXPECT_NEAR(r.secondary[r.at(k, 0, 0)], expected, 2e-3 * inches) << "t " << times[k];
            EXPECT_EQ(r.total[r.at(k, 0)],
                      static_cast<float>(static_cast<double>(r.totalPrimary[r.at(k, 0)]) +
                                         r.secondary[r.at(k, 0, 0)]));
        }
    }
    ConsolidationData removed = clayData({clay}, times, false);
    removed.layers[0].secondaryStrain = 0.004;
    removed.layers[0].secondaryStart = 1.0;
    removed.stageCount = 1;
    removed.stages[0] = LoadStage{0, 0.0, 0.0, true, 10.0, 5.0};
    const ConsolidationResults r = computeConsolidation(*run, removed);
    EXPECT_EQ(r.finalPrimary[0], 0.0f);
    for (int k = 0; k < r.timeCount; ++k) EXPECT_EQ(r.secondary[r.at(k, 0, 0)], 0.0f);
}

// The decks of the tests and the examples, every layer consolidating.
std::vector<fs::path> everyDeck() {
    std::vector<fs::path> decks;
    for (const auto& entry : fs::directory_iterator(SETTLE_DECKS_DIR))
        if (fs::exists(entry.path() / "deck.dat")) decks.push_back(entry.path() / "deck.dat");
    for (const auto& entry : fs::directory_iterator(SETTLE_EXAMPLES_DIR))
        if (entry.path().extension() == ".dat") decks.push_back(entry.path());
    std::sort(decks.begin(), decks.end());
    return decks;
}

ConsolidationData everyLayerClay(const settle::Run& run, const std::vector<double>& times) {
    const Problem& p = run.problem;
    ConsolidationData data;
    data.unitSystem = p.control.unitSystem;
    data.timeUnit = TimeUnit::Days;
    data.timeCount = static_cast<int>(times.size());
    std::copy(times.begin(), times.end(), data.times.begin());
    data.layerCount = p.control.layerCount;
    for (int l = 0; l < p.control.layerCount; ++l) {
        data.layers[l].consolidates = true;
        data.layers[l].cv = 0.5 + 0.25 * (l % 4);
    }
    return data;
}

// Late enough, the primary settlement of every point of every deck is the
// program's, to the last bit, with every load on from the start and with
// staged loads; and the stresses summed with every fraction 1 are its
// stresses. With every layer consolidating, water from a heavily loaded
// clay can raise the pore pressure of a lightly loaded layer on an F-log P
// slope next to it beyond its overburden pressure, where its compression is
// undefined: that stops the computation, naming point, layer and time. With
// those layers draining freely, every deck goes through.
TEST(ConsolidationTest, LateTimeIsTheProgramsSettlementOnEveryDeck) {
    int decks = 0;
    for (const fs::path& path : everyDeck()) {
        SCOPED_TRACE(path.string());
        std::ostringstream echo, log;
        auto run = readDeck(path, echo);
        if (!passedAreaChecks(*run) || run->problem.control.layerCount == 0) continue;
        compute(*run, log);
        const Problem& p = run->problem;
        ++decks;

        // Keeping the contributions leaves the sums as they were.
        const auto contributions = std::make_unique<AreaContributions>();
        const auto stress = std::make_unique<StressIncreases>();
        DiscardingStream discarded;
        RecordWriter writer(discarded, kLogUnit, "log");
        computeStressIncreases(p,
                               std::span<const float>(run->profile.sampleDepth.data(),
                                                      static_cast<std::size_t>(p.sampleCount())),
                               *stress, writer, contributions.get());
        ASSERT_EQ(*stress, run->stressIncrease);
        const std::vector<double> ones(kMaxAreas, 1.0);
        for (int pt = 0; pt < p.control.pointCount; ++pt) {
            std::array<float, kMaxSamples> scaled{};
            scaledStressIncreases(p, *contributions, ones, pt, scaled);
            for (int s = 0; s < p.sampleCount(); ++s)
                ASSERT_EQ(scaled[s], run->stressIncrease[pt][s])
                    << "point " << pt + 1 << ", sample " << s + 1;
        }

        // Beyond T = 10^4 over the whole depth at the smallest c_v.
        const double depth = p.boundaryDepths[p.control.layerCount];
        const double late =
            1e4 * depth * depth / 0.5 * (p.control.unitSystem == kSICode ? kDaysPerYear : 1.0);
        const std::vector<double> times = {1.0, late};
        const ConsolidationData allClay = everyLayerClay(*run, times);
        ConsolidationData logSlopesFree = allClay;
        for (int l = 0; l < p.control.layerCount; ++l)
            if (compressibilityForm(p.compressibilityOf(l)) == CompressibilityForm::LogSlope)
                logSlopesFree.layers[l].consolidates = false;
        for (const bool everyLayer : {true, false}) {
            const ConsolidationData& unstaged = everyLayer ? allClay : logSlopesFree;
            ConsolidationData staged = unstaged;
            staged.stageCount = p.totalAreaCount();
            for (int a = 0; a < p.totalAreaCount(); ++a)
                staged.stages[a] = LoadStage{a, 3.0 * (a % 5), 2.0 * (a % 3)};
            for (const ConsolidationData& data : {unstaged, staged}) {
                const char* which = everyLayer ? "every layer clay" : "F-log P free";
                SCOPED_TRACE(std::string(which) + (data.stageCount ? ", staged" : ""));
                // Every layer consolidating, F-log P layers near the surface
                // among them: pore pressure flowing up from loaded layers never
                // takes one below its least effective stress.
                const ConsolidationResults r = computeConsolidation(*run, data);
                for (int pt = 0; pt < p.control.pointCount; ++pt) {
                    EXPECT_EQ(r.totalPrimary[r.at(1, pt)], run->settlement.totalSettlement[pt])
                        << "point " << pt + 1;
                    EXPECT_EQ(r.finalPrimary[pt], run->settlement.totalSettlement[pt]);
                    for (int l = 0; l < p.control.layerCount; ++l) {
                        EXPECT_EQ(r.primary[r.at(1, pt, l)],
                                  run->settlement.layerSettlement[pt][l]);
                        EXPECT_EQ(r.finalLayerPrimary[r.finalAt(pt, l)],
                                  run->settlement.layerSettlement[pt][l]);
                    }
                    // After a day the clay has far to go.
                    if (everyLayer && std::fabs(r.finalPrimary[pt]) > 0.01f) {
                        EXPECT_LT(r.degreeBySettlement[r.at(0, pt)], 0.9);
                    }
                }
            }
        }
    }
    EXPECT_GE(decks, 9);
    RecordProperty("decks", decks);
}

// A layered deck (sand fill, clays, dense sand below) with drains under part
// of the mat, the mat ramped on and the footings put on later: the default
// scheme against one four times finer in space and in the logarithm of the
// step ratio.
TEST(ConsolidationTest, DefaultSchemeHasConverged) {
    std::ostringstream echo, log;
    auto run = readDeck(fs::path(SETTLE_EXAMPLES_DIR) / "mat-on-layered-clay.dat", echo);
    compute(*run, log);
    const Problem& p = run->problem;
    std::vector<double> times;
    for (int k = 0; k < 20; ++k) times.push_back(std::pow(10.0, 4.0 * k / 19.0));
    ConsolidationData data = everyLayerClay(*run, times);
    data.layers[0].consolidates = false;
    data.layers[5].consolidates = false;
    data.layers[1].cv = 0.3;
    data.layers[2].cv = 0.1;
    data.layers[3].cv = 1.5;
    data.layers[4].cv = 0.8;
    data.drainSetCount = 1;
    data.drains[0] = DrainSet{50.0, 0.0, 150.0, 100.0, 20.0, 5.0, DrainPattern::Triangular,
                              0.2,  0.5, 2.0,   0.5,   20.0, 0.02};
    data.stageCount = p.totalAreaCount();
    data.stages[0] = LoadStage{0, 0.0, 60.0};
    for (int a = 1; a < p.totalAreaCount(); ++a) data.stages[a] = LoadStage{a, 100.0, 0.0};
    const ConsolidationResults coarse = computeConsolidation(*run, data);
    const ConsolidationResults fine = computeConsolidation(
        *run, data, {4 * kDefaultCellsPerStack, std::pow(kDefaultStepGrowth, 0.25)});
    double largest = 0.0;
    for (int k = 0; k < coarse.timeCount; ++k)
        for (int pt = 0; pt < p.control.pointCount; ++pt) {
            const int at = coarse.at(k, pt);
            largest = std::max(
                {largest, std::fabs(coarse.degreeBySettlement[at] - fine.degreeBySettlement[at]),
                 std::fabs(coarse.degreeByPorePressure[at] - fine.degreeByPorePressure[at])});
        }
    RecordProperty("largestDifference", testing::threeDigits(largest));
    EXPECT_LT(largest, 1e-3);
}

// Data built in code is held to the rules of a consolidation file before
// anything is computed; a legal value the computation cannot take names the
// point, the layer and the time.
TEST(ConsolidationTest, UnusableDataIsRefusedWithItsPlace) {
    const ClayLayer clay{10.0f, 0.01f, 2.0};
    auto run = wideLoadRun({clay});
    computeRun(*run);
    const auto message = [&](const settle::Run& r, const ConsolidationData& data) {
        try {
            computeConsolidation(r, data);
        } catch (const Failure& f) {
            return f.message();
        }
        return std::string("no failure");
    };
    ConsolidationData noCv = clayData({clay}, {1.0}, false);
    noCv.layers[0].cv = 0.0;
    EXPECT_NE(message(*run, noCv).find("layer 1"), std::string::npos) << message(*run, noCv);
    ConsolidationData noArea = clayData({clay}, {1.0}, false);
    noArea.stageCount = 1;
    noArea.stages[0].area = 3;
    EXPECT_NE(message(*run, noArea).find("area 4"), std::string::npos) << message(*run, noArea);
}

// A thin clay on an F-log P slope above a thick slow one, under a load at
// their boundary: the water the lower clay drains up through the upper would
// raise its pore pressure beyond its overburden pressure and its small share
// of the load, where its relation has no value. Its effective stress is held
// at its initial one instead, so it neither swells nor fails, and the lower
// clay and the late time are as they would be.
TEST(ConsolidationTest, WaterFromBelowNeverTakesALayerBelowItsLeastEffectiveStress) {
    const ClayLayer upper{2.0f, 0.0f, 0.2}, lower{10.0f, 0.1f, 0.5};
    auto run = wideLoadRun({upper, lower}, {3.0f});
    run->problem.areas[0].elevation = 2.0f;
    run->problem.layers[0].unitWeight = 100.0f;      // P0 = 0.1 KSF
    run->problem.compressibilities[0].slope = 0.1f;  // F-log P
    computeRun(*run);
    const std::vector<double> times = {1.0, 10.0, 100.0, 1e7};
    const ConsolidationResults r =
        computeConsolidation(*run, clayData({upper, lower}, times, false));
    bool held = false;
    for (int k = 0; k + 1 < r.timeCount; ++k) {
        // Where the inflow would have it swell, it keeps its initial state.
        EXPECT_GE(r.primary[r.at(k, 0, 0)], 0.0f) << "at " << times[k];
        held = held || (r.primary[r.at(k, 0, 0)] == 0.0f &&
                        r.layerExcess[r.at(k, 0, 0)] > run->settlement.averageStressIncrease[0][0]);
        EXPECT_LT(r.primary[r.at(k, 0, 1)], run->settlement.layerSettlement[0][1]);
    }
    EXPECT_TRUE(held) << "the upper clay's excess never exceeded its load";
    const int late = r.timeCount - 1;
    EXPECT_EQ(r.primary[r.at(late, 0, 0)], run->settlement.layerSettlement[0][0]);
    EXPECT_EQ(r.totalPrimary[r.at(late, 0)], run->settlement.totalSettlement[0]);
}

}  // namespace
}  // namespace settle
