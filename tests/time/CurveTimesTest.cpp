// The times the chart's curves are drawn at: every wanted time exactly, the
// stages' turning points, a whole decade at the start of the log axis, never
// more than the data can hold; and the curves of a chart pass through the
// values of the table at the wanted times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "time/CurveTimes.h"

namespace settle::timecourse {
namespace {

ConsolidationData withTimes(const std::vector<double>& times) {
    ConsolidationData d;
    d.timeUnit = TimeUnit::Years;
    d.timeCount = static_cast<int>(times.size());
    std::copy(times.begin(), times.end(), d.times.begin());
    return d;
}

bool holds(const ConsolidationData& d, double t) {
    return std::find(d.times.begin(), d.times.begin() + d.timeCount, t) !=
           d.times.begin() + d.timeCount;
}

TEST(CurveTimesTest, KeepsTheWantedTimesAndTheStagesWithinTheCapacity) {
    std::vector<double> many;
    for (int k = 1; k <= kMaxTimes; ++k) many.push_back(0.37 * k);
    struct Case {
        const char* name;
        std::vector<double> wanted;
        double decadeStart;
    };
    for (const Case& c :
         {Case{"three decades", {0.25, 0.5, 1.0, 3.0, 50.0}, 0.1},
          Case{"one time, the stage earlier", {7.0}, 0.1}, Case{"a full file", many, 0.1},
          Case{"eight decades", {1e-3, 1e5}, 1e-3}}) {
        SCOPED_TRACE(c.name);
        ConsolidationData data = withTimes(c.wanted);
        data.stageCount = 1;
        data.stages[0] = LoadStage{0, 0.3, 0.45, true, 2.0, 0.5};
        const ConsolidationData curve = curveData(data);
        ASSERT_LE(curve.timeCount, kMaxTimes);
        for (const double t : c.wanted) EXPECT_TRUE(holds(curve, t)) << t;
        EXPECT_TRUE(std::is_sorted(curve.times.begin(), curve.times.begin() + curve.timeCount,
                                   std::less_equal<>()));
        EXPECT_GT(curve.times[0], 0.0);
        EXPECT_EQ(curve.times[curve.timeCount - 1], c.wanted.back());
        if (c.wanted.size() < 10) {
            EXPECT_GT(curve.timeCount, static_cast<int>(c.wanted.size()) + 8);
            EXPECT_DOUBLE_EQ(curve.times[0], c.decadeStart);
            // The stage's turning points that lie within the wanted span.
            for (const double t : {0.3, 0.75, 2.0, 2.5})
                if (t >= c.decadeStart && t <= c.wanted.back()) {
                    EXPECT_TRUE(holds(curve, t)) << t;
                }
        }
    }
}

}  // namespace
}  // namespace settle::timecourse
