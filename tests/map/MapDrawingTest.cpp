// The map as a drawing for a report: the sheet, the scale, the title block
// and its date, the same file at any thread count; the labels as a browser
// sets them, clear of each other and of the points; the page of profiles,
// whose values are the report's Tables 2, 6 and 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "MapRunner.h"
#include "map/Contours.h"
#include "map/ProfilePage.h"
#include "map/SettlementGrid.h"
#include "map/SheetLayout.h"
#include "map/SheetText.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::allDecks;
using settle::testing::classTexts;
using settle::testing::deckName;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runMapProgram;
using settle::testing::words;

// A percent-encoded text decoded; every byte other than A-Z a-z 0-9 - . _ ~
// must be encoded.
std::string percentDecoded(const std::string& encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '%') {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ||
                        c == '_' || c == '~')
                << "unencoded " << c;
            out += c;
            continue;
        }
        out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

std::size_t count(const std::string& text, const std::string& s) {
    std::size_t n = 0;
    for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 1)) ++n;
    return n;
}

TEST(MapDrawingTest, PlanScaleIsTheRoundRatioThatFits) {
    struct Case {
        double groundWidth, groundHeight, spaceWidth, spaceHeight, scale;
    };
    // The least ratio that fits, rounded up to 1, 1.25, 1.5, 2, 2.5, 3, 4, 5,
    // 6 or 7.5 times a power of ten.
    for (const Case c : {Case{70000, 55000, 252, 233, 300},   // 277.8
                         Case{25000, 20000, 252, 233, 100},   // 99.2
                         Case{25300, 20000, 252, 233, 125},   // 100.4
                         Case{1.3e6, 1.0e5, 252, 233, 6000},  // 5158.7
                         Case{30480, 30480, 252, 233, 150},   // 100 ft: 130.8
                         Case{100, 100, 252, 233, 1}}) {      // never enlarged
        EXPECT_EQ(map::planScale(c.groundWidth, c.groundHeight, c.spaceWidth, c.spaceHeight),
                  c.scale)
            << c.groundWidth << " x " << c.groundHeight;
    }
}

// An A3 landscape sheet in millimetres; the title block holds the deck's
// titles, the units, the version and the date of SOURCE_DATE_EPOCH; the
// scale bar states its ratio. The same deck gives the same bytes on one
// thread and on many.
TEST(MapDrawingTest, SheetTitleBlockAndScaleAreStatedAndTheFileIsReproducible) {
    ProgramRun r;
    r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat"));
    // 2001-09-09T01:46:40Z.
    const std::string epoch = "SOURCE_DATE_EPOCH=1000000000";
    ASSERT_EQ(runMapProgram(r, "deck.dat -o one.svg --grid 61 --threads 1", epoch), 0);
    const std::string svg = r.read("one.svg");
    EXPECT_NE(svg.find("width=\"420.00mm\" height=\"297.00mm\" viewBox=\"0 0 420.00 297.00\""),
              std::string::npos);
    EXPECT_NE(svg.find(">OIL STORAGE TANK T-101, DIAMETER 30 M, ON SOFT ESTUARINE CLAY<"),
              std::string::npos);
    EXPECT_NE(svg.find(">HYDROTEST LOAD 140 KPA, SINGLE SLOPES FROM OEDOMETER TESTS<"),
              std::string::npos);
    EXPECT_NE(svg.find(">LENGTH M, PRESSURE KPA, SETTLEMENT MM<"), std::string::npos);
    EXPECT_NE(svg.find(">settlement-map " SETTLE_VERSION "<"), std::string::npos);
    EXPECT_NE(svg.find(">2001-09-09<"), std::string::npos);
    // The tank's plan with its margin is 70 m by 55 m: 1:300 fits the A3
    // sheet's space for the plan (244.75 by 197.9 mm: from 20 + 7 x 3.5 to
    // 410 - 32.5 x 3.5 - 2 x 3.5 across, from 10 + 4.4 x 3.5 to 287 - 12 x
    // 3.5 - 6.2 x 3.5 down), 1:250 (280 mm across) does not.
    EXPECT_NE(svg.find(">SCALE 1:300 (A3)<"), std::string::npos);
    EXPECT_NE(svg.find(">1:300 ON A3 LANDSCAPE<"), std::string::npos);
    EXPECT_NE(svg.find(">10 M<"), std::string::npos);  // the scale bar: 10 m is 33.3 mm

    for (const char* threads : {"4", "100000"}) {
        ASSERT_EQ(runMapProgram(
                      r, std::string("deck.dat -o many.svg --grid 61 --threads ") + threads, epoch),
                  0)
            << r.read("map-console.txt");
        EXPECT_EQ(r.read("many.svg"), svg) << threads << " threads";
    }

    EXPECT_EQ(runMapProgram(r, "deck.dat -o bad.svg", "SOURCE_DATE_EPOCH=yesterday"), 2);
    EXPECT_FALSE(r.exists("bad.svg"));
    EXPECT_NE(r.read("map-console.txt").find("SOURCE_DATE_EPOCH needs a whole number of seconds"),
              std::string::npos);
}

TEST(MapDrawingTest, FineGridsStaySmall) {
    ProgramRun r;
    r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat"));
    ASSERT_EQ(runMapProgram(r, "deck.dat -o fine.svg --grid 1001"), 0);
    // Bands and lines follow the contours, not the cells: a grid of a
    // million points draws in well under 3 MB.
    EXPECT_LT(fs::file_size(r.path("fine.svg")), 3u * 1000 * 1000);
}

