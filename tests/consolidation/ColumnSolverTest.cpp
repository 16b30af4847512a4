// The column solver and its time steps alone: a layer of unit thickness,
// c_v and m_v drained at its top, from a given initial excess pressure,
// against the series solutions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ConsolidationFixtures.h"
#include "consolidation/ColumnSolver.h"
#include "consolidation/TimeSteps.h"

namespace settle {
namespace {

constexpr int kCells = 120;

// One layer, z from 0 (drained) to 1 (impermeable), in equal cells.
Column unitLayer() {
    Column column = emptyColumn(kCells + 1);
    const double h = 1.0 / kCells;
    for (int c = 0; c < kCells; ++c) {
        column.conductance[c] = 1.0 / h;
        column.capacity[c] += 0.5 * h;
        column.capacity[c + 1] += 0.5 * h;
    }
    column.drained[0] = 1;
    return column;
}

// The average excess pressure over the layer at each time, from u0(z).
std::vector<double> averageExcess(const std::function<double(double)>& initial,
                                  const std::vector<double>& times) {
    const Column column = unitLayer();
    const double h = 1.0 / kCells;
    std::vector<double> u(kCells + 1, 0.0), added(kCells + 1, 0.0);
    for (int i = 1; i <= kCells; ++i) u[i] = initial(i * h);
    TimeSteps steps = startTimeSteps(times, 0.1 * h * h, 1.05);
    ColumnWork work;
    std::vector<double> averages;
    while (averages.size() < times.size()) {
        const Step step = nextStep(steps);
        advanceColumn(column, step.end - step.start, step.theta, added, u, work);
        if (step.landed) {
            double integral = 0.0;
            for (int c = 0; c < kCells; ++c) integral += h * 0.5 * (u[c] + u[c + 1]);
            averages.push_back(integral);
        }
    }
    return averages;
}

// The series of a single-drained layer, u = sum A_m sin(M z) exp(-M^2 T),
// averaged over the layer: sum A_m / M exp(-M^2 T).
double seriesAverage(const std::function<double(double M, int m)>& coefficient, double T) {
    double sum = 0.0;
    for (int m = 0; m < 100000; ++m) {
        const double M = std::numbers::pi * (2 * m + 1) / 2.0;
        const double term = coefficient(M, m) / M * std::exp(-M * M * T);
        sum += term;
        if (std::fabs(term) < 1e-15 && M * M * T > 40.0) break;
    }
    return sum;
}

TEST(ColumnSolverTest, TriangularExcessFollowsItsSeries) {
    const std::vector<double> times = {0.001, 0.005, 0.02, 0.05, 0.1, 0.2, 0.4, 0.8, 1.5};
    struct Case {
        const char* name;
        std::function<double(double)> initial;
        std::function<double(double, int)> coefficient;  // 2 * integral of u0 sin(M z)
    };
    const double sign[] = {1.0, -1.0};
    const Case cases[] = {
        {"largest at the drained top", [](double z) { return 1.0 - z; },
         [&](double M, int m) { return 2.0 * (1.0 / M - sign[m % 2] / (M * M)); }},
        {"largest at the impermeable bottom", [](double z) { return z; },
         [&](double M, int m) { return 2.0 * sign[m % 2] / (M * M); }},
    };
    double largest = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> averages = averageExcess(c.initial, times);
        for (std::size_t k = 0; k < times.size(); ++k) {
            const double expected = 1.0 - seriesAverage(c.coefficient, times[k]) / 0.5;
            EXPECT_NEAR(1.0 - averages[k] / 0.5, expected, 1e-3) << "T " << times[k];
            largest = std::fmax(largest, std::fabs(1.0 - averages[k] / 0.5 - expected));
        }
    }
    RecordProperty("largestDifference", testing::threeDigits(largest));
    // The two differ early: the excess near the drained face leaves first.
    const std::vector<double> top = averageExcess(cases[0].initial, {0.05});
    const std::vector<double> bottom = averageExcess(cases[1].initial, {0.05});
    EXPECT_LT(top[0], bottom[0] - 0.1);
}

// The decay rate of the slowest mode of a layer drained at one face is
// (pi/2)^2 c_v / H^2; drains add their own rate to every mode.
TEST(ColumnSolverTest, SlowestDecayRateIsTheFirstMode) {
    Column column = unitLayer();
    ColumnWork work;
    const double first = std::numbers::pi * std::numbers::pi / 4.0;
    EXPECT_NEAR(slowestDecayRate(column, work), first, 1e-4 * first);
    for (int i = 0; i < column.nodeCount(); ++i) column.sink[i] = 3.0 * column.capacity[i];
    EXPECT_NEAR(slowestDecayRate(column, work), first + 3.0, 1e-4 * first);
    for (auto& d : column.drained) d = 1;
    EXPECT_TRUE(std::isinf(slowestDecayRate(column, work)));
}

// Steps grow by the ratio from the first (4 backward-Euler half-steps, then
// Crank-Nicolson), land on every landing exactly, are never cut to less than
// half the gap between two landings, and start again small after a restart.
TEST(ColumnSolverTest, StepsLandOnEveryTimeAndGrow) {
    const std::vector<double> landings = {0.3, 0.30001, 7.0, 50.0};
    TimeSteps steps = startTimeSteps(landings, 0.01, 1.2);
    std::vector<double> landed;
    std::vector<double> theta;
    double shortest = 1.0;
    int count = 0;
    while (steps.time < 50.0) {
        const Step step = nextStep(steps);
        ASSERT_GT(step.end, step.start);
        shortest = std::fmin(shortest, step.end - step.start);
        theta.push_back(step.theta);
        if (step.landed) landed.push_back(step.end);
        ++count;
    }
    EXPECT_EQ(landed, landings);
    EXPECT_EQ(std::vector<double>(theta.begin(), theta.begin() + 5),
              (std::vector<double>{1.0, 1.0, 1.0, 1.0, 0.5}));
    EXPECT_GE(shortest, 0.5e-5);
    // After the half-steps (0.02 in all), k steps growing from 0.005 x 1.2
    // reach 0.02 + 0.03 (1.2^k - 1): 50 after 41 (1.2^41 = 1747); a landing
    // may cut a step or add one.
    EXPECT_GE(count, 4 + 41 - 1);
    EXPECT_LE(count, 4 + 41 + 4);
    restartTimeSteps(steps);
    const Step after = nextStep(steps);
    EXPECT_EQ(after.theta, 1.0);
    EXPECT_NEAR(after.end - after.start, 0.005, 1e-12);
}

}  // namespace
}  // namespace settle
