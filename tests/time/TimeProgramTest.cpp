// settlement-time run as a user runs it, on decks with their consolidation
// files: late enough, every point's primary settlement is its total of Table
// 7 in the main program's report; a single uniform layer follows Terzaghi's
// solution; the chart and the page are well-formed, hold every point and
// stage end, and come out the same byte for byte on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TimeRunner.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using namespace settle::testing;

// The fields of a CSV table's rows (its header row left out), by the
// header's column names.
std::vector<std::map<std::string, std::string>> csvRows(const std::string& csv) {
    std::vector<std::map<std::string, std::string>> rows;
    std::vector<std::string> names;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream cells(line + ",");
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        if (names.empty()) {
            names = fields;
            continue;
        }
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k)
            row[names[k]] = fields[k];
        rows.push_back(row);
    }
    return rows;
}

// Table 7's totals, "TOTAL(mm)" then 7F8.3.
std::vector<std::string> table7Totals(const std::string& report) {
    std::vector<std::string> totals;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 20 || line.substr(10, 10) != "TOTAL(mm) ") continue;
        for (std::size_t at = 20; at + 8 <= line.size(); at += 8) {
            std::istringstream field(line.substr(at, 8));
            std::string value;
            field >> value;
            totals.push_back(value);
        }
    }
    return totals;
}

