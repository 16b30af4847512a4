// The map as a DXF drawing: a Release 12 ASCII file of group codes and
// values in CR LF lines, its sections in order and closed, every entity on a
// layer of the table; contour lines at their levels' elevations, as many as
// the sheet draws; the loaded areas, settlement points, the distortion over
// the span and the sections where the deck and the run place them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MapRunner.h"
#include "map/DxfExport.h"
#include "map/GridFindings.h"
#include "map/SettlementGrid.h"
#include "map/SheetText.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::allDecks;
using settle::testing::deckName;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runMapProgram;

struct Group {
    int code = 0;
    std::string value;
};

// The file's groups; every line must end CR LF and every code be a number.
std::vector<Group> dxfGroups(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a last line without CR LF";
        if (end == std::string::npos) break;
        const std::string line = text.substr(at, end - at);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF: " << line;
        lines.push_back(line);
        at = end + 2;
    }
    EXPECT_EQ(lines.size() % 2, 0u) << "a code without its value";
    std::vector<Group> groups;
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
        std::size_t used = 0;
        int code = -1;
        try {
            code = std::stoi(lines[k], &used);
        } catch (const std::exception&) {
        }
        EXPECT_TRUE(used == lines[k].size() && code >= 0 && code <= 1071)
            << "line " << k + 1 << " is no group code: '" << lines[k] << "'";
        groups.push_back({code, lines[k + 1]});
    }
    return groups;
}

// An entity with its groups; a polyline holds its vertices' groups in turn.
struct Entity {
    std::string type;
    std::vector<Group> groups;
    std::vector<std::vector<Group>> vertices;

    // The first value of a code, or of a vertex's code.
    std::string text(int code) const {
        for (const Group& g : groups)
            if (g.code == code) return g.value;
        return {};
    }
    double real(int code) const { return std::stod(text(code)); }
    static double real(const std::vector<Group>& groups, int code) {
        for (const Group& g : groups)
            if (g.code == code) return std::stod(g.value);
        ADD_FAILURE() << "no group " << code;
        return 0.0;
    }
};

// A file split into its sections, checked for their order and ends.
struct DxfFile {
    std::vector<std::string> comments;                 // the 999 groups of the header
    std::map<std::string, std::vector<Group>> header;  // variable -> its groups
    std::set<std::string> layers, lineTypes, styles;
    std::vector<Entity> entities;

    std::vector<const Entity*> on(std::string_view layer, std::string_view type) const {
        std::vector<const Entity*> out;
        for (const Entity& e : entities)
            if (e.text(8) == layer && e.type == type) out.push_back(&e);
        return out;
    }
};

DxfFile readDxf(const std::string& text) {
    const std::vector<Group> g = dxfGroups(text);
    DxfFile file;
    std::vector<std::string> sections;
    std::size_t k = 0;
    auto zero = [&](std::string_view value) {
        return k < g.size() && g[k].code == 0 && g[k].value == value;
    };
    while (k < g.size() && !zero("EOF")) {
        EXPECT_TRUE(zero("SECTION")) << "group " << k << ": " << g[k].code << " " << g[k].value;
        if (!zero("SECTION")) return file;
        ++k;
        EXPECT_EQ(g[k].code, 2);
        const std::string name = g[k++].value;
        sections.push_back(name);
        std::string variable, table;
        Entity* entity = nullptr;
        for (; k < g.size() && !zero("ENDSEC"); ++k) {
            const Group& x = g[k];
            if (name == "HEADER") {
                if (x.code == 999) file.comments.push_back(x.value);
                if (x.code == 9) variable = x.value;
                if (x.code != 9 && x.code != 999) file.header[variable].push_back(x);
            } else if (name == "TABLES") {
                if (x.code == 0 && x.value == "TABLE") table = g[k + 1].value;
                if (x.code == 2 && g[k - 1].code == 0 && g[k - 1].value == table) {
                    if (table == "LAYER") file.layers.insert(x.value);
                    if (table == "LTYPE") file.lineTypes.insert(x.value);
                    if (table == "STYLE") file.styles.insert(x.value);
                }
            } else if (name == "ENTITIES") {
                if (x.code == 0 && x.value == "VERTEX") {
                    EXPECT_TRUE(entity && entity->type == "POLYLINE") << "a vertex alone";
                    if (entity) entity->vertices.emplace_back();
                } else if (x.code == 0 && x.value == "SEQEND") {
                    EXPECT_TRUE(entity && entity->type == "POLYLINE") << "SEQEND alone";
                    entity = nullptr;
                } else if (x.code == 0) {
                    EXPECT_TRUE(!entity || entity->type != "POLYLINE") << "no SEQEND";
                    file.entities.push_back({x.value, {}, {}});
                    entity = &file.entities.back();
                } else if (entity && !entity->vertices.empty()) {
                    entity->vertices.back().push_back(x);
                } else if (entity) {
                    entity->groups.push_back(x);
                }
            }
        }
        EXPECT_TRUE(zero("ENDSEC")) << name << " is not closed";
        ++k;
    }
    EXPECT_TRUE(zero("EOF")) << "no EOF";
    EXPECT_EQ(k + 1, g.size()) << "groups after EOF";
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "TABLES", "ENTITIES"}));
    return file;
}

