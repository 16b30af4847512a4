// The outputs of settlement-time written from results made by hand for a
// small deck: the CSV table row by row, a value that is not finite refused
// by name, the chart and the page well-formed and holding a curve, a final
// primary mark and a legend entry per point, a mark per stage end, time on
// a logarithmic and a linear scale, settlement downward, and isochrones with
// depth downward.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProgramRunner.h"
#include "TimeRunner.h"
#include "time/ChartAxes.h"
#include "time/CourseCsv.h"
#include "time/CourseCurves.h"
#include "time/CoursePage.h"
#include "time/CourseText.h"

namespace settle {
namespace {

using namespace settle::testing;
using namespace settle::timecourse;

ConsolidationData daysData() {
    ConsolidationData data;
    data.unitSystem = kSICode;
    data.timeUnit = TimeUnit::Days;
    return data;
}

TEST(CourseCsvTest, RowsOfEveryLayerAndOfTheWholePointAtEveryTime) {
    const auto run = readDeckText(kTwoPointDeck);
    const std::string csv = courseCsv(*run, daysData(), handMadeResults());
    EXPECT_EQ(csv,
              "point,layer,time_days,primary_mm,secondary_mm,total_mm,degree,"
              "degree_by_pore_pressure,excess_pore_pressure_kpa,final_primary_mm,time_50_days,"
              "time_90_days\r\n"
              "1,1,1,1.000,0.000,1.000,0.2500,,12.500,4.000,,\r\n"
              "1,2,1,10.000,0.000,10.000,0.2778,,40.000,36.000,,\r\n"
              "1,ALL,1,11.000,0.000,11.000,0.2750,0.3000,,40.000,9,\r\n"
              "1,1,100,3.000,0.000,3.000,0.7500,,1.250,4.000,,\r\n"
              "1,2,100,30.000,0.500,30.500,0.8333,,4.000,36.000,,\r\n"
              "1,ALL,100,33.000,0.500,33.500,0.8250,0.8500,,40.000,9,\r\n"
              // Point 2 starts at layer 2; its secondary of -0.00001 is 0.000.
              "2,2,1,5.000,0.000,5.000,0.6250,,20.000,8.000,,\r\n"
              "2,ALL,1,5.000,0.000,5.000,0.6250,0.6000,,8.000,0.5,60\r\n"
              "2,2,100,7.200,0.000,7.200,0.9000,,2.000,8.000,,\r\n"
              "2,ALL,100,7.200,0.000,7.200,0.9000,0.9500,,8.000,0.5,60\r\n");
}

TEST(CourseCsvTest, HeaderNamesTheUnitsOfTheDeckAndTheFile) {
    EXPECT_EQ(courseCsvHeader(kUSCode, TimeUnit::Years),
              "point,layer,time_years,primary_in,secondary_in,total_in,degree,"
              "degree_by_pore_pressure,excess_pore_pressure_ksf,final_primary_in,time_50_years,"
              "time_90_years");
}

TEST(CourseTextTest, TimesKeepNineSignificantDigits) {
    struct Case {
        double time;
        const char* text;
    };
    for (const Case c :
         {Case{0.5, "0.5"}, Case{365.25, "365.25"}, Case{1234.567891234, "1234.56789"},
          Case{36500.0, "36500"}, Case{0.001, "0.001"}})
        EXPECT_EQ(timeText(c.time), c.text) << c.time;
    EXPECT_EQ(reachedTimeText(-1.0), "");
}

// A value that is not finite is never printed: the run is refused, naming
// where the value is, as the deck's points and layers are numbered.
TEST(CourseTextTest, AValueThatIsNotFiniteIsRefusedByName) {
    const auto run = readDeckText(kTwoPointDeck);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        void (*spoil)(ConsolidationResults&, float);
        const char* message;
    };
    for (const Case& c : {
             Case{"layer primary", [](ConsolidationResults&r, float v) { r.primary[7] = v; },
                  "severe (602): settlement point 2, layer 2, time 100: primary settlement not "
                  "finite"},
             Case{"point total", [](ConsolidationResults&r, float v) { r.total[1] = v; },
                  "severe (602): settlement point 2, time 1: total settlement not finite"},
             Case{"final of a layer",
                  [](ConsolidationResults&r, float v) { r.finalLayerPrimary[1] = v; },
                  "severe (602): settlement point 1, layer 2: final primary settlement not "
                  "finite"},
             Case{"isochrone", [](ConsolidationResults&r, float v) { r.nodeExcess[10] = v; },
                  "severe (602): settlement point 2, time 100: excess pore pressure not finite"},
         }) {
        ConsolidationResults r = handMadeResults();
        c.spoil(r, nan);
        try {
            refuseNonFinite(*run, r);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.diagnostic(), c.message) << c.name;
        }
        c.spoil(r, std::numeric_limits<float>::infinity());
        EXPECT_THROW(refuseNonFinite(*run, r), Failure) << c.name;
    }
    EXPECT_NO_THROW(refuseNonFinite(*run, handMadeResults()));
}

