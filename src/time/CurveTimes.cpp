#include "time/CurveTimes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace settle::timecourse {

namespace {

// A time closer than this share to a time already drawn adds nothing.
constexpr double kSameTime = 1e-6;
constexpr int kMostPerDecade = 16;

bool near(const std::vector<double>& times, double t) {
    return std::any_of(times.begin(), times.end(),
                       [t](double u) { return std::fabs(t - u) <= kSameTime * std::fmax(t, u); });
}

// Adds t unless it is not a time after 0, lies beyond `last`, is close to
// one there already or there is no room left.
void add(std::vector<double>& times, double t, double last) {
    if (!(t > 0.0) || !(t <= last) || static_cast<int>(times.size()) >= kMaxTimes) return;
    if (!near(times, t)) times.push_back(t);
}

}  // namespace

ConsolidationData curveData(const ConsolidationData& data) {
    ConsolidationData curve = data;
    if (data.timeCount < 1) return curve;
    const double last = data.times[data.timeCount - 1];
    // The wanted times first, as given, then the stages' ends and starts
    // (where a curve turns), then times evenly spaced in log time.
    std::vector<double> times(data.times.begin(), data.times.begin() + data.timeCount);
    for (int s = 0; s < data.stageCount; ++s) {
        const LoadStage& stage = data.stages[s];
        add(times, stage.start, last);
        add(times, stage.start + stage.duration, last);
        if (stage.removed) {
            add(times, stage.removalStart, last);
            add(times, stage.removalStart + stage.removalDuration, last);
        }
    }
    // From the whole decade at or below the first time, where the chart's
    // logarithmic axis begins.
    const double first =
        std::pow(10.0, std::floor(std::log10(*std::min_element(times.begin(), times.end()))));
    add(times, first, last);
    const double decades = std::log10(last / first);
    const int room = kMaxTimes - static_cast<int>(times.size());
    if (room > 0 && decades > 0.0) {
        const int perDecade =
            std::min(kMostPerDecade, static_cast<int>(std::floor(room / std::ceil(decades))));
        for (int i = 1; perDecade > 0 && i < decades * perDecade; ++i)
            add(times, first * std::pow(10.0, static_cast<double>(i) / perDecade), last);
    }
    std::sort(times.begin(), times.end());
    curve.timeCount = static_cast<int>(times.size());
    std::copy(times.begin(), times.end(), curve.times.begin());
    return curve;
}

}  // namespace settle::timecourse
