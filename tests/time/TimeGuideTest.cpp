// The worked example of the guide to settlement with time: the embankment of
// examples/ run through settlement-time with and without drains, its clay's
// degree of consolidation against the closed forms the guide checks it by
// (Olson's ramp; Carrillo's combination of Terzaghi and Hansbo, averaged over
// each lift's placing), and every table row the guide quotes found in the
// program's table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TimeRunner.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::readFile;
using testing::runTimeProgram;

constexpr double kCv = 2.0;          // M**2/YEAR, both clay layers
constexpr double kDrainagePath = 5;  // M: 10 m of clay drained at both faces

// The terms of the series: M = pi (2m + 1) / 2.
double seriesM(int m) {
    return M_PI * (2 * m + 1) / 2.0;
}

// 1 - U of Terzaghi's uniform initial excess at time factor T.
double terzaghiRemaining(double T) {
    double sum = 0.0;
    for (int m = 0; m < 400; ++m)
        sum += 2.0 / (seriesM(m) * seriesM(m)) * std::exp(-seriesM(m) * seriesM(m) * T);
    return sum;
}

// Olson's degree of a load placed at a steady rate over Tc, at T since it
// began.
double olson(double T, double Tc) {
    if (T <= 0.0) return 0.0;
    double sum = 0.0;
    for (int m = 0; m < 400; ++m) {
        const double M2 = seriesM(m) * seriesM(m);
        sum += T <= Tc ? (1.0 - std::exp(-M2 * T)) / (M2 * M2)
                       : (std::exp(-M2 * (T - Tc)) - std::exp(-M2 * T)) / (M2 * M2);
    }
    return T <= Tc ? T / Tc * (1.0 - 2.0 / T * sum) : 1.0 - 2.0 / Tc * sum;
}

// The drains of the example's second file, by Hansbo with smear: the rate
// 8 c_h / (mu D_e^2) of the radial drainage, per year.
double drainRate() {
    const double De = 1.05 * 1.5, dw = 0.066, ds = 0.2, ratio = 2.0, ch = 4.0;
    const double mu = std::log(De / dw / (ds / dw)) + ratio * std::log(ds / dw) - 0.75;
    return 8.0 * ch / (mu * De * De);
}

// Carrillo's degree of one sudden load, t years after it.
double carrillo(double t, double rate) {
    if (t <= 0.0) return 0.0;
    return 1.0 - terzaghiRemaining(kCv * t / (kDrainagePath * kDrainagePath)) * std::exp(-rate * t);
}

// The same for a load placed at a steady rate from t0 over tc: the sudden
// load's answer averaged over the placing (Duhamel), by the midpoint rule.
double carrilloRamp(double t, double t0, double tc, double rate) {
    if (t <= t0) return 0.0;
    const double end = std::min(t, t0 + tc);
    const int n = 4000;
    const double h = (end - t0) / n;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += carrillo(t - (t0 + (i + 0.5) * h), rate);
    return sum * h / tc;
}

// The example's two lifts, each half the load: from 0 and from 0.75 years,
// each placed over 0.25 years.
double twoLifts(double t, bool drains) {
    if (drains)
        return 0.5 * carrilloRamp(t, 0.0, 0.25, drainRate()) +
               0.5 * carrilloRamp(t, 0.75, 0.25, drainRate());
    const double perYear = kCv / (kDrainagePath * kDrainagePath);
    return 0.5 * olson(t * perYear, 0.25 * perYear) +
           0.5 * olson((t - 0.75) * perYear, 0.25 * perYear);
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    return out;
}

// The table's rows, without their line ends.
std::vector<std::string> rows(const std::string& csv) {
    std::vector<std::string> out;
    std::stringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

struct Example {
    const char* file;
    bool drains;
};
constexpr Example kExamples[] = {{"embankment-on-soft-clay.con", false},
                                 {"embankment-on-soft-clay-drains.con", true}};

std::string runExample(ProgramRun& r, const Example& e) {
    const fs::path examples(SETTLE_EXAMPLES_DIR);
    const std::string out = std::string(e.file) + ".csv";
    EXPECT_EQ(runTimeProgram(r, "'" + (examples / "embankment-on-soft-clay.dat").string() + "' '" +
                                    (examples / e.file).string() + "' -o " + out),
              0)
        << r.read("time-console.txt");
    return r.read(out);
}

TEST(TimeGuideTest, TheClayConsolidatesAsTheClosedFormsSay) {
    ProgramRun r;
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.file);
        // (point, time) -> the clay's primary settlement and its final.
        std::map<std::pair<std::string, double>, std::pair<double, double>> clay;
        for (const std::string& row : rows(runExample(r, e))) {
            const std::vector<std::string> f = fields(row);
            // Below the centre (1) and on the edge (3) the load is nearly
            // uniform with depth, as the closed forms assume; 10 m inside
            // the edge (2) it falls from 60 to 49 kPa down the clay.
            if (f.size() < 10 || f[0] == "2" || (f[1] != "2" && f[1] != "3")) continue;
            auto& sums = clay[{f[0], std::stod(f[2])}];
            sums.first += std::stod(f[3]);
            sums.second += std::stod(f[9]);
        }
        ASSERT_EQ(clay.size(), 2u * 11u);
        double largest = 0.0;
        for (const auto& [at, sums] : clay) {
            const double degree = sums.first / sums.second;
            const double expected = twoLifts(at.second, e.drains);
            EXPECT_NEAR(degree, expected, 5e-4) << "point " << at.first << ", " << at.second;
            largest = std::max(largest, std::fabs(degree - expected));
        }
        RecordProperty(e.drains ? "largestWithDrains" : "largestWithoutDrains",
                       std::to_string(largest));
    }
}

// Each row the guide shows, in a text block after the command that names
// its consolidation file, is a row of that file's table.
TEST(TimeGuideTest, TheGuidesRowsAreTheProgramsRows) {
    ProgramRun r;
    std::map<std::string, std::set<std::string>> tables;
    for (const Example& e : kExamples) {
        const std::vector<std::string> all = rows(runExample(r, e));
        tables[e.file] = std::set<std::string>(all.begin(), all.end());
    }
    std::stringstream guide(readFile(fs::path(SETTLE_DOCS_DIR) / "time.md"));
    std::string current;
    int quoted = 0;
    bool inText = false;
    int lineNumber = 0;
    for (std::string line; std::getline(guide, line);) {
        ++lineNumber;
        if (line.rfind("```", 0) == 0) {
            inText = line == "```text";
            continue;
        }
        for (const Example& e : kExamples)
            if (line.rfind("settlement-time ", 0) == 0 &&
                line.find(std::string("examples/") + e.file) != std::string::npos)
                current = e.file;
        const bool isRow = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
                           std::count(line.begin(), line.end(), ',') == 11;
        if (!inText || !isRow) continue;
        ASSERT_FALSE(current.empty()) << "time.md line " << lineNumber << ": a row before any run";
        EXPECT_TRUE(tables[current].count(line))
            << "time.md line " << lineNumber << " is not a row of " << current
            << "'s table: " << line;
        ++quoted;
    }
    EXPECT_GE(quoted, 20);
}

}  // namespace
}  // namespace settle
