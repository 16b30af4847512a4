// The page's depth profiles against values worked by hand: each layer's
// thickness factor and vertical strain (compression over the thickness that
// compresses) under a load wide enough to act as an infinite one, where the
// strain of an F-P slope is mv times the stress increase whatever the
// factor; and the
// scales every profile shares, so that two points compare by eye.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MapRunner.h"

namespace settle {
namespace {

using settle::testing::classTexts;
using settle::testing::ProgramRun;
using settle::testing::runMapProgram;

// Two layers with one F-P slope under a square 4000 wide, whose influence
// is 0.25 per corner at these depths: below its centre (point 1) the
// increase is the loading q, below the middle of a side (point 2, two
// rectangles' corners) half of it. Layer 1 is H1 thick with factor 1, layer
// 2 is H2 thick with factor 0.5. `unitSystem` 2 is S.I.
std::string wideLoadDeck(int unitSystem, double h1, double h2, double slope, double q) {
    const std::string bottom1 = std::to_string(h1), bottom2 = std::to_string(h1 + h2);
    const std::string weight = unitSystem == 2 ? "18.0" : "120.0";
    return "TWO LAYERS UNDER A WIDE UNIFORM LOAD\n"
           "ONE F-P SLOPE\n" +
           std::to_string(unitSystem) +
           "\n"
           "2 1 2 1\n"
           "1 " +
           bottom1 + " " + weight +
           " 1 1.0\n"
           "2 " +
           bottom2 + " " + weight +
           " 1 0.5\n"
           "1 1\n"
           "LINEAR STRAIN WITH PRESSURE\n" +
           std::to_string(slope) +
           "\n"
           "1 0.0 0.0 1\n"
           "2 2000.0 0.0 1\n"
           "W1\n"
           "1 0.0 0.0 4000.0 4000.0 0.0 " +
           std::to_string(q) +
           " 0.0\n"
           "0\n"
           "1\n";
}

// The page's sections, one per settlement point.
std::vector<std::string> pointSections(const std::string& page) {
    std::vector<std::string> sections;
    for (std::size_t at = page.find("<section class=\"point\""); at != std::string::npos;) {
        const std::size_t next = page.find("<section class=\"point\"", at + 1);
        sections.push_back(page.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    return sections;
}

// The numbers of an attribute of every element of a class, in order.
std::vector<double> classAttribute(const std::string& text, const std::string& name,
                                   const std::string& attribute) {
    std::vector<double> out;
    const std::string key = "class=\"" + name + "\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t a = text.find(attribute + "=\"", at);
        out.push_back(std::stod(text.substr(a + attribute.size() + 2)));
    }
    return out;
}

// Strain = mv * increase: with |A| = 100 mv and q, the strain of both layers
// (factors 1 and 0.5) is A q / 100 below the centre, half that below a side's
// middle. The factor is Table 2's (F7.2), shown in the drawing and the
// table; the strain is the page's compression over the page's thickness
// times the factor, in percent.
TEST(MapProfileTest, EachLayersFactorAndStrainAsWorkedByHand) {
    struct Case {
        const char* units;
        int unitSystem;
        double h1, h2, slope, q;
        double perLength;  // settlement unit per length unit
    };
    // S.I.: mv 0.0002 per KPA, q 50 KPA: 1 % (20 MM over 2 M, and over 4 M
    // times 0.5). U.S.: mv 0.005 per KSF, q 2 KSF: 1 % (0.6 IN. over 5 FT,
    // and over 10 FT times 0.5).
    for (const Case& c : {Case{"S.I.", 2, 2.0, 4.0, -0.02, 50.0, 1000.0},
                          Case{"U.S.", 1, 5.0, 10.0, -0.5, 2.0, 12.0}}) {
        SCOPED_TRACE(c.units);
        ProgramRun r;
        r.write("deck.dat", wideLoadDeck(c.unitSystem, c.h1, c.h2, c.slope, c.q));
        ASSERT_EQ(runMapProgram(r, "deck.dat -o site.html --grid 11"), 0)
            << r.read("map-console.txt");
        const std::vector<std::string> sections = pointSections(r.read("site.html"));
        ASSERT_EQ(sections.size(), 2u);
        const double mv = std::abs(c.slope) / 100.0;
        for (std::size_t p = 0; p < 2; ++p) {
            const double increase = p == 0 ? c.q : c.q / 2.0;
            const double expected = 100.0 * mv * increase;
            const double factors[] = {1.0, 0.5};
            // Drawn beside the layers, then in the table.
            EXPECT_EQ(classTexts(sections[p], "thickness-factor"),
                      (std::vector<std::string>{"1.00", "0.50", "1.00", "0.50"}));
            const std::vector<std::string> strain = classTexts(sections[p], "strain");
            const std::vector<std::string> compression = classTexts(sections[p], "compression");
            const std::vector<std::string> thickness = classTexts(sections[p], "thickness");
            ASSERT_EQ(strain.size(), 2u);
            ASSERT_EQ(compression.size(), 2u);
            ASSERT_EQ(thickness.size(), 2u);
            for (std::size_t l = 0; l < 2; ++l) {
                EXPECT_NEAR(std::stod(strain[l]), expected, 0.0011) << p + 1 << "/" << l + 1;
                EXPECT_NEAR(std::stod(strain[l]),
                            100.0 * std::stod(compression[l]) /
                                (std::stod(thickness[l]) * factors[l] * c.perLength),
                            0.0006)
                    << p + 1 << "/" << l + 1;
            }
        }
    }
}

// Both points' profiles are drawn to the largest values over the points,
// stated on the page: pressures to 122 KPA (72 overburden at layer 2's
// centre plus 50) ticked every 50, to 150; compressions to 20 MM ticked
// every 10; strains to 1 % ticked every 0.5. Point 2's bars, of half point
// 1's compressions and strains, are half as long, and its pressure axis
// reaches 150 as point 1's does though its own pressures end at 97.
TEST(MapProfileTest, EveryProfileIsDrawnToTheSameScales) {
    ProgramRun r;
    r.write("deck.dat", wideLoadDeck(2, 2.0, 4.0, -0.02, 50.0));
    ASSERT_EQ(runMapProgram(r, "deck.dat -o site.html --grid 11"), 0) << r.read("map-console.txt");
    const std::vector<std::string> sections = pointSections(r.read("site.html"));
    ASSERT_EQ(sections.size(), 2u);
    std::vector<std::vector<double>> compressionBars, strainBars;
    for (const std::string& s : sections) {
        EXPECT_EQ(classTexts(s, "meta scales"),
                  std::vector<std::string>{
                      "Every profile is drawn to the same scales, the largest over the points: "
                      "pressure 0 to 150 KPA, compression 0 to 20 MM, strain (compression over "
                      "the thickness that compresses) 0 to 1.0 %."});
        for (const char* tick :
             {">150</text>", ">10</text>", ">20</text>", ">0.5</text>", ">1.0</text>"})
            EXPECT_NE(s.find(tick), std::string::npos) << tick;
        compressionBars.push_back(classAttribute(s, "compression-bar", "width"));
        strainBars.push_back(classAttribute(s, "strain-bar", "width"));
    }
    for (std::size_t l = 0; l < 2; ++l) {
        ASSERT_EQ(compressionBars[0].size(), 2u);
        ASSERT_EQ(strainBars[0].size(), 2u);
        EXPECT_GT(compressionBars[1][l], 0.0);
        EXPECT_NEAR(compressionBars[1][l], compressionBars[0][l] / 2.0, 0.011) << l + 1;
        EXPECT_NEAR(strainBars[1][l], strainBars[0][l] / 2.0, 0.011) << l + 1;
    }
    // Layer 2, twice as thick at half the factor, compresses as much as layer
    // 1 at the same strain.
    EXPECT_NEAR(compressionBars[0][1], compressionBars[0][0], 0.011);
    EXPECT_NEAR(strainBars[0][1], strainBars[0][0], 0.011);
}

}  // namespace
}  // namespace settle
