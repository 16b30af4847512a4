// The deck rules on problems built in code: each broken rule is found, named
// and located at its record's deck line, and the first broken in the reader's
// order is the one reported.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "TestNames.h"
#include "model/DeckValues.h"
#include "model/Rules.h"
#include "model/Units.h"

namespace settle {
namespace {

// Two layers on one two-point curve, one point, a rectangle at the ground and
// a spread area: every rule kept. Each record has a deck line of its own.
std::unique_ptr<Problem> keptProblem() {
    auto p = std::make_unique<Problem>();
    ControlParameters& c = p->control;
    c.unitSystem = kUSCode;
    c.layerCount = 2;
    c.compressibilityCount = 1;
    c.pointCount = 1;
    c.areaCount = 1;
    c.spreadAreaCount = 1;
    c.spreadMethod = 1;
    // Layer bottoms at 10 and 20 put the top of layer 2 at 10, so a bottom of 9.5 breaks the depth
    // rule. The 5 and 6 are the deck lines the cases expect for these two layers.
    p->layers[0] = {1, 10.0f, 120.0f, 1, 1.0f, 5, 120.0f};
    p->layers[1] = {2, 20.0f, 110.0f, 1, 1.0f, 6, 110.0f};
    Compressibility& comp = p->compressibilities[0];
    comp.number = 1;
    comp.pointCount = 2;
    comp.strain[0] = 0.0f;
    comp.pressure[0] = 1.0f;
    comp.strain[1] = 0.05f;
    comp.pressure[1] = 10.0f;
    comp.deckLine = 7;
    comp.pointDeckLine[0] = 9;
    comp.pointDeckLine[1] = 10;
    p->points[0] = {1, 0.0f, 0.0f, 1, 11};
    LoadedArea& a = p->areas[0];
    a.id.assign("T1");
    a.shape = Rectangle;
    a.xLength = 10.0f;
    a.yLength = 10.0f;
    a.loading = 2.0f;
    a.deckLine = 13;
    // Spread areas share the array with the loaded areas and follow them: with areaCount 1 the
    // first one is at index 1. Messages still number it from 1 among the spread areas.
    LoadedArea& s = p->areas[1];
    s.shape = Spread;
    s.spreadMethod = 1;
    s.xLength = 20.0f;
    s.yLength = 20.0f;
    s.loading = 100.0f;
    s.lowerDepth = 20.0f;
    s.deckLine = 16;
    return p;
}

struct RuleCase {
    const char* name;
    std::function<void(Problem&)> mistake;
    const char* record;
    int line;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RuleCase. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

// Each case starts from a fresh kept problem, so the broken rule found can only come from that
// case's own mistake.
TEST_P(RuleTest, BrokenRuleIsNamedAndLocatedAtItsRecord) {
    const RuleCase& c = GetParam();
    auto problem = keptProblem();
    c.mistake(*problem);
    const RuleCheck broken = checkProblemRules(*problem);
    // Fatal on purpose: the lines below dereference the optional, which must not happen when it is
    // empty.
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(broken->kind, FailureKind::DeckLimit);
    EXPECT_EQ(broken->record, c.record);
    EXPECT_EQ(broken->line, c.line);
    EXPECT_EQ(broken->message, c.message);
}

// Messages are compared whole, so a change of wording in the rules must be made here too. The
// limits are tried one past their end: 26 layers against 25, 49 curve points against 48, and 1
// loaded plus 50 spread areas, 51 in all, against 50. The last argument makes test names from the
// titles, which have spaces and signs that GoogleTest does not accept.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, RuleTest,
    ::testing::Values(
        RuleCase{"too many layers", [](Problem& p) { p.control.layerCount = 26; }, "counts", 0,
                 "26 soil layers exceed the limit of 25"},
        RuleCase{"too many loaded areas", [](Problem& p) { p.control.areaCount = 51; }, "counts", 0,
                 "51 loaded areas exceed the limit of 50"},
        RuleCase{"layer refers to no compressibility",
                 [](Problem& p) { p.layers[1].compressibilityNumber = 2; }, "soil layer 2", 6,
                 "soil layer 2 refers to compressibility 2, outside 1 to 1"},
        RuleCase{"curve beyond its capacity",
                 [](Problem& p) { p.compressibilities[0].pointCount = 49; },
                 "compressibility 1 head", 8,
                 "compressibility 1 has 49 curve points, more than the limit of 48"},
        RuleCase{"curve strain of 100 %",
                 [](Problem& p) { p.compressibilities[0].strain[1] = 1.0f; },
                 "compressibility 1 curve point 2", 10,
                 "compressibility 1 curve point 2 has strain 100 %, 100 % or more: no layer can "
                 "compress by its whole thickness"},
        RuleCase{"point above the first layer", [](Problem& p) { p.points[0].firstLayer = 0; },
                 "settlement point 1", 11,
                 "settlement point 1 begins at layer 0, below the first layer 1"},
        RuleCase{"layer bottom above its top", [](Problem& p) { p.layers[1].bottomDepth = 9.5f; },
                 "soil layer 2", 6, "soil layer 2 ends at depth 9.5, above its top at depth 10"},
        RuleCase{"negative unit weight as read",
                 [](Problem& p) { p.layers[0].unitWeightAsRead = -120.0f; }, "soil layer 1", 5,
                 "soil layer 1 has a negative unit weight -120"},
        RuleCase{"negative unit weight held, built in code",
                 [](Problem& p) {
                     // With nothing negative as read, the rule still has to look at the weight
                     // held, and the message then quotes -1.5. In the case before, the held weight
                     // stays 120 and the value as read, -120, is quoted.
                     p.layers[0].unitWeightAsRead = 0.0f;
                     p.layers[0].unitWeight = -1.5f;
                 },
                 "soil layer 1", 5, "soil layer 1 has a negative unit weight -1.5"},
        RuleCase{"negative thickness factor",
                 [](Problem& p) { p.layers[1].thicknessFactor = -0.5f; }, "soil layer 2", 6,
                 "soil layer 2 has a negative thickness factor -0.5"},
        RuleCase{
            "curve pressure falling", [](Problem& p) { p.compressibilities[0].pressure[1] = 0.5f; },
            "compressibility 1 curve point 2", 10,
            "compressibility 1 curve point 2 has pressure 0.5, below the pressure 1 of point 1"},
        RuleCase{"negative side of a rectangle", [](Problem& p) { p.areas[0].yLength = -2.0f; },
                 "loaded area 1 data", 13, "loaded area 1 (T1  ) has a negative side YLEN -2"},
        RuleCase{"negative diameter of a circle",
                 [](Problem& p) {
                     // The same XLEN field is a side for a rectangle and a diameter for a circle,
                     // so the message depends on the shape as well as on the sign.
                     p.areas[0].shape = Circle;
                     p.areas[0].xLength = -3.0f;
                 },
                 "loaded area 1 data", 13, "loaded area 1 (T1  ) has a negative diameter XLEN -3"},
        RuleCase{"too many areas in all", [](Problem& p) { p.control.spreadAreaCount = 50; },
                 "spread-area count", 0,
                 "1 loaded areas and 50 spread areas exceed the limit of 50 areas in all"},
        RuleCase{"spread method outside 1 to 3", [](Problem& p) { p.control.spreadMethod = 4; },
                 "spread method", 0, "spread method 4 is outside 1 to 3"},
        RuleCase{"negative side of a spread area", [](Problem& p) { p.areas[1].xLength = -1.0f; },
                 "spread area 1", 16, "spread area 1 has a negative side XLEN -1"}),
    [](const auto& info) { return settle::testing::identifier(info.param.name); });

TEST(RulesTest, KeptProblemBreaksNoRuleAndPassesItsAreaChecks) {
    auto problem = keptProblem();
    EXPECT_FALSE(checkProblemRules(*problem).has_value());
    EXPECT_FALSE(hasAreaErrors(*problem));
    // The boundaries follow from the layers.
    EXPECT_EQ(problem->boundaryDepths[2], 20.0f);
}

// All five mistakes are present at once. Each repair below puts back the value from keptProblem
// and uncovers the next mistake in the order, so the repairs cannot be rearranged without changing
// the expected records.
TEST(RulesTest, FirstBrokenInTheReadersOrderIsReported) {
    auto problem = keptProblem();
    problem->areas[0].yLength = -1.0f;               // checked only after the areas
    problem->points[0].firstLayer = 0;               // a point record
    problem->compressibilities[0].strain[1] = 1.5f;  // a curve point, before the points
    problem->layers[1].compressibilityNumber = 3;    // a layer record, before the curves
    problem->layers[0].thicknessFactor = -1.0f;      // the first layer record
    EXPECT_EQ(checkProblemRules(*problem)->record, "soil layer 1");
    problem->layers[0].thicknessFactor = 1.0f;
    EXPECT_EQ(checkProblemRules(*problem)->record, "soil layer 2");
    problem->layers[1].compressibilityNumber = 1;
    EXPECT_EQ(checkProblemRules(*problem)->record, "compressibility 1 curve point 2");
    problem->compressibilities[0].strain[1] = 0.05f;
    EXPECT_EQ(checkProblemRules(*problem)->record, "settlement point 1");
    problem->points[0].firstLayer = 1;
    // The side length is the only mistake left and is reported last, after the layers, the curve
    // and the point.
    EXPECT_EQ(checkProblemRules(*problem)->record, "loaded area 1 data");
}

TEST(RulesTest, AreasFailingTheirChecksStopTheLaterRulesAndAreListed) {
    auto problem = keptProblem();
    // The layers have boundaries at 10 and 20, and 5 falls inside layer 1.
    problem->areas[0].elevation = 5.0f;  // not at a layer boundary
    problem->control.spreadMethod = 9;   // a later rule, not reached
    problem->areas[0].xLength = -1.0f;   // nor this one
    // An empty result does not mean that every rule is kept: areas that fail their checks are
    // recorded in the problem's lists instead, so a caller has to look at those as well.
    EXPECT_FALSE(checkProblemRules(*problem).has_value());
    ASSERT_EQ(problem->boundaryErrorAreas.count, 1);
    // Positions count from 1, so areas[0] is listed as 1.
    EXPECT_EQ(problem->boundaryErrorAreas.positions[0], 1);
    EXPECT_TRUE(problem->shapeErrorAreas.empty());
    // Checked again, the lists are made afresh, not appended to.
    problem->areas[0].elevation = 0.0f;
    // No known shape. The spread method and side length set above are still wrong, so the empty
    // result below shows again that the later rules are not reached.
    problem->areas[0].shape = 7;
    EXPECT_FALSE(checkProblemRules(*problem).has_value());
    EXPECT_TRUE(problem->boundaryErrorAreas.empty());
    ASSERT_EQ(problem->shapeErrorAreas.count, 1);
}

TEST(RulesTest, RefusalCarriesTheRecordAndLineIntoTheDiagnostic) {
    auto problem = keptProblem();
    problem->layers[1].thicknessFactor = -0.5f;
    try {
        refuseIfBroken(checkProblemRules(*problem), 5, "deck.dat");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.where().line, 6);
        EXPECT_EQ(f.where().record, "soil layer 2");
        EXPECT_EQ(f.fileName(), "deck.dat");
        EXPECT_EQ(f.message(), "soil layer 2 has a negative thickness factor -0.5");
    }
    // With no broken rule there is nothing to refuse, so callers can pass the result of the check
    // straight on.
    EXPECT_NO_THROW(refuseIfBroken(std::nullopt, 5, "deck.dat"));
}

TEST(DeckValuesTest, PercentAndDensityAreHeldScaledAndWrittenBack) {
    // The factor is the single-precision 0.01 (0.0099999998): 2.5 % is
    // 0.0249999994 before rounding, held as the float just below 0.025.
    EXPECT_EQ(percentToFraction(2.5f), std::nextafter(0.025f, 0.0f));
    // 100 times the single-precision factor is about 0.999999978, nearer to 1 than to the float
    // below it (0.99999994), so it rounds to exactly 1. A curve strain given as 100 % therefore
    // meets the limit of its rule.
    EXPECT_EQ(percentToFraction(100.0f), 1.0f);
    // An S.I. unit weight of 18.5 KN/M**3 is a mass density of 1886.482 KG/M**3;
    // U.S. unit weights are held as given.
    EXPECT_NEAR(unitWeightAsHeld(18.5f, kSICode), 1886.482, 1e-3);
    EXPECT_EQ(unitWeightAsHeld(120.0f, kUSCode), 120.0f);
    // A code that is neither of the two systems leaves the weight as given, just as the U.S. code
    // does.
    EXPECT_EQ(unitWeightAsHeld(120.0f, 12345), 120.0f);
    // The way back gives a deck value held as the same number.
    for (float deck : {0.1f, 2.5f, 7.77f, 33.3f, 1.0e-3f, 123.456f}) {
        // The held values are compared, not the deck numbers: the number written back may differ
        // from the original in its last digits, as long as reading it again gives the very same
        // float. Hence the exact comparison.
        const float held = percentToFraction(deck);
        EXPECT_EQ(percentToFraction(fractionToPercent(held)), held) << deck;
        const float density = unitWeightAsHeld(deck, kSICode);
        EXPECT_EQ(unitWeightAsHeld(unitWeightForDeck(density, kSICode), kSICode), density) << deck;
    }
}

}  // namespace
}  // namespace settle
