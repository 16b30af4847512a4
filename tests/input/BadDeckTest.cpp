// A catalogue of bad and awkward decks, run through the program as a user
// would: each ends with one clear diagnostic and a nonzero status, leaving
// every output file empty, or gives the same outputs as the clean deck.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ProgramRunner.h"

namespace settle {
namespace {

using settle::testing::ProgramRun;

// The base deck, one record per line, with the name each record has in
// diagnostics.
const std::vector<std::pair<std::string, std::string>> kBaseDeck = {
    {"BAD DECK CATALOGUE BASE", "title"},
    {"SECOND TITLE LINE", "title"},
    {"1", "unit system"},
    {"2 2 2 1", "counts"},
    {"1 10.0 120.0 1 1.0", "soil layer 1"},
    {"2 20.0 110.0 2 1.0", "soil layer 2"},
    {"1 0", "compressibility 1"},
    {"SAND", "compressibility 1 source"},
    {"0.5", "compressibility 1 slope"},
    {"2 2", "compressibility 2"},
    {"CLAY", "compressibility 2 source"},
    {"1.0 1.0", "compressibility 2 curve point 1"},
    {"3.0 10.0", "compressibility 2 curve point 2"},
    {"1 0.0 0.0 1", "settlement point 1"},
    {"2 5.0 0.0 2", "settlement point 2"},
    {"A1", "loaded area 1 ID"},
    {"1 0.0 0.0 4.0 4.0 0.0 2.0 0.0", "loaded area 1 data"},
    {"1", "spread-area count"},
    {"1", "spread method"},
    {"0 0.0 0.0 4.0 4.0 0.0 0.0 2.0 50.0", "spread area 1"},
};

std::string baseDeck(std::size_t lines = kBaseDeck.size(), const char* end = "\n") {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += kBaseDeck[i].first + end;
    return text;
}

// The base deck with line `line` (1-based) replaced.
std::string withLine(int line, const std::string& replacement) {
    std::string text;
    for (std::size_t i = 0; i < kBaseDeck.size(); ++i)
        text += (static_cast<int>(i) + 1 == line ? replacement : kBaseDeck[i].first) + "\n";
    return text;
}

std::string lastLine(const std::string& console) {
    std::string body = console.substr(0, console.size() >= 2 ? console.size() - 2 : 0);
    std::size_t start = body.rfind("\r\n");
    return start == std::string::npos ? body : body.substr(start + 2);
}

struct Outcome {
    int status;
    std::string console, report, results, log;
};

Outcome runDeck(const std::string& deck) {
    ProgramRun r;
    r.writeNames();
    r.write("deck.dat", deck);
    Outcome o;
    o.status = r.run();
    o.console = r.console();
    o.report = r.read("report.txt");
    o.results = r.read("results.dat");
    o.log = r.read("log.txt");
    return o;
}

void expectFatal(const Outcome& o, const std::string& diagnostic) {
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(lastLine(o.console), diagnostic);
    EXPECT_EQ(o.report, "");
    EXPECT_EQ(o.results, "");
    EXPECT_EQ(o.log, "");
}

TEST(BadDeckTest, EveryRecordCutShortInTurn) {
    for (std::size_t kept = 0; kept < kBaseDeck.size(); ++kept) {
        SCOPED_TRACE("lines kept: " + std::to_string(kept));
        std::string where = "line " + std::to_string(kept + 1) + ", " + kBaseDeck[kept].second;
        expectFatal(runDeck(baseDeck(kept)),
                    "severe (24): end-of-file during read, unit 5, file deck.dat (" + where + ")");
    }
}

struct BadField {
    const char* name;
    int line;
    const char* replacement;
    const char* diagnostic;
};

class BadFieldTest : public ::testing::TestWithParam<BadField> {};

TEST_P(BadFieldTest, EndsWithDiagnostic) {
    const BadField& b = GetParam();
    expectFatal(runDeck(withLine(b.line, b.replacement)), b.diagnostic);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, BadFieldTest,
    ::testing::Values(
        BadField{"lettersInInteger", 4, "2 2 two 1",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 4, counts)"},
        BadField{"lettersInReal", 5, "1 10.0 12O.0 1 1.0",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 5, soil "
                 "layer 1)"},
        BadField{"lettersInCurvePoint", 12, "1.0 l.0",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 12, "
                 "compressibility 2 curve point 1)"},
        BadField{"pointInInteger", 14, "1.0 0.0 0.0 1",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 14, "
                 "settlement point 1)"},
        BadField{"overflowingReal", 17, "1 0.0 0.0 4.0 4.0 0.0 1e39 0.0",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 17, loaded "
                 "area 1 data)"},
        BadField{"negativeOverflowingReal", 20, "0 -1e39 0.0 4.0 4.0 0.0 0.0 2.0 50.0",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 20, spread "
                 "area 1)"},
        BadField{"malformedRepeat", 3, "0*1",
                 "severe (59): list-directed I/O syntax error, unit 5, file deck.dat (line 3, "
                 "unit system)"},
        BadField{"layersAboveCapacity", 4, "26 2 2 1",
                 "severe (601): 26 soil layers exceed the limit of 25, unit 5, file deck.dat "
                 "(line 4, counts)"},
        BadField{"compressibilitiesAboveCapacity", 4, "2 21 2 1",
                 "severe (601): 21 soil compressibilities exceed the limit of 20, unit 5, file "
                 "deck.dat (line 4, counts)"},
        BadField{"pointsAboveCapacity", 4, "2 2 26 1",
                 "severe (601): 26 settlement points exceed the limit of 25, unit 5, file "
                 "deck.dat (line 4, counts)"},
        BadField{"areasAboveCapacity", 4, "2 2 2 51",
                 "severe (601): 51 loaded areas exceed the limit of 50, unit 5, file deck.dat "
                 "(line 4, counts)"},
        BadField{"spreadAreasAboveCapacity", 18, "50",
                 "severe (601): 1 loaded areas and 50 spread areas exceed the limit of 50 areas "
                 "in all, unit 5, file deck.dat (line 18, spread-area count)"},
        BadField{"compressibilityReferenceZero", 5, "1 10.0 120.0 0 1.0",
                 "severe (601): soil layer 1 refers to compressibility 0, outside 1 to 2, unit "
                 "5, file deck.dat (line 5, soil layer 1)"},
        BadField{"compressibilityReferenceAboveCount", 6, "2 20.0 110.0 3 1.0",
                 "severe (601): soil layer 2 refers to compressibility 3, outside 1 to 2, unit "
                 "5, file deck.dat (line 6, soil layer 2)"},
        BadField{"firstLayerZero", 15, "2 5.0 0.0 0",
                 "severe (601): settlement point 2 begins at layer 0, below the first layer 1, "
                 "unit 5, file deck.dat (line 15, settlement point 2)"},
        // Under the centre of the unloading 4 x 4 area, layer 1 (0 to 10 ft,
        // P0 = 0.6 KSF): depth 0 gets -5.0; depth 5 gets -5 x 0.24094 (m = n =
        // 0.4) plus the spread area's 50 x 0.0204 (1/49); depth 10 gets
        // -5 x 0.07161 (m = n = 0.2) plus 50 x 0.00694 (1/144). The average
        // -0.958308 leaves a final pressure of -0.358308 KSF.
        BadField{"finalPressureBelowZeroForLogSlope", 17, "1 0.0 0.0 4.0 4.0 0.0 -5.0 0.0",
                 "severe (602): settlement point 1, layer 1: final pressure -0.358308 is not "
                 "positive for the F-log P slope"},
        BadField{"circleOfNegativeDiameter", 17, "2 0.0 0.0 -4.0 4.0 0.0 5.0 0.0",
                 "severe (602): area 1 (A1  ): a circle of negative diameter at settlement "
                 "point 1"},
        BadField{"curveOfFortyNinePoints", 10, "2 49",
                 "severe (601): compressibility 2 has 49 curve points, more than the limit of "
                 "48, unit 5, file deck.dat (line 11, compressibility 2 head)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Decks that differ from the base deck only in their layout of the records
// give exactly the base deck's outputs.
struct Variant {
    const char* name;
    std::string deck;
};

class DeckVariantTest : public ::testing::TestWithParam<Variant> {};

TEST_P(DeckVariantTest, GivesSameOutputsAsCleanDeck) {
    const Outcome clean = runDeck(baseDeck());
    ASSERT_EQ(clean.status, 0) << clean.console;
    const Outcome v = runDeck(GetParam().deck);
    EXPECT_EQ(v.status, 0) << v.console;
    EXPECT_EQ(v.console, clean.console);
    EXPECT_EQ(v.report, clean.report);
    EXPECT_EQ(v.results, clean.results);
    EXPECT_EQ(v.log, clean.log);
}

std::string tabsAndBlankLines() {
    std::string text;
    for (std::size_t i = 0; i < kBaseDeck.size(); ++i) {
        std::string line = kBaseDeck[i].first;
        const bool text_record = kBaseDeck[i].second.find("source") != std::string::npos ||
                                 kBaseDeck[i].second.find("ID") != std::string::npos ||
                                 kBaseDeck[i].second == "title";
        if (!text_record) {
            for (char& c : line)
                if (c == ' ') c = '\t';
            // Blank lines before a numeric record are skipped by the free-format read.
            text += "\n   \n";
        }
        text += line + "\n";
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, DeckVariantTest,
    ::testing::Values(Variant{"crlfLineEnds", baseDeck(kBaseDeck.size(), "\r\n")},
                      Variant{"noFinalLineEnd", baseDeck().substr(0, baseDeck().size() - 1)},
                      Variant{"tabsAndBlankLines", tabsAndBlankLines()},
                      Variant{"longLines",
                              withLine(1, "BAD DECK CATALOGUE BASE" + std::string(45, ' ') +
                                              "IGNORED BEYOND COLUMN 68" + std::string(300, 'x'))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadDeckTest, ShortTitleIsPaddedWithBlanks) {
    const Outcome o = runDeck(withLine(1, "SHORT"));
    ASSERT_EQ(o.status, 0);
    EXPECT_NE(o.report.find("\r\n      SHORT" + std::string(63, ' ') + "\r\n"), std::string::npos);
}

TEST(BadDeckTest, MissingTitleMisreadsTheNextRecords) {
    // Without its title the first two numeric records are taken as the title,
    // the first layer record gives the unit system and the second layer record,
    // read as the counts, holds a real where an integer belongs.
    std::string deck;
    for (std::size_t i = 2; i < kBaseDeck.size(); ++i) deck += kBaseDeck[i].first + "\n";
    expectFatal(runDeck(deck),
                "severe (64): input conversion error, unit 5, file deck.dat (line 4, counts)");
}

}  // namespace
}  // namespace settle