// Settlements below the printed resolution (half the schedule's last digit,
// 0.0005) are no settlement: round-off east of a fill opens no band of heave
// nor a contour at 0, while a heave the schedule prints (-0.001) does.
TEST(MapDrawingTest, RoundOffBelowThePrintedDigitIsNoSettlement) {
    struct Case {
        double low, high, firstLevel;
    };
    // Levels 20 apart over 0 to 180.
    for (const Case c : {Case{-2.8e-6, 180.0, 0.0}, Case{-0.00049, 180.0, 0.0},
                         Case{-0.0006, 180.0, -20.0}, Case{0.0, 180.0, 0.0}})
        EXPECT_EQ(map::settlementLevels(c.low, c.high).levels.front(), c.firstLevel) << c.low;

    ProgramRun r;
    r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "fill-by-spread-areas.dat"));
    ASSERT_EQ(runMapProgram(r, "deck.dat -o map.svg"), 0) << r.read("map-console.txt");
    const std::string svg = r.read("map.svg");
    const std::string legend = svg.substr(svg.find("<g class=\"legend\""));
    EXPECT_NE(legend.find(">0</text>"), std::string::npos);
    EXPECT_EQ(legend.find(">-20</text>"), std::string::npos);
    EXPECT_EQ(svg.find("data-level=\"0\""), std::string::npos);
    for (const std::string& low : testing::attributeValues(svg, "data-low"))
        EXPECT_GE(std::stod(low), 0.0);
}

// The texts of the lines of the group of class `name`, joined by blanks.
std::string linesOf(const std::string& svg, const std::string& name) {
    const std::size_t begin = svg.find("<g class=\"" + name + "\"");
    const std::size_t end = svg.find("</g>", begin);
    std::string joined;
    for (std::size_t at = svg.find("<text", begin); at < end; at = svg.find("<text", at + 1)) {
        const std::size_t open = svg.find('>', at) + 1;
        joined += (joined.empty() ? "" : " ") + svg.substr(open, svg.find('<', open) - open);
    }
    return joined;
}

// The distortion over the span is taken between places one span apart
// (within 1 %), off the grid where the grid has no such step, at any grid;
// the sheet states the pair's distance. The tank's span is 2.50 m.
TEST(MapDrawingTest, DistortionPairLiesOneSpanApartAtAnyGrid) {
    ProgramRun r;
    r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat"));
    for (const char* grid : {"11", "31", "101", "201"}) {
        SCOPED_TRACE(grid);
        ASSERT_EQ(runMapProgram(r, std::string("deck.dat -o map.svg --grid ") + grid), 0);
        // The findings' lines, each as long as the panel's width lets it.
        const std::string findings = linesOf(r.read("map.svg"), "findings");
        EXPECT_NE(findings.find("over a span of 2.50 M: 1/"), std::string::npos) << findings;
        EXPECT_NE(findings.find(", pair 2.50 M apart between X = "), std::string::npos) << findings;
        const std::size_t at = findings.find("between X = ");
        ASSERT_NE(at, std::string::npos);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_EQ(std::sscanf(findings.c_str() + at,
                              "between X = %lf, Y = %lf and X = %lf, Y = %lf", &x1, &y1, &x2, &y2),
                  4);
        // The places are printed to a hundredth.
        EXPECT_NEAR(std::hypot(x2 - x1, y2 - y1), 2.5, 0.025);
    }
}