std::string tankDeck() {
    return readFile(fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat");
}

// Every deck the map draws gives a well-formed Release 12 file: ASCII, its
// sections in order and closed, AC1009, the units stated, each entity on a
// layer of the table and in a line type and text style of the tables, each
// polyline's vertices at its elevation.
TEST(MapDxfTest, EveryDeckGivesAWellFormedRelease12File) {
    ProgramRun r;
    int drawn = 0;
    for (const fs::path& deck : allDecks()) {
        SCOPED_TRACE(deckName(deck));
        r.write("deck.dat", readFile(deck));
        if (runMapProgram(r, "deck.dat --grid 31 -o map.dxf", "SOURCE_DATE_EPOCH=0") != 0) {
            EXPECT_FALSE(r.exists("map.dxf"));
            continue;
        }
        ++drawn;
        EXPECT_EQ(r.read("map-console.txt"), "settlement-map: map written to map.dxf\r\n");
        const std::string text = r.read("map.dxf");
        for (char c : text)
            ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
        const DxfFile f = readDxf(text);
        ASSERT_EQ(f.header.count("$ACADVER"), 1u);
        EXPECT_EQ(f.header.at("$ACADVER").front().value, "AC1009");
        const std::unique_ptr<Problem> p = testing::readMapProblem(readFile(deck));
        const bool si = p->control.unitSystem == kSICode;
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(),
                            si ? "X AND Y: THE DECK'S PLAN COORDINATES IN M"
                               : "X AND Y: THE DECK'S PLAN COORDINATES IN FT"),
                  f.comments.end());
        const std::string z =
            si ? "Z: TOTAL SETTLEMENT IN MILLIMETRES (MM) OF THE CONTOUR LINES AND SETTLEMENT "
                 "POINTS"
               : "Z: TOTAL SETTLEMENT IN INCHES (IN.) OF THE CONTOUR LINES AND SETTLEMENT POINTS";
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), z), f.comments.end());
        EXPECT_EQ(f.lineTypes, (std::set<std::string>{"CONTINUOUS", "DASHED"}));
        EXPECT_EQ(f.styles, std::set<std::string>{"STANDARD"});
        for (const Entity& e : f.entities) {
            EXPECT_EQ(f.layers.count(e.text(8)), 1u) << e.type << " on " << e.text(8);
            if (e.type != "POLYLINE") continue;
            EXPECT_EQ(e.text(66), "1");
            EXPECT_GE(e.vertices.size(), 2u);
            for (const auto& v : e.vertices) EXPECT_EQ(Entity::real(v, 30), e.real(30));
        }
        // The extent holds every vertex and point.
        const auto& lo = f.header.at("$EXTMIN");
        const auto& hi = f.header.at("$EXTMAX");
        for (const Entity* e : f.on(map::kDxfPointLayer, "POINT")) {
            EXPECT_GE(e->real(10), std::stod(lo[0].value));
            EXPECT_LE(e->real(10), std::stod(hi[0].value));
            EXPECT_GE(e->real(30), std::stod(lo[2].value));
            EXPECT_LE(e->real(30), std::stod(hi[2].value));
        }
    }
    EXPECT_GE(drawn, 8);
}