TEST(ChartAxesTest, LogarithmicAxisOverWholeDecades) {
    const Axis axis = logarithmicAxis(3.0, 250.0, 0.0, 90.0);
    EXPECT_EQ(axis.low, 1.0);
    EXPECT_EQ(axis.high, 1000.0);
    EXPECT_NEAR(place(axis, 10.0), 30.0, 1e-9);
    EXPECT_NEAR(place(axis, 100.0), 60.0, 1e-9);
    EXPECT_NEAR(place(axis, 2.0), 30.0 * std::log10(2.0), 1e-9);
    std::vector<std::string> labels;
    for (const Tick& t : axis.ticks)
        if (!t.label.empty()) labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "10", "100", "1000"}));
    EXPECT_EQ(axis.ticks.size(), 4u + 3u * 8u);  // 2 to 9 in each decade
    EXPECT_FALSE(within(axis, 0.0));
    // A time on a decade is that decade's end; fractions of a day have their
    // decimals.
    const Axis small = logarithmicAxis(0.05, 10.0, 0.0, 1.0);
    EXPECT_EQ(small.ticks.front().label, "0.01");
    EXPECT_EQ(small.high, 10.0);
}

TEST(ChartAxesTest, LinearAxisFromRoundValues) {
    const Axis axis = linearAxis(0.0, 37.0, 4, 10.0, 110.0);
    EXPECT_EQ(axis.high, 40.0);
    EXPECT_NEAR(place(axis, 10.0), 35.0, 1e-9);
    std::vector<std::string> labels;
    for (const Tick& t : axis.ticks) labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "10", "20", "30", "40"}));
}

// The points of the line of the k-th curve (0-based, the logarithmic
// panel's first).
std::vector<PathPoint> curveOf(const std::string& svg, std::size_t k) {
    std::size_t found = svg.find("class=\"curve\"");
    for (std::size_t i = 0; i < k; ++i) found = svg.find("class=\"curve\"", found + 1);
    const std::size_t d = svg.find("<path d=\"", found) + 9;
    return pathPoints(svg.substr(d, svg.find('"', d) - d));
}

TEST(CourseSvgTest, TwoPanelsWithACurveAMarkAndALegendEntryPerPoint) {
    ProgramRun r;
    const auto run = readDeckText(kTwoPointDeck);
    const std::string svg = renderCourseSvg(*run, daysData(), handMadeResults(), "9.9.9");
    EXPECT_EQ(svg, renderCourseSvg(*run, daysData(), handMadeResults(), "9.9.9"));
    r.write("course.svg", svg);
    int status = -1;
    const std::string root = runPython(kXmlCheck, r.path("course.svg"), status);
    ASSERT_EQ(status, 0) << root;
    EXPECT_EQ(root, "{http://www.w3.org/2000/svg}svg\n");

    std::vector<std::string> scales;
    for (const std::string& tag : classTags(svg, "panel"))
        scales.push_back(attribute(tag, "data-scale"));
    EXPECT_EQ(scales, (std::vector<std::string>{"logarithmic", "linear"}));
    std::vector<std::string> curves, finals, legend, stageEnds;
    for (const std::string& tag : classTags(svg, "curve"))
        curves.push_back(attribute(tag, "data-point"));
    for (const std::string& tag : classTags(svg, "final-primary"))
        finals.push_back(attribute(tag, "data-point") + ":" + attribute(tag, "data-settlement"));
    for (const std::string& tag : classTags(svg, "legend-entry"))
        legend.push_back(attribute(tag, "data-point"));
    for (const std::string& tag : classTags(svg, "stage-end"))
        stageEnds.push_back(attribute(tag, "data-time"));
    EXPECT_EQ(curves, (std::vector<std::string>{"1", "2", "1", "2"}));
    EXPECT_EQ(finals, (std::vector<std::string>{"1:40.000", "2:8.000", "1:40.000", "2:8.000"}));
    EXPECT_EQ(legend, (std::vector<std::string>{"1", "2"}));
    // Day 0 has no place on the logarithmic scale.
    EXPECT_EQ(stageEnds, (std::vector<std::string>{"30", "0", "30"}));
    for (const char* words : {">POINT 1<", ">POINT 2<", ">SETTLEMENT, MM<", ">TIME, DAYS<",
                              ">TIME, DAYS (LOGARITHMIC SCALE)<", ">TWO POINTS &amp; &lt;TIME&gt;<",
                              "class=\"time-tick\" text-anchor=\"middle\">100<"})
        EXPECT_NE(svg.find(words), std::string::npos) << words;

    // Settlement downward: the later, larger settlement lies lower. On the
    // logarithmic scale (1 to 100 days) day 100 lies the two decades of the
    // whole width from day 1; on the linear one (0 to 100 days) 99
    // hundredths of it.
    const std::vector<PathPoint> logCurve = curveOf(svg, 0);
    const std::vector<PathPoint> linearCurve = curveOf(svg, 2);
    ASSERT_EQ(logCurve.size(), 2u);
    ASSERT_EQ(linearCurve.size(), 2u);
    EXPECT_GT(logCurve[1].y, logCurve[0].y);
    const double plotWidth = 222.0 - 30.0;
    EXPECT_NEAR(logCurve[1].x - logCurve[0].x, plotWidth * 2.0 / 2.0, 0.02);
    EXPECT_NEAR(linearCurve[1].x - linearCurve[0].x, plotWidth * 99.0 / 100.0, 0.02);
    // The two panels share the settlement scale: 33.5 of 40 lies at the
    // same share of each panel's height.
    EXPECT_NEAR((logCurve[1].y - 26.0) / 74.0, (linearCurve[1].y - 122.0) / 74.0, 1e-3);
    EXPECT_NEAR((logCurve[1].y - 26.0) / 74.0, 33.5 / 40.0, 1e-3);
}