// A point label with no room on the plan is left out (as on the dense deck
// with a wide margin, at 1:400 its points 3 mm apart), and the sheet says
// how many, the values standing in the schedule; a deck whose labels all fit
// says nothing. The count is the schedule's points less the labels drawn.
TEST(MapDrawingTest, SheetTellsHowManyPointLabelsWereLeftOut) {
    struct Case {
        fs::path deck;
        const char* options;
        bool someLeftOut;
    };
    const fs::path dense = fs::path(SETTLE_DECKS_DIR) / "full-capacity" / "deck.dat";
    for (const Case& c :
         {Case{dense, "--margin 100", true},
          Case{fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat", "", false}}) {
        SCOPED_TRACE(c.deck.string() + " " + c.options);
        ProgramRun r;
        r.write("deck.dat", readFile(c.deck));
        ASSERT_EQ(runMapProgram(r, std::string("deck.dat -o map.svg ") + c.options), 0)
            << r.read("map-console.txt");
        const std::string svg = r.read("map.svg");
        // Every point is the schedule's, in its rows or in the note of the
        // points it has no room for.
        const std::size_t points = static_cast<std::size_t>(
            settle::testing::readMapProblem(readFile(c.deck))->control.pointCount);
        const std::size_t rows = count(svg, "class=\"schedule-total\"");
        const std::vector<std::string> rest = classTexts(svg, "schedule-rest");
        if (rows < points) {
            ASSERT_FALSE(rest.empty());
            EXPECT_EQ(rest[0].rfind("POINTS " + std::to_string(rows + 1) + " TO " +
                                        std::to_string(points) + ": NO ROOM ON THIS SHEET;",
                                    0),
                      0u)
                << rest[0];
        } else {
            EXPECT_TRUE(rest.empty());
        }
        const std::size_t labelled = count(svg, "class=\"point-label\"");
        ASSERT_LE(labelled, points);
        const std::size_t leftOut = points - labelled;
        EXPECT_EQ(leftOut > 0, c.someLeftOut) << leftOut << " of " << points;
        const std::vector<std::string> note = classTexts(svg, "labels-left-out");
        if (leftOut == 0) {
            EXPECT_TRUE(note.empty());
        } else {
            // The note says exactly how many, in lines of the panel's width.
            ASSERT_GE(note.size(), 1u);
            std::string said = note[0];
            for (std::size_t k = 1; k < note.size(); ++k) said += " " + note[k];
            EXPECT_EQ(said, std::to_string(leftOut) + " OF " + std::to_string(points) +
                                " POINT LABELS LEFT OFF THE PLAN FOR ROOM; VALUES IN THIS "
                                "SCHEDULE");
        }
    }
}

// The value of an element's attribute, or nothing.
std::string attributeOf(const std::string& element, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string::npos) return "";
    const std::size_t begin = at + key.size();
    return element.substr(begin, element.find('"', begin) - begin);
}

struct Line {
    double x1, y1, x2, y2;
};

// Twice the signed area of the triangle (a, b, c).
double turnOf(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Whether two lines cross or touch: the ends of each on opposite sides of
// the other, or an end on the other.
bool linesMeet(const Line& a, const Line& b) {
    const double d1 = turnOf(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1);
    const double d2 = turnOf(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
    const double d3 = turnOf(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1);
    const double d4 = turnOf(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
    return d1 * d2 <= 0.0 && d3 * d4 <= 0.0 && std::max(a.x1, a.x2) >= std::min(b.x1, b.x2) &&
           std::max(b.x1, b.x2) >= std::min(a.x1, a.x2) &&
           std::max(a.y1, a.y2) >= std::min(b.y1, b.y2) &&
           std::max(b.y1, b.y2) >= std::min(a.y1, a.y2);
}

// Whether a line passes through a box: an end inside it, or a side crossed.
bool lineMeetsBox(const Line& l, const map::Box& b) {
    auto inside = [&](double x, double y) {
        return b.left < x && x < b.right && b.top < y && y < b.bottom;
    };
    if (inside(l.x1, l.y1) || inside(l.x2, l.y2)) return true;
    for (const Line& side :
         {Line{b.left, b.top, b.right, b.top}, Line{b.right, b.top, b.right, b.bottom},
          Line{b.left, b.bottom, b.right, b.bottom}, Line{b.left, b.top, b.left, b.bottom}})
        if (linesMeet(l, side)) return true;
    return false;
}

// The point labels come first on the plan: on the dense deck on A3 (25
// points 8 mm apart at 1:150, each label some 15 mm long) all but a few find
// a place, close beside or farther out with a leader. As drawn, no leader
// crosses or touches another, none runs through a label (a point's, an
// area's or a contour's, each boxed by the face's widths), and the sheet
// counts the labels of points and of areas left off.
TEST(MapDrawingTest, PointLabelsFindPlacesAndLeadersKeepClear) {
    struct Case {
        const char* sheet;
        int mostLeftOut;  // of the 25 point labels
    };
    const std::string deck = readFile(fs::path(SETTLE_DECKS_DIR) / "full-capacity" / "deck.dat");
    for (const Case& c : {Case{"A4", 25}, Case{"A3", 7}, Case{"A1", 7}}) {
        SCOPED_TRACE(c.sheet);
        ProgramRun r;
        r.write("deck.dat", deck);
        // The margin the deck's plan had by default before the margin was
        // fitted to its bowl (half its 50 ft depth), for the crowding above.
        ASSERT_EQ(
            runMapProgram(r, std::string("deck.dat -o map.svg --margin 25 --sheet ") + c.sheet), 0)
            << r.read("map-console.txt");
        const std::string svg = r.read("map.svg");
        std::vector<Line> leaders;
        for (std::size_t at = svg.find("<path "); at != std::string::npos;
             at = svg.find("<path ", at + 1)) {
            const std::string element = svg.substr(at, svg.find('>', at) - at);
            if (attributeOf(element, "class") != "leader") continue;
            Line l{};
            ASSERT_EQ(std::sscanf(attributeOf(element, "d").c_str(), "M%lf %lfL%lf %lf", &l.x1,
                                  &l.y1, &l.x2, &l.y2),
                      4)
                << element;
            leaders.push_back(l);
        }
        std::vector<map::Box> labels;
        int pointLabels = 0, areaLabels = 0;
        for (std::size_t at = svg.find("<text "); at != std::string::npos;
             at = svg.find("<text ", at + 1)) {
            const std::size_t close = svg.find('>', at);
            const std::string element = svg.substr(at, close - at);
            const std::string kind = attributeOf(element, "class");
            if (kind != "point-label" && kind != "area-label" && kind != "contour-label") continue;
            if (kind == "point-label") ++pointLabels;
            if (kind == "area-label") ++areaLabels;
            const std::string anchor = attributeOf(element, "text-anchor");
            const map::Box box = map::textBox(
                std::stod(attributeOf(element, "x")), std::stod(attributeOf(element, "y")),
                svg.substr(close + 1, svg.find('<', close) - close - 1),
                std::stod(attributeOf(element, "font-size")),
                attributeOf(element, "font-weight") == "bold",
                anchor == "middle" ? map::Anchor::Middle
                : anchor == "end"  ? map::Anchor::End
                                   : map::Anchor::Start);
            labels.push_back(box);
        }
        EXPECT_FALSE(leaders.empty());
        for (std::size_t a = 0; a < leaders.size(); ++a)
            for (std::size_t b = a + 1; b < leaders.size(); ++b)
                EXPECT_FALSE(linesMeet(leaders[a], leaders[b]))
                    << "leaders " << a << " and " << b << " meet";
        // A leader ends on its own label's side, never inside it.
        for (std::size_t a = 0; a < leaders.size(); ++a)
            for (const map::Box& b : labels)
                EXPECT_FALSE(lineMeetsBox(leaders[a], b.grown(-0.01)))
                    << "leader " << a << " runs through the label at " << b.left << ", " << b.top;
        // What the sheet says of the labels left off.
        auto leftOff = [&](const std::string& name) {
            const std::vector<std::string> note = classTexts(svg, name);
            if (note.empty()) return std::pair<int, int>{0, -1};
            const std::vector<std::string> w = words(note[0]);
            EXPECT_GE(w.size(), 3u);
            return std::pair<int, int>{std::stoi(w.at(0)), std::stoi(w.at(2))};
        };
        const auto [pointsOff, points] = leftOff("labels-left-out");
        EXPECT_EQ(pointLabels + pointsOff, 25);
        EXPECT_LE(pointsOff, c.mostLeftOut);
        if (pointsOff > 0) {
            EXPECT_EQ(points, 25);
        }
        const auto [areasOff, areas] = leftOff("area-labels-left-out");
        EXPECT_EQ(areaLabels + areasOff, 50);
        if (areasOff > 0) {
            EXPECT_EQ(areas, 50);
        }
    }
}

// --- labels as a browser sets them

struct RenderedBox {
    char kind;  // T: a text, M: a settlement point's marker
    double left, top, right, bottom;
    std::string text;
};

// Renders the drawings in headless Chromium, one page holding them one
// below the other (one browser for them all), and reads back the boxes of
// every text and every settlement point marker of each.
std::vector<std::vector<RenderedBox>> renderedBoxes(const std::string& chromium,
                                                    const ProgramRun& r,
                                                    const std::vector<std::string>& svgFiles) {
    std::string page = "<!DOCTYPE html><html><body style=\"margin:0\">";
    for (const std::string& file : svgFiles) {
        const std::string svg = r.read(file);
        page += "<div class=\"drawing\">" + svg.substr(svg.find("<svg")) + "</div>";
    }
    r.write("boxes.html",
            page +
                "<script>\n"
                "const out = [];\n"
                "document.querySelectorAll('div.drawing').forEach((d, n) => {\n"
                "  for (const t of d.querySelectorAll('svg text')) {\n"
                "    const b = t.getBoundingClientRect();\n"
                "    out.push([n, 'T', b.left, b.top, b.right, b.bottom, t.textContent]"
                ".join('\\t'));\n"
                "  }\n"
                "  for (const c of d.querySelectorAll('svg circle.point-marker')) {\n"
                "    const b = c.getBoundingClientRect();\n"
                "    out.push([n, 'M', b.left, b.top, b.right, b.bottom, ''].join('\\t'));\n"
                "  }\n"
                "});\n"
                "const pre = document.createElement('pre');\n"
                "pre.id = 'label-boxes';\n"
                "pre.textContent = out.join('\\n');\n"
                "document.body.appendChild(pre);\n"
                "</script></body></html>\n");
    const std::string command = settle::testing::chromiumCommand(chromium, r.path("profile")) +
                                " --dump-dom 'file://" + r.path("boxes.html").string() + "' > '" +
                                r.path("dom.txt").string() + "' 2> '" +
                                r.path("chromium.log").string() + "'";
    const int status = settle::testing::exitStatus(std::system(command.c_str()));
    EXPECT_EQ(status, 0) << r.read("chromium.log");
    const std::string dom = r.read("dom.txt");
    const std::string open = "<pre id=\"label-boxes\">";
    const std::size_t begin = dom.find(open);
    std::vector<std::vector<RenderedBox>> boxes(svgFiles.size());
    if (begin == std::string::npos) {
        ADD_FAILURE() << "no boxes in the rendered page: " << r.read("chromium.log");
        return boxes;
    }
    std::istringstream lines(
        dom.substr(begin + open.size(), dom.find("</pre>", begin) - begin - open.size()));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        RenderedBox b;
        std::string drawing, kind, l, t, rt, bt;
        std::getline(fields, drawing, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, l, '\t');
        std::getline(fields, t, '\t');
        std::getline(fields, rt, '\t');
        std::getline(fields, bt, '\t');
        std::getline(fields, b.text);
        b.kind = kind.empty() ? '?' : kind[0];
        b.left = std::stod(l);
        b.top = std::stod(t);
        b.right = std::stod(rt);
        b.bottom = std::stod(bt);
        boxes.at(std::stoul(drawing)).push_back(b);
    }
    return boxes;
}

bool overlap(const RenderedBox& a, const RenderedBox& b) {
    // A hundredth of a pixel of touching is not an overlap.
    constexpr double kSlack = 0.01;
    return a.left < b.right - kSlack && b.left < a.right - kSlack && a.top < b.bottom - kSlack &&
           b.top < a.bottom - kSlack;
}

// The points of each contour level's path on the sheet: "M x y L x y x y
// ... M ..." as the map writes them, one polyline per M.
std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> contourPaths(
    const std::string& svg) {
    std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> paths;
    const std::string start = "<path data-level=\"";
    for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        const std::size_t levelEnd = svg.find('"', at + start.size());
        const std::string level = svg.substr(at + start.size(), levelEnd - at - start.size());
        const std::size_t d = svg.find("d=\"", levelEnd) + 3;
        std::string data = svg.substr(d, svg.find('"', d) - d);
        auto& lines = paths[level];
        for (char& c : data)
            if (c == 'M')
                c = '|';
            else if (c == 'L' || c == 'Z')
                c = ' ';
        std::istringstream parts(data);
        for (std::string part; std::getline(parts, part, '|');) {
            std::istringstream numbers(part);
            std::vector<std::pair<double, double>> line;
            for (double x, y; numbers >> x >> y;) line.emplace_back(x, y);
            if (!line.empty()) lines.push_back(line);
        }
    }
    return paths;
}

// Where contours stack at a load's edge (the fill's 20, 40 and 60 MM lines
// run within a millimetre of one another along its slopes) no value fits on
// its line; each level still carries its value, on a leader from a dot that
// lies on a line of the sheet's contours.
TEST(MapLabelTest, StackedContoursCarryTheirValuesOnLeaders) {
    ProgramRun r;
    r.write("fill.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / "fill-by-spread-areas.dat"));
    ASSERT_EQ(runMapProgram(r, "fill.dat -o fill.svg"), 0) << r.read("map-console.txt");
    const std::string svg = r.read("fill.svg");
    const auto paths = contourPaths(svg);
    ASSERT_GE(paths.size(), 3u);
    const std::vector<std::string> labels = classTexts(svg, "contour-label");
    for (const auto& [level, lines] : paths)
        EXPECT_NE(std::find(labels.begin(), labels.end(), level), labels.end()) << level;
    std::size_t dots = 0;
    const std::string dot = "class=\"contour-leader-dot\" cx=\"";
    for (std::size_t at = svg.find(dot); at != std::string::npos; at = svg.find(dot, at + 1)) {
        ++dots;
        const double x = std::stod(svg.substr(at + dot.size()));
        const double y = std::stod(svg.substr(svg.find("cy=\"", at) + 4));
        double nearest = 1e9;
        for (const auto& [level, lines] : paths)
            for (const auto& line : lines)
                for (std::size_t k = 0; k + 1 < line.size(); ++k) {
                    const auto [x1, y1] = line[k];
                    const auto [x2, y2] = line[k + 1];
                    const double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
                    const double t =
                        l2 > 0.0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / l2, 0.0, 1.0) : 0.0;
                    nearest = std::min(nearest, std::hypot(x - x1 - t * dx, y - y1 - t * dy));
                }
        EXPECT_LT(nearest, 0.01) << x << ", " << y;
    }
    EXPECT_GE(dots, 3u);  // the 20, 40 and 60 lines have no room on them
}

// No two texts of a drawing overlap, and none covers a settlement point, as
// the browser sets them: contour labels, area IDs, point labels, axes,
// legend, findings, schedule and title block alike. Every deck's map on
// each sheet (A4, A3 and A1, 297, 420 and 841 mm wide), in one page.
TEST(MapLabelTest, NoLabelOverlapsAnotherOrAPointInTheBrowser) {
    const std::string chromium = settle::testing::findChromium();
    if (chromium.empty()) GTEST_SKIP() << settle::testing::kNoChromium;
    struct Sheet {
        const char* name;
        double width;  // mm
    };
    ProgramRun r;
    std::vector<std::string> names, maps;
    std::vector<double> widths;
    for (const fs::path& deck : allDecks()) {
        const std::string deckFile = deckName(deck) + ".dat";
        r.write(deckFile, readFile(deck));
        for (const Sheet& sheet : {Sheet{"A4", 297.0}, Sheet{"A3", 420.0}, Sheet{"A1", 841.0}}) {
            const std::string name = deckName(deck) + "-" + sheet.name;
            const int status =
                runMapProgram(r, deckFile + " --sheet " + sheet.name + " -o " + name + ".svg");
            if (!r.exists(name + ".svg")) {
                // Only a deck whose loaded areas fail their checks draws no map.
                EXPECT_EQ(status, 1) << name;
                EXPECT_NE(r.read("map-console.txt").find("failed their checks"), std::string::npos)
                    << name;
                continue;
            }
            ASSERT_EQ(status, 0) << name << ": " << r.read("map-console.txt");
            names.push_back(name);
            maps.push_back(name + ".svg");
            widths.push_back(sheet.width);
        }
    }
    ASSERT_FALSE(maps.empty());
    const std::vector<std::vector<RenderedBox>> drawings = renderedBoxes(chromium, r, maps);
    for (std::size_t m = 0; m < maps.size(); ++m) {
        SCOPED_TRACE(names[m]);
        const std::vector<RenderedBox>& boxes = drawings[m];
        const std::string svg = r.read(maps[m]);
        std::size_t texts = 0, markers = 0;
        for (const RenderedBox& b : boxes) (b.kind == 'T' ? texts : markers) += 1;
        ASSERT_EQ(texts, count(svg, "<text "));
        ASSERT_EQ(markers, count(svg, "class=\"point-marker\""));
        int overlaps = 0;
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            // Every text lies on the sheet, and has a size.
            if (boxes[a].kind == 'T') {
                EXPECT_GE(boxes[a].left, 0.0) << boxes[a].text;
                EXPECT_LE(boxes[a].right, widths[m] / 25.4 * 96.0) << boxes[a].text;
                EXPECT_GT(boxes[a].right - boxes[a].left, 0.0) << boxes[a].text;
            }
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                if (boxes[a].kind == 'M' && boxes[b].kind == 'M') continue;
                if (overlap(boxes[a], boxes[b]) && ++overlaps <= 10)
                    ADD_FAILURE() << "'" << boxes[a].text << "' (" << boxes[a].kind << " at "
                                  << boxes[a].left << ", " << boxes[a].top << ") overlaps '"
                                  << boxes[b].text << "' (" << boxes[b].kind << " at "
                                  << boxes[b].left << ", " << boxes[b].top << ")";
            }
        }
        EXPECT_EQ(overlaps, 0);
        // The plan is lettered: where there are contours, some carry their values.
        if (count(svg, "<path data-level=") > 0) {
            EXPECT_GE(count(svg, "class=\"contour-label\""), 1u);
        }
    }
}