// The contour lines are the sheet's: at --interval 100 every line lies at
// an elevation of a multiple of 100 MM, each level with as many lines and
// vertices as the SVG drawing's path of that level (a line that runs round
// closed, without its first vertex again); the tank's closed contours ring
// its centre, the origin, which is not the grid's.
TEST(MapDxfTest, ContoursAreTheSheetsAtTheirLevels) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 41 --interval 100 -o map.dxf"), 0);
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 41 --interval 100 -o map.svg"), 0);
    const DxfFile f = readDxf(r.read("map.dxf"));
    const std::string svg = r.read("map.svg");
    std::map<std::string, std::pair<int, int>> dxfLines, svgLines;  // lines, vertices
    int closedRings = 0;
    for (const Entity* e : f.on(map::kDxfContourLayer, "POLYLINE")) {
        const double level = e->real(30);
        EXPECT_EQ(std::fmod(level, 100.0), 0.0) << level;
        const std::string key = map::formatNumber(level, 0);
        ++dxfLines[key].first;
        const bool closed = e->text(70) == "1";
        dxfLines[key].second += static_cast<int>(e->vertices.size()) + (closed ? 1 : 0);
        if (!closed) continue;
        ++closedRings;
        double sx = 0.0, sy = 0.0;
        for (const auto& v : e->vertices) {
            sx += Entity::real(v, 10);
            sy += Entity::real(v, 20);
        }
        const double n = static_cast<double>(e->vertices.size());
        EXPECT_NEAR(sx / n, 0.0, 0.5) << key;
        EXPECT_NEAR(sy / n, 0.0, 0.5) << key;
    }
    EXPECT_GE(closedRings, 3);
    const std::string key = "<path data-level=\"";
    for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1)) {
        const std::size_t begin = at + key.size();
        const std::string level = svg.substr(begin, svg.find('"', begin) - begin);
        const std::size_t d = svg.find("d=\"", begin) + 3;
        const std::string path = svg.substr(d, svg.find('"', d) - d);
        svgLines[level].first += static_cast<int>(std::count(path.begin(), path.end(), 'M'));
        // Each vertex is one pair of numbers.
        std::string numbers = path;
        std::replace_if(
            numbers.begin(), numbers.end(), [](char c) { return c == 'M' || c == 'L'; }, ' ');
        svgLines[level].second += static_cast<int>(testing::words(numbers).size()) / 2;
    }
    EXPECT_FALSE(dxfLines.empty());
    EXPECT_EQ(dxfLines, svgLines);
}

// Each area where the deck puts it: the tank a circle of half its XLEN
// about its centre; the mat turned by its slope 0.5 (cos = 2/sqrt 5, sin =
// 1/sqrt 5), its first corner the centre plus (-40, -20) turned; the spread
// area on its own dashed layer at its plan size; each with its ID or number.
TEST(MapDxfTest, AreasAreTheDecksOutlines) {
    struct Case {
        std::string deck;
        std::string_view layer;
        std::string label;
        bool circle;
        double x, y, radius;  // the circle's centre and radius, or the first corner
        double side1, side2;  // a polygon's sides from its first corner
    };
    const double r5 = std::sqrt(5.0);
    for (const Case& c : {
             Case{"tank-on-soft-clay", map::kDxfAreaLayer, "T101", true, 0.0, 0.0, 15.0, 0, 0},
             Case{"mat-on-layered-clay", map::kDxfAreaLayer, "MAT1", false, 60.0 - 60.0 / r5,
                  30.0 - 80.0 / r5, 0.0, 80.0, 40.0},
             Case{"fill-by-spread-areas", map::kDxfSpreadLayer, "SPREAD 1", false, 0.0, -12.0, 0.0,
                  60.0, 24.0},
         }) {
        SCOPED_TRACE(c.deck);
        ProgramRun r;
        r.write("deck.dat", readFile(fs::path(SETTLE_EXAMPLES_DIR) / (c.deck + ".dat")));
        ASSERT_EQ(runMapProgram(r, "deck.dat --grid 11 -o map.dxf"), 0);
        const DxfFile f = readDxf(r.read("map.dxf"));
        const Entity* outline = nullptr;
        if (c.circle) {
            const auto circles = f.on(c.layer, "CIRCLE");
            ASSERT_EQ(circles.size(), 1u);
            outline = circles.front();
            EXPECT_EQ(outline->real(10), c.x);
            EXPECT_EQ(outline->real(20), c.y);
            EXPECT_EQ(outline->real(40), c.radius);
        } else {
            for (const Entity* e : f.on(c.layer, "POLYLINE"))
                if (std::abs(Entity::real(e->vertices[0], 10) - c.x) < 1e-4) outline = e;
            ASSERT_NE(outline, nullptr);
            EXPECT_EQ(outline->text(70), "1");
            ASSERT_EQ(outline->vertices.size(), 4u);
            EXPECT_NEAR(Entity::real(outline->vertices[0], 20), c.y, 1e-5);
            auto side = [&](int a, int b) {
                return std::hypot(
                    Entity::real(outline->vertices[a], 10) - Entity::real(outline->vertices[b], 10),
                    Entity::real(outline->vertices[a], 20) -
                        Entity::real(outline->vertices[b], 20));
            };
            EXPECT_NEAR(side(0, 1), c.side1, 1e-5);
            EXPECT_NEAR(side(1, 2), c.side2, 1e-5);
            EXPECT_NEAR(side(2, 3), c.side1, 1e-5);
        }
        bool labelled = false;
        for (const Entity* t : f.on(c.layer, "TEXT")) labelled = labelled || t->text(1) == c.label;
        EXPECT_TRUE(labelled) << c.label;
    }
}