std::string tankDeck() {
    return readFile(fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat");
}

// The tank's soft clay (layers 2 to 4, 16.5 M) consolidating between the
// sand pad and the gravel, the tank filled over 30 days.
constexpr const char* kTankFile =
    "* the hydrotest, filled over a month\n"
    "UNITS 2\nTIME DAYS\nTIMES 1 10 30 100 1000 10000 100000 1000000\nBOTTOM DRAINED\n"
    "LAYER 1 FREE\nLAYER 2 CLAY 2.0\nLAYER 3 CLAY 2.0\nLAYER 4 CLAY 2.0\nLAYER 5 FREE\n"
    "LOAD 'T101' 0 30\n";

TEST(TimeProgramTest, LateEnoughEveryPrimarySettlementIsTable7sTotal) {
    ProgramRun r;
    r.writeNames();
    r.write("deck.dat", tankDeck());
    r.write("tank.con", kTankFile);
    ASSERT_EQ(r.run(), 0) << r.console();
    const std::vector<std::string> table7 = table7Totals(r.read("report.txt"));
    ASSERT_EQ(table7.size(), 6u);
    ASSERT_EQ(runTimeProgram(r, "deck.dat tank.con -o tank.csv"), 0) << r.read("time-console.txt");
    EXPECT_EQ(r.read("time-console.txt"),
              "settlement-time: settlement with time written to tank.csv\r\n");
    std::vector<std::string> late, finals, totals;
    int rows = 0;
    for (const auto& row : csvRows(r.read("tank.csv"))) {
        ++rows;
        if (row.at("layer") != "ALL" || row.at("time_days") != "1000000") continue;
        late.push_back(row.at("primary_mm"));
        totals.push_back(row.at("total_mm"));
        finals.push_back(row.at("final_primary_mm"));
        EXPECT_EQ(row.at("degree"), "1.0000");
    }
    EXPECT_EQ(late, table7);
    EXPECT_EQ(finals, table7);
    EXPECT_EQ(totals, table7);  // no secondary compression given
    // Points 1 to 5 start at layer 1, point 6 at layer 2: a row per layer
    // and one for the point, at each of 8 times.
    EXPECT_EQ(rows, 8 * (5 * 6 + 1 * 5));
}

// Terzaghi's average degree of consolidation under a load put on at once,
// uniform with depth: 1 - sum of 2/M^2 exp(-M^2 Tv), M = pi (2m + 1) / 2.
double terzaghiDegree(double timeFactor) {
    double rest = 0.0;
    for (int m = 0; m < 200; ++m) {
        const double big = M_PI * (2 * m + 1) / 2.0;
        rest += 2.0 / (big * big) * std::exp(-big * big * timeFactor);
    }
    return 1.0 - rest;
}

// The time factor at which Terzaghi's degree reaches `degree`, by bisection.
double terzaghiTimeFactor(double degree) {
    double low = 0.0, high = 10.0;
    for (int k = 0; k < 100; ++k) {
        const double middle = (low + high) / 2.0;
        (terzaghiDegree(middle) < degree ? low : high) = middle;
    }
    return (low + high) / 2.0;
}

// One clay layer 10 M thick, strain proportional to the pressure (so that
// the degree by settlement is the degree by pore pressure), under a fill
// 2000 M across: the stress increase is the same at every depth.
constexpr const char* kOneLayerDeck =
    "ONE CLAY LAYER UNDER A WIDE FILL\n"
    "STRAIN PROPORTIONAL TO THE PRESSURE\n"
    "2\n"
    "1 1 1 1\n"
    "1 10.0 18.0 1 1.0\n"
    "1 0\n"
    "LINEAR\n"
    "-0.05\n"
    "1 0.0 0.0 1\n"
    "FILL\n"
    "1 0.0 0.0 2000.0 2000.0 0.0 50.0 0.0\n"
    "0\n"
    "1\n";

TEST(TimeProgramTest, AUniformLayerFollowsTerzaghi) {
    ProgramRun r;
    r.write("deck.dat", kOneLayerDeck);
    // c_v 36.525 M**2/YEAR, 0.1 M**2/DAY: Tv = 0.1 t / H_dr^2, the drainage
    // path H_dr the whole 10 M over an undrained bottom, half of it over a
    // drained one. Tv = 0.197 is 50 %, Tv = 0.848 90 %.
    struct Case {
        const char* bottom;
        double drainagePath;
        const char* times[2];  // as the CSV writes them
        double degrees[2];
    };
    for (const Case& c : {Case{"UNDRAINED", 10.0, {"197", "848"}, {0.50, 0.90}},
                          Case{"DRAINED", 5.0, {"49.25", "212"}, {0.50, 0.90}}}) {
        r.write("clay.con", std::string("UNITS 2\nTIME DAYS\nTIMES 49.25 197 212 848\nBOTTOM ") +
                                c.bottom + "\nLAYER 1 CLAY 36.525\n");
        ASSERT_EQ(runTimeProgram(r, "deck.dat clay.con -o clay.csv"), 0)
            << r.read("time-console.txt");
        std::map<std::string, std::map<std::string, std::string>> wholePoint, layer;
        for (const auto& row : csvRows(r.read("clay.csv")))
            (row.at("layer") == "ALL" ? wholePoint : layer)[row.at("time_days")] = row;
        for (int k = 0; k < 2; ++k) {
            const std::string time = c.times[k];
            const double timeFactor = 0.1 * std::stod(time) / (c.drainagePath * c.drainagePath);
            const double expected = terzaghiDegree(timeFactor);
            ASSERT_NEAR(expected, c.degrees[k], 0.002);  // the table's values
            ASSERT_EQ(wholePoint.count(time), 1u) << time;
            EXPECT_NEAR(std::stod(wholePoint[time].at("degree")), expected, 0.002)
                << c.bottom << " at " << time;
            EXPECT_NEAR(std::stod(wholePoint[time].at("degree_by_pore_pressure")), expected, 0.002)
                << c.bottom << " at " << time;
            EXPECT_NEAR(std::stod(layer[time].at("degree")), expected, 0.002)
                << c.bottom << " at " << time;
        }
        // The times to 50 % and 90 %, at Tv = 0.197 and 0.848, to half a
        // percent.
        const auto& anyTime = wholePoint.begin()->second;
        const double days50 = terzaghiTimeFactor(0.5) * c.drainagePath * c.drainagePath / 0.1;
        const double days90 = terzaghiTimeFactor(0.9) * c.drainagePath * c.drainagePath / 0.1;
        EXPECT_NEAR(std::stod(anyTime.at("time_50_days")), days50, 0.005 * days50) << c.bottom;
        EXPECT_NEAR(std::stod(anyTime.at("time_90_days")), days90, 0.005 * days90) << c.bottom;
    }
}

// The page's parts balanced as HTML, each drawing in it well-formed XML;
// prints how many drawings it holds.
constexpr const char* kPageCheck = R"(import sys, re, html.parser, xml.etree.ElementTree as E
text = open(sys.argv[1], encoding='utf-8').read()
void = {'meta', 'br'}
class Balance(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.open = []
    def handle_starttag(self, tag, attrs):
        if tag not in void: self.open.append(tag)
    def handle_endtag(self, tag):
        if not self.open or self.open.pop() != tag: raise SystemExit('unbalanced ' + tag)
b = Balance()
b.feed(text)
b.close()
if b.open: raise SystemExit('left open: ' + ' '.join(b.open))
svgs = re.findall(r'<svg .*?</svg>', text, re.S)
for s in svgs: E.fromstring(s)
print(len(svgs))
)";

TEST(TimeProgramTest, ChartAndPageAreWellFormedWholeAndTheSameOnEveryRun) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    r.write("tank.con", kTankFile);
    for (const char* out : {"tank.svg", "again.svg", "tank.html", "again.html"})
        ASSERT_EQ(runTimeProgram(r, std::string("deck.dat tank.con -o ") + out), 0)
            << r.read("time-console.txt");
    const std::string svg = r.read("tank.svg");
    EXPECT_TRUE(svg == r.read("again.svg"));
    EXPECT_TRUE(r.read("tank.html") == r.read("again.html"));
    int status = -1;
    const std::string root = runPython(kXmlCheck, r.path("tank.svg"), status);
    ASSERT_EQ(status, 0) << root;
    EXPECT_EQ(root, "{http://www.w3.org/2000/svg}svg\n");
    // Six points, each a curve in both panels; the filling's end at day 30
    // marked in both.
    EXPECT_EQ(classTags(svg, "curve").size(), 12u);
    EXPECT_EQ(classTags(svg, "legend-entry").size(), 6u);
    std::vector<std::string> stageEnds;
    for (const std::string& tag : classTags(svg, "stage-end"))
        stageEnds.push_back(attribute(tag, "data-time"));
    EXPECT_EQ(stageEnds, (std::vector<std::string>{"30", "30"}));

    const std::string drawings = runPython(kPageCheck, r.path("tank.html"), status);
    ASSERT_EQ(status, 0) << drawings;
    EXPECT_EQ(drawings, "7\n");  // the chart and six points' isochrones
    const std::string page = r.read("tank.html");
    EXPECT_EQ(classTags(page, "isochrone").size(), 6u * 8u);
    EXPECT_EQ(classTags(page, "point").size(), 6u);
}

TEST(TimeProgramTest, TheConsolidationFilesWarningsAreOnTheConsole) {
    ProgramRun r;
    r.write("deck.dat", kOneLayerDeck);
    // A c_v of 5000 M**2/YEAR is beyond any soil's.
    r.write("clay.con", "UNITS 2\nTIME DAYS\nTIMES 10\nBOTTOM UNDRAINED\nLAYER 1 CLAY 5000\n");
    ASSERT_EQ(runTimeProgram(r, "deck.dat clay.con -o clay.csv"), 0) << r.read("time-console.txt");
    const std::string console = r.read("time-console.txt");
    const std::string written = "settlement-time: settlement with time written to clay.csv\r\n";
    ASSERT_GT(console.size(), written.size());
    EXPECT_EQ(console.rfind("warning: ", 0), 0u) << console;
    EXPECT_NE(console.find("clay.con"), std::string::npos) << console;
    EXPECT_EQ(console.substr(console.size() - written.size()), written);
}

}  // namespace
}  // namespace settle