// Each loaded and spread area is in the page's load schedule and its outline
// on the plan carries the same values on hovering: loaded areas as Table 1
// prints them, spread areas as the deck gives them, with their total load.
TEST(MapLoadScheduleTest, PageListsEveryAreaAndItsOutlineShowsTheSame) {
    struct Case {
        fs::path deck;
        std::size_t areas;
        std::string row, hover;
    };
    const fs::path ex(SETTLE_EXAMPLES_DIR);
    for (const Case& c : {
             Case{ex / "tank-on-soft-clay.dat", 1, "T101|CIRCLE|30.00 M|140.000 KPA|0.00 M",
                  "T101: circle, diameter 30.00 M, loading 140.000 KPA, level 0.00 M"},
             Case{ex / "fill-by-spread-areas.dat", 2, "SPREAD 1|SPREAD|60 x 24 M|57600 KN|0 M",
                  "SPREAD 1: spread, 60 x 24 M, total load 57600 KN, level 0 M"},
             Case{ex / "fill-by-spread-areas.dat", 2,
                  "CULV|RECTANGLE|2.50 x 3.00 M|75.000 KPA|0.00 M",
                  "CULV: rectangle, 2.50 x 3.00 M, loading 75.000 KPA, level 0.00 M"},
             Case{ex / "mat-on-layered-clay.dat", 5,
                  "MAT1|RECTANGLE|80.00 x 40.00 FT|2.200 KSF|4.00 FT",
                  "MAT1: rectangle, 80.00 x 40.00 FT, loading 2.200 KSF, level 4.00 FT"},
         }) {
        SCOPED_TRACE(c.deck.string() + " " + c.hover);
        ProgramRun r;
        r.write("deck.dat", readFile(c.deck));
        ASSERT_EQ(runMapProgram(r, "deck.dat -o site.html --grid 21"), 0)
            << r.read("map-console.txt");
        const std::string page = r.read("site.html");
        const auto ids = classTexts(page, "load-id"), shapes = classTexts(page, "load-shape"),
                   sizes = classTexts(page, "load-size"),
                   loadings = classTexts(page, "load-loading"),
                   levels = classTexts(page, "load-level");
        ASSERT_EQ(ids.size(), c.areas);
        std::vector<std::string> rows;
        for (std::size_t a = 0; a < ids.size(); ++a)
            rows.push_back(ids[a] + "|" + shapes[a] + "|" + sizes[a] + "|" + loadings[a] + "|" +
                           levels[a]);
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.row), rows.end());
        const std::string map = page.substr(page.find("<g class=\"areas\""));
        const std::string outlines = map.substr(0, map.find("</g>"));
        EXPECT_EQ(count(outlines, "<title>"), c.areas);
        EXPECT_NE(outlines.find("<title>" + c.hover + "</title>"), std::string::npos);
    }
}