// Each settlement point a POINT at its place, its elevation its total as
// the schedule prints it, with its number and the plan's value; the
// distortion over --span 2.5 a line exactly 2.5 M long with its 1/N; the
// largest settlement and the largest distortion between points where the
// sheet of the same run marks and names them.
TEST(MapDxfTest, PointsCarryTheirTotalsAndTheSpanItsLength) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 21 --span 2.5 -o MAP.DXF"), 0);
    const DxfFile f = readDxf(r.read("MAP.DXF"));
    const std::unique_ptr<Problem> p = testing::readMapProblem(tankDeck());
    const std::unique_ptr<settle::Run> run = map::computeDeckRun(*p);
    const Units u = unitsOfCode(p->control.unitSystem);
    const auto points = f.on(map::kDxfPointLayer, "POINT");
    ASSERT_EQ(points.size(), static_cast<std::size_t>(p->control.pointCount));
    std::set<std::string> labels;
    for (const Entity* t : f.on(map::kDxfPointLayer, "TEXT")) labels.insert(t->text(1));
    for (int k = 0; k < p->control.pointCount; ++k) {
        const float total = run->settlement.totalSettlement[k];
        EXPECT_EQ(points[k]->real(10), p->points[k].x);
        EXPECT_EQ(points[k]->real(20), p->points[k].y);
        EXPECT_EQ(points[k]->text(30), map::tableSettlement(total));
        EXPECT_EQ(labels.count(std::to_string(p->points[k].number) + ": " +
                               map::planSettlement(total, u)),
                  1u);
    }
    const auto span = f.on(map::kDxfSpanLayer, "LINE");
    ASSERT_EQ(span.size(), 1u);
    EXPECT_NEAR(
        std::hypot(span[0]->real(11) - span[0]->real(10), span[0]->real(21) - span[0]->real(20)),
        2.5, 1e-5);
    const auto ratio = f.on(map::kDxfSpanLayer, "TEXT");
    ASSERT_EQ(ratio.size(), 1u);
    EXPECT_EQ(ratio[0]->text(1).substr(0, 2), "1/");

    // The largest settlement: a cross centred where the sheet of the same
    // run marks it, with the value the plan prints.
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 21 --span 2.5 -o MAP.svg"), 0);
    const std::string svg = r.read("MAP.svg");
    const std::size_t mark = svg.find("class=\"largest-settlement\"");
    ASSERT_NE(mark, std::string::npos);
    auto attribute = [&](std::size_t from, const std::string& name) {
        const std::size_t at = svg.find(name + "=\"", from) + name.size() + 2;
        return std::stod(svg.substr(at, svg.find('"', at) - at));
    };
    const auto cross = f.on(map::kDxfPeakLayer, "LINE");
    ASSERT_EQ(cross.size(), 2u);
    for (const Entity* l : cross) {
        EXPECT_NEAR((l->real(10) + l->real(11)) / 2.0, attribute(mark, "data-x"), 1e-5);
        EXPECT_NEAR((l->real(20) + l->real(21)) / 2.0, attribute(mark, "data-y"), 1e-5);
    }
    const auto peak = f.on(map::kDxfPeakLayer, "TEXT");
    ASSERT_EQ(peak.size(), 1u);
    EXPECT_EQ(peak[0]->text(1),
              map::planSettlement(static_cast<float>(attribute(mark, "data-value")), u));
    // The largest distortion between points: a line between the two points
    // the findings name first, labelled with the 1/N the sheet gives it.
    const std::vector<map::PointPairDistortion> pairs =
        map::largestPointPairDistortions(*p, run->settlement, u.settlementPerLength, 1);
    ASSERT_EQ(pairs.size(), 1u);
    const auto pair = f.on(map::kDxfPointPairLayer, "LINE");
    ASSERT_EQ(pair.size(), 1u);
    EXPECT_EQ(pair[0]->real(10), p->points[pairs[0].first].x);
    EXPECT_EQ(pair[0]->real(20), p->points[pairs[0].first].y);
    EXPECT_EQ(pair[0]->real(11), p->points[pairs[0].second].x);
    EXPECT_EQ(pair[0]->real(21), p->points[pairs[0].second].y);
    const auto pairRatio = f.on(map::kDxfPointPairLayer, "TEXT");
    ASSERT_EQ(pairRatio.size(), 1u);
    // The findings' line: "1/31  points 3 and 5, 7.50 M apart".
    const std::string named = "points " + std::to_string(p->points[pairs[0].first].number) +
                              " and " + std::to_string(p->points[pairs[0].second].number) + ",";
    const std::size_t line = svg.find(named);
    ASSERT_NE(line, std::string::npos) << named;
    const std::size_t lineStart = svg.rfind('>', line) + 1;
    EXPECT_EQ(svg.substr(lineStart, pairRatio[0]->text(1).size()), pairRatio[0]->text(1));
}

