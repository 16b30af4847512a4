// Runs and consolidation data built in code for the consolidation tests:
// layers of clay on linear relations (strain proportional to pressure, so
// m_v is the slope) under a load so wide that the stress increase is the same
// at every depth; and the closed forms of one-dimensional consolidation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "settle/settle.h"

namespace settle::testing {

struct ClayLayer {
    float thickness;
    float slope;  // strain per unit pressure (KSF), the layer's m_v
    double cv;    // FT**2/DAY
};

// U.S. units: layers of clay from the top down, one settlement point at the
// centre of one or more square loads 10,000 ft wide (the first of `loads`
// KSF, and so on), every load on from time 0 unless the data stages it.
inline std::unique_ptr<settle::Run> wideLoadRun(const std::vector<ClayLayer>& layers,
                                                const std::vector<float>& loads = {1.0f}) {
    auto run = std::make_unique<settle::Run>();
    Problem& p = run->problem;
    p.control.unitSystem = kUSCode;
    p.control.layerCount = static_cast<int>(layers.size());
    p.control.compressibilityCount = static_cast<int>(layers.size());
    p.control.pointCount = 1;
    p.control.areaCount = static_cast<int>(loads.size());
    float depth = 0.0f;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const int n = static_cast<int>(l) + 1;
        depth += layers[l].thickness;
        p.layers[l] = {n, depth, 0.0f, n, 1.0f};
        p.compressibilities[l].number = n;
        p.compressibilities[l].slope = -layers[l].slope;  // negative: strain against pressure
    }
    p.points[0] = {1, 0.0f, 0.0f, 1};
    for (std::size_t a = 0; a < loads.size(); ++a) {
        LoadedArea& area = p.areas[a];
        area.id.assign("L" + std::to_string(a + 1));
        area.shape = Rectangle;
        area.xLength = 10000.0f;
        area.yLength = 10000.0f;
        area.loading = loads[a];
    }
    return run;
}

// Checks and computes a run built in code.
inline void computeRun(settle::Run& run) {
    if (!checkProblem(run)) throw std::logic_error("the loads failed their checks");
    std::ostringstream log;
    compute(run, log);
}

// Every layer consolidating with the c_v of `layers`, in days.
inline ConsolidationData clayData(const std::vector<ClayLayer>& layers,
                                  const std::vector<double>& times, bool bottomDrains) {
    ConsolidationData data;
    data.unitSystem = kUSCode;
    data.timeUnit = TimeUnit::Days;
    data.timeCount = static_cast<int>(times.size());
    for (std::size_t k = 0; k < times.size(); ++k) data.times[k] = times[k];
    data.layerCount = static_cast<int>(layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
        data.layers[l].consolidates = true;
        data.layers[l].cv = layers[l].cv;
    }
    data.bottomDrains = bottomDrains;
    return data;
}

// Terzaghi's degree of consolidation under a uniform initial excess pressure
// at time factor T = c_v t / H_dr^2: 1 - sum 2/M^2 exp(-M^2 T),
// M = pi (2m + 1) / 2.
inline double terzaghiDegree(double T) {
    double remaining = 0.0;
    for (int m = 0; m < 20000; ++m) {
        const double M = std::numbers::pi * (2 * m + 1) / 2.0;
        const double term = 2.0 / (M * M) * std::exp(-M * M * T);
        remaining += term;
        if (term < 1e-16) break;
    }
    return 1.0 - remaining;
}

// A difference to three digits, for a test's properties.
inline std::string threeDigits(double value) {
    std::ostringstream text;
    text.precision(3);
    text << value;
    return text.str();
}

// The largest difference of a computation from its closed form, kept among
// the test's properties (its XML output), so that the margin can be read.
class LargestDifference {
  public:
    double see(double computed, double expected) {
        const double d = std::fabs(computed - expected);
        largest_ = std::max(largest_, d);
        return d;
    }
    ~LargestDifference() {
        ::testing::Test::RecordProperty("largestDifference", threeDigits(largest_));
    }

  private:
    double largest_ = 0.0;
};

}  // namespace settle::testing