// The plan's labels give a settlement to 0.1 MM (S.I.) or 0.01 IN. (U.S.):
// the schedule's three decimals rounded, halves away from zero, so a label
// always agrees with the schedule beside it.
TEST(MapSheetTextTest, PlanLabelsRoundTheSchedulesValue) {
    struct Case {
        float total;
        UnitSystem system;
        const char* schedule;
        const char* label;
    };
    for (const Case& c : {Case{12.345f, UnitSystem::SIAbsolute, "12.345", "12.3"},
                          Case{12.35f, UnitSystem::SIAbsolute, "12.350", "12.4"},
                          Case{0.049f, UnitSystem::SIAbsolute, "0.049", "0.0"},
                          Case{-0.04f, UnitSystem::SIAbsolute, "-0.040", "0.0"},
                          Case{-0.25f, UnitSystem::SIAbsolute, "-0.250", "-0.3"},
                          Case{1.2349f, UnitSystem::USGravitational, "1.235", "1.24"},
                          Case{0.125f, UnitSystem::USGravitational, "0.125", "0.13"},
                          Case{3.004f, UnitSystem::USGravitational, "3.004", "3.00"}}) {
        EXPECT_EQ(map::tableSettlement(c.total), c.schedule);
        EXPECT_EQ(map::planSettlement(c.total, unitsOf(c.system)), c.label) << c.schedule;
    }
}