// A section is a line between its ends with its name beyond each, one
// letter height out along the line, primed at the second end; a name's
// "%%", which would start an AutoCAD control code, is written as two "%%%",
// each a percent sign.
TEST(MapDxfTest, SectionsAreLinesNamedAtTheirEnds) {
    const std::unique_ptr<Problem> p = testing::readMapProblem(tankDeck());
    const map::SettlementGrid grid =
        map::computeSettlementGrid(*p, {-30.0, 30.0, -30.0, 30.0}, 5, 1);
    const std::unique_ptr<settle::Run> run = map::computeDeckRun(*p);
    map::DrawingInfo info;
    info.span = 5.0;
    const std::vector<map::SectionLine> sections{{-20.0, 5.0, 20.0, 5.0, "A%"},
                                                 {3.0, -10.0, 3.0, 10.0, "B%%"}};
    const DxfFile f =
        readDxf(map::renderMapDxf(*p, grid, run->settlement, info, map::SpanPair{}, sections));
    EXPECT_TRUE(f.on(map::kDxfSpanLayer, "LINE").empty());  // no distortion given
    const auto lines = f.on(map::kDxfSectionLayer, "LINE");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->real(10), -20.0);
    EXPECT_EQ(lines[0]->real(20), 5.0);
    EXPECT_EQ(lines[0]->real(11), 20.0);
    EXPECT_EQ(lines[1]->real(21), 10.0);
    const auto names = f.on(map::kDxfSectionLayer, "TEXT");
    ASSERT_EQ(names.size(), 4u);
    const double h = names[0]->real(40);
    EXPECT_GT(h, 0.0);
    EXPECT_EQ(names[0]->text(1), "A%");  // itself, alone
    EXPECT_EQ(names[1]->text(1), "A%'");
    EXPECT_NEAR(names[0]->real(11), -20.0 - h, 1e-6);
    EXPECT_NEAR(names[1]->real(11), 20.0 + h, 1e-6);
    EXPECT_NEAR(names[1]->real(21), 5.0, 1e-6);
    EXPECT_EQ(names[3]->text(1), "B%%%%%%'");
    EXPECT_NEAR(names[3]->real(21), 10.0 + h, 1e-6);
}

// Deck texts in the file's code page, Windows 1252: its letters one byte
// each, whether the deck is UTF-8 or Latin-1; other characters as \U+XXXX,
// control bytes and characters beyond four digits as '?'.
TEST(MapDxfTest, DeckTextsAreWrittenInTheCodePage) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c :
         {Case{"T-101 TANK", "T-101 TANK"}, Case{"\xC3\x89TANG", "\xC9TANG"},  // UTF-8 E acute
          Case{"\xC9TANG", "\xC9TANG"},                                        // Latin-1 E acute
          Case{"\xE2\x82\xAC 5", "\x80 5"},        // the euro sign, 0x80
          Case{"\xD0\x96", "\\U+0416"},            // Cyrillic ZHE
          Case{"A\xF0\x9F\x98\x80", "A?"},         // beyond U+FFFF
          Case{"A\tB\x7F\x85\xC2\x85", "A?B???"},  // C0, DEL, C1
          Case{"A\\B", "A\\B"}, Case{"C:\\U+0041", "C:\\U+005CU+0041"}}) {
        EXPECT_EQ(map::dxfText(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace settle
