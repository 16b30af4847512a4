#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "model/Units.h"
#include "report/RunWarnings.h"

namespace settle {
namespace {

// A computed problem built by hand: the warnings read only the records.
struct Computed {
    // make_unique value-initialises the records, so fields a test does not set are zero or hold
    // their default.
    std::unique_ptr<Problem> problem = std::make_unique<Problem>();
    std::unique_ptr<LayerProfile> profile = std::make_unique<LayerProfile>();
    std::unique_ptr<SettlementResults> results = std::make_unique<SettlementResults>();

    Computed(int layers, int points) {
        problem->control.unitSystem = kUSCode;
        problem->control.layerCount = layers;
        problem->control.pointCount = points;
        for (int l = 0; l < layers; ++l) {
            problem->layers[l].number = l + 1;
            problem->layers[l].compressibilityNumber = 1;
        }
        for (int p = 0; p < points; ++p) {
            problem->points[p].number = p + 1;
            problem->points[p].firstLayer = 1;
        }
    }

    // A new stream for each call, so the text holds the warnings of one pass.
    std::string warnings() const {
        std::ostringstream text;
        RecordWriter console(text, 0, "console");
        writeRunWarnings(console, *problem, *profile, *results);
        return text.str();
    }
};

// Ends both the warning above a curve and the one below it.
constexpr const char* kHeld =
    ": the strain there is taken as at that curve point, so the settlement may be under- or "
    "overestimated\r\n";

TEST(RunWarningsTest, PressuresBeyondCurveNameExtremeLayersAndPoints) {
    Computed c(2, 3);
    Compressibility& curve = c.problem->compressibilities[0];
    c.problem->control.compressibilityCount = 1;
    curve.pointCount = 2;
    curve.pressure = {1.0f, 2.0f};
    c.profile->layers[0].overburdenPressure = 1.5f;  // inside the curve
    c.profile->layers[1].overburdenPressure = 2.5f;  // above its last point
    // Point 2 sums layer 2 only: its increase of 10 in layer 1 is never reached.
    c.problem->points[1].firstLayer = 2;
    c.results->averageStressIncrease[0][0] = 0.75f;   // 2.25, above
    c.results->averageStressIncrease[0][1] = -0.75f;  // 1.75, inside
    c.results->averageStressIncrease[1][0] = 10.0f;
    c.results->averageStressIncrease[1][1] = -1.0f;   // 1.5, inside
    c.results->averageStressIncrease[2][0] = -0.75f;  // 0.75, below
    c.results->averageStressIncrease[2][1] = 1.0f;    // 3.5, the highest
    // The lists collect the places apart from each other: point 1 exceeds the curve in layer 1 and
    // point 3 in layer 2. Overburden of 2.5 in layer 2 does not bring in point 2, whose sum there
    // is 1.5.
    std::string expected =
        "warning: compressibility 1: pressures up to 3.5 KSF, above its last curve point at 2 "
        "KSF, in layers 1, 2 under settlement points 1, 3";
    expected += kHeld;
    expected +=
        "warning: compressibility 1: pressures down to 0.75 KSF, below its first curve "
        "point at 1 KSF, in layer 1 under settlement point 3";
    expected += kHeld;
    EXPECT_EQ(c.warnings(), expected);
}

TEST(RunWarningsTest, SingleSlopesAndPressuresOnTheCurveEndsGiveNoWarning) {
    Computed c(2, 1);
    c.problem->control.compressibilityCount = 2;
    c.problem->compressibilities[0].pointCount = 2;
    c.problem->compressibilities[0].pressure = {1.0f, 2.0f};
    c.problem->compressibilities[1].pointCount = 0;  // a single slope
    c.problem->layers[1].compressibilityNumber = 2;
    c.profile->layers[0].overburdenPressure = 1.0f;
    // Overburden sits on the first curve point at 1 and the sum, 1 + 1 = 2, on the last, so both
    // ends count as inside.
    c.results->averageStressIncrease[0][0] = 1.0f;
    // A single slope has no end points, so even 50 is not beyond it.
    c.profile->layers[1].overburdenPressure = 50.0f;
    EXPECT_EQ(c.warnings(), "");
}

// Tables 6 and 7 print seven points to a block: a value of the second block
// is found in its own field.
TEST(RunWarningsTest, ResultTableValuesBeyondTheirFieldsInEveryBlock) {
    Computed c(1, 9);
    // The depth is printed again in each of the two blocks but is reported once for the layer.
    c.profile->layers[0].centreDepth = 123456.0f;        // F7.2 holds 9999.99
    c.results->averageStressIncrease[8][0] = 10000.0f;   // F8.3 holds 9999.999
    c.results->averageStressIncrease[3][0] = 9999.999f;  // fits
    // The sign takes a character: -1000.000 needs nine, while -999.999 just fills the eight.
    c.results->layerSettlement[1][0] = -1000.0f;         // F8.3 holds -999.999
    c.results->layerSettlement[2][0] = -999.999f;        // fits
    c.results->totalSettlement[7] = 12345.5f;
    EXPECT_EQ(c.warnings(),
              "warning: Table 6, layer 1: DEPTH 123456, STRESS 10000 at settlement point 9 print "
              "as asterisks\r\n"
              "warning: Table 7, layer 1: SETTLEMENT -1000 at settlement point 2 prints as "
              "asterisks\r\n"
              "warning: Table 7, the total line: TOTAL 12345.5 at settlement point 8 prints as "
              "asterisks\r\n");
}

// The rows of a second layer page and of a second point block are checked as
// they print: layer 20 stands on the second page of both blocks.
TEST(RunWarningsTest, ResultTableRowsOnEveryPageOfEveryBlock) {
    Computed c(20, 9);
    c.problem->layers[19].number = 100;            // I2 holds 99
    c.results->layerSettlement[8][19] = -1000.0f;  // F8.3 holds -999.999
    c.results->layerSettlement[0][19] = 10000.0f;  // and 9999.999
    c.results->averageStressIncrease[7][18] = 12345.5f;
    EXPECT_EQ(c.warnings(),
              "warning: Table 2, layer 20: NO. 100 prints as asterisks\r\n"
              "warning: Table 6, layer 19: STRESS 12345.5 at settlement point 8 prints as "
              "asterisks\r\n"
              "warning: Table 7, layer 20: LAYER 100, SETTLEMENT 10000 at settlement point 1, "
              "SETTLEMENT -1000 at settlement point 9 print as asterisks\r\n");
}

// Several fields of one record in one line, in the order of the record.
// Without layers Table 7 prints only its total lines, yet the point number's
// warning names Table 7's heading, as it always has.
TEST(RunWarningsTest, SeveralValuesOfOneRecord) {
    Computed c(0, 1);
    SettlementPoint& point = c.problem->points[0];
    point.number = 100;      // I2
    point.x = 123456.5f;     // F8.2 holds 99999.99
    point.y = -9999.99f;     // fits
    point.firstLayer = 100;  // I2
    EXPECT_EQ(
        c.warnings(),
        "warning: settlement point 1 begins at layer 100, and there are no soil layers: its "
        "settlement is 0\r\n"
        "warning: coordinates up to 123456.5 (settlement point 1) are too large for single "
        "precision to keep distances to 0.001: move the origin of the coordinates near the "
        "site\r\n"
        "warning: Table 4, settlement point 1: POINT NO. 100, X 123456.5, LAYER NO. 100 print "
        "as asterisks\r\n"
        "warning: Table 7, settlement point 1: POINT NO. 100 prints as asterisks\r\n");
}

TEST(RunWarningsTest, ProblemTableValuesBeyondTheirFields) {
    Computed c(1, 0);
    c.problem->control.unitSystem = 12345;            // I4
    c.problem->layers[0].thicknessFactor = 10000.0f;  // F7.2
    c.problem->control.compressibilityCount = 1;
    // The warning still says "compressibility 1", because it names the entry by position and gives
    // the number as the value that does not fit.
    c.problem->compressibilities[0].number = 1000;  // I3
    // The slope is printed as a percentage with its sign reversed, so -1 becomes 100.000, seven
    // characters for a field of six.
    c.problem->compressibilities[0].slope = -1.0f;  // 100 % in F6.3
    EXPECT_EQ(c.warnings(),
              "warning: Table 1, the unit system: COMPUTATION UNITS 12345 prints as asterisks\r\n"
              "warning: Table 2, layer 1: THICK. FACTOR 10000 prints as asterisks\r\n"
              "warning: Table 3, compressibility 1: SOIL COMPRESSIBILITY NO. 1000 prints as "
              "asterisks\r\n"
              "warning: Table 3, compressibility 1: SLOPE (%) 100 prints as asterisks\r\n");
}

TEST(RunWarningsTest, SiUnitWeightAndCurvePointBeyondTheirFields) {
    Computed c(1, 0);
    c.problem->control.unitSystem = kSICode;
    c.problem->layers[0].unitWeight = 1.0e7f;  // F10.2 holds 9999999.99
    c.problem->control.compressibilityCount = 1;
    Compressibility& curve = c.problem->compressibilities[0];
    curve.number = 1;
    curve.pointCount = 2;
    curve.strain[0] = 0.01f;
    curve.pressure[0] = 0.0f;  // from the surface: no pressure beyond the curve
    curve.strain[1] = 0.02f;
    curve.pressure[1] = 1.0e6f;  // F10.3 holds 999999.999
    EXPECT_EQ(
        c.warnings(),
        "warning: Table 2, layer 1: MASS DENSITY 1e+07 prints as asterisks\r\n"
        "warning: Table 3, compressibility 1, curve point 2: P 1e+06 prints as asterisks\r\n");
}

TEST(RunWarningsTest, CoarseCoordinatesOfPointsAndSpreadAreasInOneLine) {
    Computed c(0, 2);
    // From 8192 on, neighbouring single-precision values are 1/1024 apart, about 0.00098; just
    // below it they are half as far apart. Point 2 at -8191.5 is therefore not named.
    c.problem->points[0].y = 8192.0f;
    c.problem->points[1].x = -8191.5f;
    c.problem->control.spreadAreaCount = 1;
    c.problem->areas[0].shape = Spread;
    // The size is taken without the sign, so this area supplies the 9000.5 in the message.
    c.problem->areas[0].x = -9000.5f;
    for (int p = 0; p < 2; ++p) c.problem->points[p].firstLayer = 0;  // no layer warning
    EXPECT_EQ(c.warnings(),
              "warning: coordinates up to 9000.5 (settlement point 1, area 1) are too large for "
              "single precision to keep distances to 0.001: move the origin of the coordinates "
              "near the site\r\n");
}

TEST(RunWarningsTest, PointsBeginningBelowTheLastLayer) {
    Computed c(3, 3);
    // Beginning at the last layer is still within the profile and gives no warning.
    c.problem->points[0].firstLayer = 3;
    c.problem->points[1].firstLayer = 4;
    // The line is mentioned when it is known; point 3 has none set, so its message leaves the
    // bracket out.
    c.problem->points[1].deckLine = 17;
    c.problem->points[2].firstLayer = 9;
    EXPECT_EQ(c.warnings(),
              "warning: settlement point 2 (line 17) begins at layer 4, below the last layer 3: "
              "its settlement is 0\r\n"
              "warning: settlement point 3 begins at layer 9, below the last layer 3: its "
              "settlement is 0\r\n");
}

}  // namespace
}  // namespace settle