// The page's parts balanced as HTML, each drawing in it well-formed XML.
constexpr const char* kPageCheck = R"(import sys, re, html.parser, xml.etree.ElementTree as E
text = open(sys.argv[1], encoding='utf-8').read()
void = {'meta', 'br', 'link', 'img', 'hr', 'input'}
class Balance(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.open = []
    def handle_starttag(self, tag, attrs):
        if tag not in void: self.open.append(tag)
    def handle_startendtag(self, tag, attrs):
        pass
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

TEST(CoursePageTest, OnePageWithTheChartATablePerPointAndItsIsochrones) {
    ProgramRun r;
    const auto run = readDeckText(kTwoPointDeck);
    const std::string page = renderCoursePage(*run, daysData(), handMadeResults(), "9.9.9");
    r.write("course.html", page);
    int status = -1;
    const std::string drawings = runPython(kPageCheck, r.path("course.html"), status);
    ASSERT_EQ(status, 0) << drawings;
    EXPECT_EQ(drawings, "3\n");  // the chart and two points' isochrones
    for (const char* outside : {"href", "src=", "url(", "@import", "<script"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;

    std::vector<std::string> sections;
    for (const std::string& tag : classTags(page, "point"))
        sections.push_back(attribute(tag, "data-point"));
    EXPECT_EQ(sections, (std::vector<std::string>{"1", "2"}));
    // A row per time in each point's table, in the CSV's precision.
    EXPECT_EQ(classTexts(page, "total"),
              (std::vector<std::string>{"11.000", "33.500", "5.000", "7.200"}));
    EXPECT_NE(page.find("50 % at 9 DAYS; 90 % not reached by the last time"), std::string::npos);
    EXPECT_NE(page.find("50 % at 0.5 DAYS; 90 % at 60 DAYS"), std::string::npos);

    // The isochrones: a line per time below each point, depth downward and
    // the pressure across, the middle node's 50 KPA to the right of its 5.
    const std::vector<std::string> isochrones = classTags(page, "isochrone");
    ASSERT_EQ(isochrones.size(), 4u);
    std::vector<std::string> times;
    for (const std::string& tag : isochrones) times.push_back(attribute(tag, "data-time"));
    EXPECT_EQ(times, (std::vector<std::string>{"1", "100", "1", "100"}));
    const std::vector<PathPoint> early = pathPoints(attribute(isochrones[0], "d"));
    const std::vector<PathPoint> late = pathPoints(attribute(isochrones[1], "d"));
    ASSERT_EQ(early.size(), 3u);
    EXPECT_LT(early[0].y, early[1].y);
    EXPECT_LT(early[1].y, early[2].y);
    EXPECT_GT(early[1].x, late[1].x);
    EXPECT_EQ(early[0].x, late[0].x);  // no excess at the drained top
    EXPECT_NE(page.find(">EXCESS PORE PRESSURE, KPA<"), std::string::npos);
    EXPECT_NE(page.find(">DEPTH, M<"), std::string::npos);
}

}  // namespace
}  // namespace settle