// --- the page printed

// The pages of a PDF as a browser writes it: the page tree from the
// catalogue's /Pages down, each page's /MediaBox (its own or inherited) in
// points, in reading order.
struct PdfPage {
    double width = 0.0, height = 0.0;
};

std::string pdfObject(const std::string& pdf, int number) {
    const std::string head = std::to_string(number) + " 0 obj";
    for (std::size_t at = pdf.find(head); at != std::string::npos; at = pdf.find(head, at + 1))
        if (at == 0 || pdf[at - 1] == '\n' || pdf[at - 1] == '\r' || pdf[at - 1] == ' ')
            return pdf.substr(at, pdf.find("endobj", at) - at);
    return {};
}

// The number before " 0 R" after `key` in an object, 0 when there is none.
int pdfReference(const std::string& object, const std::string& key) {
    const std::size_t at = object.find(key);
    return at == std::string::npos ? 0 : std::atoi(object.c_str() + at + key.size());
}

void collectPdfPages(const std::string& pdf, int number, PdfPage inherited,
                     std::vector<PdfPage>& pages, int depth = 0) {
    const std::string object = pdfObject(pdf, number);
    ASSERT_FALSE(object.empty()) << "object " << number;
    ASSERT_LT(depth, 32);
    if (const std::size_t box = object.find("/MediaBox"); box != std::string::npos) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_EQ(std::sscanf(object.c_str() + object.find('[', box) + 1, "%lf %lf %lf %lf", &x0,
                              &y0, &x1, &y1),
                  4);
        inherited = {x1 - x0, y1 - y0};
    }
    const std::size_t kids = object.find("/Kids");
    if (kids == std::string::npos) {
        pages.push_back(inherited);
        return;
    }
    std::istringstream refs(
        object.substr(object.find('[', kids) + 1, object.find(']', kids) - object.find('[', kids)));
    for (int kid = 0, generation = 0; refs >> kid >> generation;) {
        std::string r;
        refs >> r;
        collectPdfPages(pdf, kid, inherited, pages, depth + 1);
    }
}

std::vector<PdfPage> pdfPages(const std::string& pdf) {
    std::vector<PdfPage> pages;
    const std::size_t catalog = pdf.find("/Type /Catalog");
    if (catalog == std::string::npos) {
        ADD_FAILURE() << "no catalogue in the PDF";
        return pages;
    }
    const std::size_t start = pdf.rfind(" obj", catalog);
    const int root =
        pdfReference(pdf.substr(start, pdf.find("endobj", catalog) - start), "/Pages ");
    collectPdfPages(pdf, root, {}, pages);
    return pages;
}

// Printed, the page gives the sheet first, on one landscape page of the
// sheet's size at the scale it states (A3, 420 x 297 mm, is 1190.55 x 841.89
// points), then each settlement point's profile and table on an A4 page of
// its own (595.28 x 841.89), its heading with it: one page per point, no
// table split; the load schedule on an A4 page after the sheet.
TEST(MapPrintTest, PagePrintsTheSheetOnItsOwnSizeAndEachProfileOnA4) {
    const std::string chromium = settle::testing::findChromium();
    if (chromium.empty()) GTEST_SKIP() << settle::testing::kNoChromium;
    struct Case {
        fs::path deck;
        std::size_t points;
        const char* sheet;
        double width, height;  // of the sheet, mm
    };
    const fs::path tank = fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat";
    for (const Case& c :
         {Case{tank, 6, "A3", 420.0, 297.0},
          Case{fs::path(SETTLE_DECKS_DIR) / "full-capacity" / "deck.dat", 25, "A3", 420.0, 297.0},
          Case{tank, 6, "A4", 297.0, 210.0}, Case{tank, 6, "A1", 841.0, 594.0}}) {
        SCOPED_TRACE(c.deck.string() + " on " + c.sheet);
        ProgramRun r;
        r.write("deck.dat", readFile(c.deck));
        ASSERT_EQ(
            runMapProgram(r, std::string("deck.dat -o site.html --grid 41 --sheet ") + c.sheet), 0)
            << r.read("map-console.txt");
        EXPECT_EQ(r.read("map-console.txt").find("warning"), std::string::npos)
            << r.read("map-console.txt");
        const std::string page = r.read("site.html");
        ASSERT_EQ(count(page, "<section class=\"point\""), c.points);
        EXPECT_EQ(count(page, "<thead>"), c.points + 1);  // and the load schedule
        const std::string command = settle::testing::chromiumCommand(chromium, r.path("profile")) +
                                    " --no-pdf-header-footer --print-to-pdf='" +
                                    r.path("site.pdf").string() + "' 'file://" +
                                    r.path("site.html").string() + "' > '" +
                                    r.path("chromium.log").string() + "' 2>&1";
        ASSERT_EQ(settle::testing::exitStatus(std::system(command.c_str())), 0)
            << r.read("chromium.log");
        const std::vector<PdfPage> pages = pdfPages(r.read("site.pdf"));
        // The sheet, the load schedule, one page per point.
        ASSERT_EQ(pages.size(), 2 + c.points);
        EXPECT_NEAR(pages[0].width, c.width / 25.4 * 72.0, 1.0);
        EXPECT_NEAR(pages[0].height, c.height / 25.4 * 72.0, 1.0);
        for (std::size_t p = 1; p < pages.size(); ++p) {
            EXPECT_NEAR(pages[p].width, 210.0 / 25.4 * 72.0, 1.0) << "page " << p + 1;
            EXPECT_NEAR(pages[p].height, 297.0 / 25.4 * 72.0, 1.0) << "page " << p + 1;
        }
    }
}

// --- the page of profiles against the report

// A report's field between columns, without its blanks.
std::string column(const std::string& line, std::size_t from, std::size_t width) {
    if (line.size() <= from) return {};
    const auto w = words(line.substr(from, width));
    return w.empty() ? std::string() : w[0];
}

bool isNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// What Tables 2, 6 and 7 print, as printed.
struct ReportValues {
    struct Layer {
        std::string centreDepth, thickness, overburden;
    };
    std::vector<Layer> layers;                          // Table 2
    std::vector<std::vector<std::string>> increase;     // Table 6 [point][layer]
    std::vector<std::vector<std::string>> compression;  // Table 7 [point][layer]
    std::vector<std::string> total;                     // Table 7 [point]
};

ReportValues readReport(const std::string& report) {
    ReportValues v;
    std::istringstream in(report);
    int table = 0;
    // Points of the current block: the heading names them, a page of the same
    // block repeats it.
    std::vector<std::string> block;
    std::size_t blockStart = 0;
    std::map<std::size_t, std::size_t> rowsSeen;
    auto cell = [](std::vector<std::vector<std::string>>& t, std::size_t p,
                   std::size_t l) -> std::string& {
        if (t.size() <= p) t.resize(p + 1);
        if (t[p].size() <= l) t[p].resize(l + 1);
        return t[p][l];
    };
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (!line.empty() && line.front() == '\f') line.erase(0, 1);
        if (line.find("TABLE ") != std::string::npos) {
            const int now = line.find("TABLE 2 -") != std::string::npos   ? 2
                            : line.find("TABLE 6 =") != std::string::npos ? 6
                            : line.find("TABLE 7 -") != std::string::npos ? 7
                                                                          : 0;
            if (now != table) {
                block.clear();
                blockStart = 0;
                rowsSeen.clear();
            }
            table = now;
            continue;
        }
        // A layer number too large for its field prints as "**".
        if (table == 2 && line.size() >= 60 && !column(line, 7, 2).empty() &&
            isNumber(column(line, 9, 10)) && isNumber(column(line, 50, 10))) {
            v.layers.push_back({column(line, 9, 10), column(line, 19, 10), column(line, 50, 10)});
            continue;
        }
        // Table 7's total lines: one per block, the blocks in order (without
        // layers they stand alone, with no table heading).
        if (line.size() >= 20 &&
            (line.substr(10, 10) == "TOTAL(In.)" || line.substr(10, 10) == "TOTAL(mm) ")) {
            for (std::size_t at = 20; at + 8 <= line.size(); at += 8)
                v.total.push_back(column(line, at, 8));
            continue;
        }
        if (table != 6 && table != 7) continue;
        if (line.find("POINT NO.") != std::string::npos) {
            std::vector<std::string> numbers = words(line.substr(line.find("POINT NO.") + 9));
            if (numbers != block) {
                blockStart += block.size();
                block = numbers;
            }
            continue;
        }
        const bool row6 = table == 6 && line.size() >= 28 && isNumber(column(line, 8, 7)) &&
                          isNumber(column(line, 20, 8));
        const bool row7 = table == 7 && line.size() >= 28 && !column(line, 13, 2).empty() &&
                          isNumber(column(line, 20, 8));
        if (!row6 && !row7) continue;
        const std::size_t layer = rowsSeen[blockStart]++;
        for (std::size_t k = 0; k < block.size(); ++k)
            cell(table == 6 ? v.increase : v.compression, blockStart + k, layer) =
                column(line, 20 + 8 * k, 8);
    }
    return v;
}

std::vector<fs::path> decksWithExpectedReports() {
    std::vector<fs::path> decks;
    for (const auto& e : fs::directory_iterator(SETTLE_DECKS_DIR))
        if (fs::exists(e.path() / "expected" / "report.txt")) decks.push_back(e.path());
    std::sort(decks.begin(), decks.end());
    return decks;
}

class MapProfilePageTest : public ::testing::TestWithParam<fs::path> {};

// Every settlement point's profile on the page gives, layer by layer, the
// centre depth, thickness and overburden pressure of Table 2, the average
// increase of Table 6 and the compression of Table 7, and the total of
// Table 7, character for character as the expected report prints them.
TEST_P(MapProfilePageTest, ProfilesHoldTheValuesOfTables2_6And7) {
    ProgramRun r;
    r.write("deck.dat", readFile(GetParam() / "deck.dat"));
    const int status = runMapProgram(r, "deck.dat -o site.html --grid 11");
    const std::string report = readFile(GetParam() / "expected" / "report.txt");
    if (readFile(GetParam() / "expected" / "results.dat").empty()) {
        // A deck whose areas fail their checks: a failure, no page.
        EXPECT_EQ(status, 1);
        EXPECT_NE(r.read("map-console.txt").find("failed their checks"), std::string::npos);
        EXPECT_FALSE(r.exists("site.html"));
        return;
    }
    ASSERT_EQ(status, 0) << r.read("map-console.txt");
    const std::string page = r.read("site.html");
    const ReportValues expected = readReport(report);
    ASSERT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(count(page, "<svg "), 1 + expected.total.size());  // the map and each profile
    EXPECT_EQ(count(page, "<script"), 0u);
    // The page refers to nothing outside it: its only links hold the run's CSV
    // tables themselves, byte for byte the library's (and the program's
    // --csv).
    EXPECT_EQ(count(page, "href="), 3u);
    const std::string deck = readFile(GetParam() / "deck.dat");
    std::istringstream in(deck);
    std::ostringstream echo, log, layers, points, areas;
    const std::unique_ptr<settle::Run> run = readDeck(in, "deck.dat", echo);
    compute(*run, log);
    writeCsv(*run, layers, points, areas);
    for (const auto& [table, text] :
         {std::pair{"layers", layers.str()}, std::pair{"points", points.str()},
          std::pair{"areas", areas.str()}}) {
        const std::string start =
            std::string("download=\"deck-") + table + ".csv\" href=\"data:text/csv;charset=utf-8,";
        const std::size_t at = page.find(start);
        ASSERT_NE(at, std::string::npos) << table;
        const std::size_t begin = at + start.size();
        EXPECT_EQ(percentDecoded(page.substr(begin, page.find('"', begin) - begin)), text) << table;
    }

    std::vector<std::string> sections;
    for (std::size_t at = page.find("<section class=\"point\""); at != std::string::npos;) {
        const std::size_t next = page.find("<section class=\"point\"", at + 1);
        sections.push_back(page.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    ASSERT_EQ(sections.size(), expected.total.size());
    for (std::size_t p = 0; p < sections.size(); ++p) {
        const std::string& s = sections[p];
        EXPECT_EQ(classTexts(s, "total-settlement"), std::vector<std::string>{expected.total[p]});
        const auto centre = classTexts(s, "centre-depth");
        const auto thickness = classTexts(s, "thickness");
        const auto overburden = classTexts(s, "overburden");
        const auto increase = classTexts(s, "increase");
        const auto finalPressure = classTexts(s, "final-pressure");
        const auto compression = classTexts(s, "compression");
        ASSERT_EQ(centre.size(), expected.layers.size()) << "point " << p + 1;
        for (std::size_t l = 0; l < expected.layers.size(); ++l) {
            EXPECT_EQ(centre[l], expected.layers[l].centreDepth) << p + 1 << "/" << l + 1;
            EXPECT_EQ(thickness[l], expected.layers[l].thickness) << p + 1 << "/" << l + 1;
            EXPECT_EQ(overburden[l], expected.layers[l].overburden) << p + 1 << "/" << l + 1;
            EXPECT_EQ(increase[l], expected.increase.at(p).at(l)) << p + 1 << "/" << l + 1;
            EXPECT_EQ(compression[l], expected.compression.at(p).at(l)) << p + 1 << "/" << l + 1;
            // The final pressure: overburden plus increase, each printed to
            // three decimals.
            EXPECT_NEAR(std::stod(finalPressure[l]),
                        std::stod(overburden[l]) + std::stod(increase[l]), 0.0011)
                << p + 1 << "/" << l + 1;
        }
        // Hovering a layer of the profile shows its values.
        EXPECT_EQ(count(s, "<g class=\"profile-layer\""), expected.layers.size());
        EXPECT_EQ(count(s, "<title>Layer "), expected.layers.size());
    }
}

// A deck title in UTF-8 or in Latin-1 reaches the drawing as its letters,
// in UTF-8; only control bytes become '?'.
TEST(MapSheetTextTest, TitlesKeepTheirLettersInUtf8) {
    struct Case {
        std::string deck, sheet;
    };
    for (const Case& c : {
             Case{"PONT DE L'\xC3\x89"
                  "CLUSE",
                  "PONT DE L&apos;\xC3\x89"
                  "CLUSE"},  // UTF-8
             Case{"PONT DE L'\xC9"
                  "CLUSE",
                  "PONT DE L&apos;\xC3\x89"
                  "CLUSE"},  // Latin-1
             Case{"STRA\xC3\x9F"
                  "E \xE2\x82\xAC 5",
                  "STRA\xC3\x9F"
                  "E \xE2\x82\xAC 5"},
             Case{"A\x85"
                  "B\x7F\x01"
                  "C",
                  "A?B??C"},            // C1, DEL and C0 controls
             Case{"\xC3", "\xC3\x83"},  // a lead byte cut short: Latin-1
             Case{"<&>\"", "&lt;&amp;&gt;&quot;"},
         })
        EXPECT_EQ(map::xmlText(c.deck), c.sheet) << c.deck;
}

// The labels of a profile's axes print every tick exactly: on the
// full-capacity deck point 13's pressures reach about 9 KSF, ticked every 2.5
// (0.0, 2.5, 5.0, 7.5, 10.0), which a label of no decimals would print as
// 0, 2, 5, 8, 10.
TEST(MapProfileAxesTest, TickLabelsHoldTheStepsDecimals) {
    const auto problem = testing::readMapProblem(
        readFile(fs::path(SETTLE_DECKS_DIR) / "full-capacity" / "deck.dat"));
    const std::unique_ptr<settle::Run> run = map::computeDeckRun(*problem);
    const std::string svg = map::renderProfileSvg(*problem, run->profile, run->settlement, 12);
    for (const char* label : {">0.0</text>", ">2.5</text>", ">5.0</text>", ">7.5</text>"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
}

INSTANTIATE_TEST_SUITE_P(Decks, MapProfilePageTest, ::testing::ValuesIn(decksWithExpectedReports()),
                         [](const auto& info) {
                             std::string n = info.param.filename().string();
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
}  // namespace settle
