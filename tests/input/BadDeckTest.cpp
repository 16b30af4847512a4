// A catalogue of bad and awkward decks, run through the program as a user
// would: each ends with one clear diagnostic and a nonzero status, leaving
// every output file empty, or gives the same outputs as the clean deck.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "ProgramRunner.h"
#include "TestNames.h"
#include "report/AreaErrorListing.h"
#include "run/Run.h"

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

// Joins the first `lines` records of the base deck, each followed by `end`, the last one included.
// Fewer records give a deck that stops early, as in EveryRecordCutShortInTurn, and another `end`
// gives a deck with other line ends. The index is not checked, so `lines` must not exceed
// kBaseDeck.size().
std::string baseDeck(std::size_t lines = kBaseDeck.size(), const char* end = "\n") {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += kBaseDeck[i].first + end;
    return text;
}

// The base deck with line `line` (1-based) replaced.
std::string withLine(int line, const std::string& replacement) {
    // A `line` outside 1 to kBaseDeck.size() matches no record and gives back the plain base deck.
    // A case with a wrong number then fails on its expected diagnostic, not here.
    std::string text;
    for (std::size_t i = 0; i < kBaseDeck.size(); ++i)
        text += (static_cast<int>(i) + 1 == line ? replacement : kBaseDeck[i].first) + "\n";
    return text;
}

// Returns the last line of a console text that ends with CR LF. The two closing characters are cut
// first, since otherwise rfind would stop at the final line end and return an empty string. For
// "a\r\nb\r\n" the body is "a\r\nb", the last CR LF in it is at 1, and the text from 3 on is "b".
std::string lastLine(const std::string& console) {
    // A text shorter than two characters gives an empty body, which keeps the unsigned subtraction
    // from wrapping round.
    std::string body = console.substr(0, console.size() >= 2 ? console.size() - 2 : 0);
    std::size_t start = body.rfind("\r\n");
    return start == std::string::npos ? body : body.substr(start + 2);
}

// The base deck with each (line, replacement) applied, lines counted from 1.
using Replacements = std::vector<std::pair<int, std::string>>;

// The replaced lines: line 6 "2 5.0 110.0 2 1.0", line 13 "3.0 0.5".
std::string replacementsText(const Replacements& replacements) {
    if (replacements.empty()) return "the base deck";
    std::string text;
    // The text is empty only before the first pair, which is how the loop tells "line " from ",
    // line ". Pairs are shown in the order of the list, not sorted by line number.
    for (const auto& [number, replacement] : replacements)
        text += (text.empty() ? "line " : ", line ") + std::to_string(number) + " " +
                testing::quoted(replacement, 40);
    return text;
}

// Applies all replacements in one pass over the base deck, so the line numbers always refer to the
// base deck and never shift. An empty list gives the base deck itself, and a number that fits no
// record is ignored.
std::string withLines(const Replacements& replacements) {
    std::string text;
    for (std::size_t i = 0; i < kBaseDeck.size(); ++i) {
        std::string line = kBaseDeck[i].first;
        // The whole list is searched for each record without stopping at a match, so if a line
        // number is given twice the later pair wins.
        for (const auto& [number, replacement] : replacements)
            if (static_cast<int>(i) + 1 == number) line = replacement;
        text += line + "\n";
    }
    return text;
}

// What one run leaves behind, held as copies so that it outlives the ProgramRun that made it.
// runWithoutWarnings fills it by position, so the order of the members must stay in step with the
// braces there.
struct Outcome {
    int status;
    std::string console, report, results, log;
    // Whether deck.dat, read back after the run, still holds exactly the text that was written to
    // it.
    bool deckUnchanged;
};

// Runs one deck through the program in a ProgramRun of its own and collects everything the tests
// compare. The deck has to be written before run(), and the console and the files are read only
// after it.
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
    o.deckUnchanged = r.read("deck.dat") == deck;
    return o;
}

// The shape every fatal run must have: status 1, the diagnostic as the whole last console line,
// and three empty output files. The comparison is exact, so any change in the wording of a
// diagnostic shows up here. EXPECT is used throughout so that one failing run reports all its
// differences together.
void expectFatal(const Outcome& o, const std::string& diagnostic) {
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(lastLine(o.console), diagnostic);
    EXPECT_EQ(o.report, "");
    EXPECT_EQ(o.results, "");
    EXPECT_EQ(o.log, "");
    EXPECT_TRUE(o.deckUnchanged);
}

TEST(BadDeckTest, EveryRecordCutShortInTurn) {
    for (std::size_t kept = 0; kept < kBaseDeck.size(); ++kept) {
        SCOPED_TRACE("lines kept: " + std::to_string(kept));
        // `kept` counts records, so it is also the 0-based index of the first absent one, while
        // the diagnostic counts lines from 1.
        std::string where = "line " + std::to_string(kept + 1) + ", " + kBaseDeck[kept].second;
        expectFatal(runDeck(baseDeck(kept)),
                    "severe (24): end-of-file during read, unit 5, file deck.dat (" + where + ")");
    }
}

// One base-deck line replaced by a bad one, and the diagnostic expected for it. The replacement is
// a C string and would end at a NUL byte, so the cases with such bytes are Mistake entries, whose
// replacements are std::string.
struct BadField {
    const char* name;
    // Counted from 1, as in withLine and in the diagnostics.
    int line;
    const char* replacement;
    const char* diagnostic;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as BadField. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const BadField& b, std::ostream* os) {
    *os << "line " << b.line << " " << testing::quoted(b.replacement) << " -> "
        << testing::diagnosticHead(b.diagnostic);
}

class BadFieldTest : public ::testing::TestWithParam<BadField> {};

TEST_P(BadFieldTest, EndsWithDiagnostic) {
    const BadField& b = GetParam();
    expectFatal(runDeck(withLine(b.line, b.replacement)), b.diagnostic);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, BadFieldTest,
    ::testing::Values(
        BadField{
            "lettersInInteger", 4, "2 2 two 1",
            "severe (64): input conversion error, unit 5, file deck.dat (line 4, counts: \"two\")"},
        BadField{"lettersInReal", 5, "1 10.0 12O.0 1 1.0",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 5, soil "
                 "layer 1: \"12O.0\")"},
        BadField{"lettersInCurvePoint", 12, "1.0 l.0",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 12, "
                 "compressibility 2 curve point 1: \"l.0\")"},
        BadField{"pointInInteger", 14, "1.0 0.0 0.0 1",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 14, "
                 "settlement point 1: \"1.0\")"},
        BadField{"overflowingReal", 17, "1 0.0 0.0 4.0 4.0 0.0 1e39 0.0",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 17, loaded "
                 "area 1 data: \"1e39\")"},
        BadField{"negativeOverflowingReal", 20, "0 -1e39 0.0 4.0 4.0 0.0 0.0 2.0 50.0",
                 "severe (64): input conversion error, unit 5, file deck.dat (line 20, spread "
                 "area 1: \"-1e39\")"},
        BadField{"malformedRepeat", 3, "0*1",
                 "severe (59): list-directed I/O syntax error, unit 5, file deck.dat (line 3, "
                 "unit system: \"0*1\")"},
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
                 "severe (602): settlement point 1 (line 14), layer 1 (line 5): final pressure "
                 "-0.358308 is not positive for the F-log P slope"},
        BadField{"curveOfFortyNinePoints", 10, "2 49",
                 "severe (601): compressibility 2 has 49 curve points, more than the limit of "
                 "48, unit 5, file deck.dat (line 11, compressibility 2 head)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Decks that differ from the base deck only in their layout of the records
// give exactly the base deck's outputs.
struct Variant {
    // Becomes the end of the test name, so it must be unique in the catalogue and hold only
    // letters, digits and underscores.
    const char* name;
    std::string deck;
};

// The deck's first characters, where most variants show, and its size.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << testing::quoted(v.deck, 48) << " (" << v.deck.size() << " bytes)";
}

class DeckVariantTest : public ::testing::TestWithParam<Variant> {};

// Runs the clean deck anew for each variant and compares the two outcomes text for text, console
// included. No expected output is stored, so the test holds whatever the outputs are, as long as
// layout does not influence them.
TEST_P(DeckVariantTest, GivesSameOutputsAsCleanDeck) {
    const Outcome clean = runDeck(baseDeck());
    // Stops here if the clean deck itself fails, since two runs that failed in the same way could
    // otherwise pass as equal.
    ASSERT_EQ(clean.status, 0) << clean.console;
    const Outcome v = runDeck(GetParam().deck);
    EXPECT_EQ(v.status, 0) << v.console;
    EXPECT_EQ(v.console, clean.console);
    EXPECT_EQ(v.report, clean.report);
    EXPECT_EQ(v.results, clean.results);
    EXPECT_EQ(v.log, clean.log);
}

// Rewrites the base deck with tabs for blanks and two extra lines, one empty and one of blanks,
// before each numeric record. Text records are copied as they stand, because in them blanks and
// lines are content and not separators.
std::string tabsAndBlankLines() {
    std::string text;
    for (std::size_t i = 0; i < kBaseDeck.size(); ++i) {
        std::string line = kBaseDeck[i].first;
        // Text records are recognised by the names in kBaseDeck: the two titles, the two
        // compressibility sources and the loaded area ID. A text record added to the base deck
        // under another kind of name would be treated as numeric and altered.
        const bool text_record = kBaseDeck[i].second.find("source") != std::string::npos ||
                                 kBaseDeck[i].second.find("ID") != std::string::npos ||
                                 kBaseDeck[i].second == "title";
        if (!text_record) {
            for (char& c : line)
                if (c == ' ') c = '\t';
            // Blank lines before a numeric record are skipped by the free-format read.
            text += "\n   \n";
        }
        // Every record keeps a line end of its own, so the extra lines come between records and
        // never split one.
        text += line + "\n";
    }
    return text;
}

// In longLines the 23 characters of the title and 45 blanks fill columns 1 to 68 exactly, so the
// words after them begin in column 69 and must leave no trace in the outputs. noFinalLineEnd drops
// only the last character, which leaves the final record complete but unterminated.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, DeckVariantTest,
    ::testing::Values(Variant{"crlfLineEnds", baseDeck(kBaseDeck.size(), "\r\n")},
                      Variant{"crOnlyLineEnds", baseDeck(kBaseDeck.size(), "\r")},
                      Variant{"utf8ByteOrderMark", "\xEF\xBB\xBF" + baseDeck()},
                      Variant{"noFinalLineEnd", baseDeck().substr(0, baseDeck().size() - 1)},
                      Variant{"tabsAndBlankLines", tabsAndBlankLines()},
                      Variant{"longLines",
                              withLine(1, "BAD DECK CATALOGUE BASE" + std::string(45, ' ') +
                                              "IGNORED BEYOND COLUMN 68" + std::string(300, 'x'))}),
    [](const auto& info) { return std::string(info.param.name); });

// The 5 letters and 63 blanks make up the full title width of 68 columns, after a margin of 6
// blanks. Searching with the line end on both sides proves that the line holds nothing more.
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
                "severe (64): input conversion error, unit 5, file deck.dat (line 4, counts: "
                "\"20.0\")");
}

// Deck values that can only be mistakes end the run with a located
// diagnostic naming the value as written, before any output is written.
struct Mistake {
    // Becomes the end of the test name, under the same limits as the names in the other
    // catalogues.
    const char* name;
    // A list because some cases need several lines changed at once, such as a unit system together
    // with a weight. The replacements are std::string, so they can carry NUL bytes.
    Replacements lines;
    const char* diagnostic;
};

void PrintTo(const Mistake& m, std::ostream* os) {
    *os << replacementsText(m.lines) << " -> " << testing::diagnosticHead(m.diagnostic);
}

class MistakenValueTest : public ::testing::TestWithParam<Mistake> {};

// That nothing was written beforehand is checked by expectFatal, which wants the report, the
// results and the log all empty.
TEST_P(MistakenValueTest, EndsRunBeforeAnyOutput) {
    expectFatal(runDeck(withLines(GetParam().lines)), GetParam().diagnostic);
}

// The echo stops at a refused layer: layer 1 is echoed, layer 2 and all
// after it are not.
TEST(BadDeckTest, EchoStopsAtTheRefusedLayer) {
    const Outcome o = runDeck(withLines({{6, "2 5.0 110.0 2 1.0"}}));
    EXPECT_NE(o.console.find("   120.0000   "), std::string::npos) << o.console;
    EXPECT_EQ(o.console.find("   110.0000   "), std::string::npos) << o.console;
    EXPECT_EQ(o.console.find("SAND"), std::string::npos) << o.console;
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, MistakenValueTest,
    ::testing::Values(
        Mistake{"layerBottomAboveItsTop",
                {{6, "2 5.0 110.0 2 1.0"}},
                "severe (601): soil layer 2 ends at depth 5, above its top at depth 10, unit 5, "
                "file deck.dat (line 6, soil layer 2)"},
        Mistake{"firstLayerBottomAboveSurface",
                {{5, "1 -1.0 120.0 1 1.0"}},
                "severe (601): soil layer 1 ends at depth -1, above its top at depth 0, unit 5, "
                "file deck.dat (line 5, soil layer 1)"},
        Mistake{"negativeUnitWeight",
                {{5, "1 10.0 -120.0 1 1.0"}},
                "severe (601): soil layer 1 has a negative unit weight -120, unit 5, file "
                "deck.dat (line 5, soil layer 1)"},
        // In S.I. units the weight is stored as a density; the diagnostic
        // quotes it as written.
        Mistake{"negativeUnitWeightSI",
                {{3, "2"}, {6, "2 20.0 -18.5 2 1.0"}},
                "severe (601): soil layer 2 has a negative unit weight -18.5, unit 5, file "
                "deck.dat (line 6, soil layer 2)"},
        Mistake{"negativeThicknessFactor",
                {{6, "2 20.0 110.0 2 -5.0"}},
                "severe (601): soil layer 2 has a negative thickness factor -5, unit 5, file "
                "deck.dat (line 6, soil layer 2)"},
        Mistake{"curvePressureDecreasing",
                {{13, "3.0 0.5"}},
                "severe (601): compressibility 2 curve point 2 has pressure 0.5, below the "
                "pressure 1 of point 1, unit 5, file deck.dat (line 13, compressibility 2 curve "
                "point 2)"},
        Mistake{"rectangleOfNegativeXlen",
                {{17, "1 0.0 0.0 -4.0 4.0 0.0 2.0 0.0"}},
                "severe (601): loaded area 1 (A1  ) has a negative side XLEN -4, unit 5, file "
                "deck.dat (line 17, loaded area 1 data)"},
        Mistake{"rectangleOfNegativeYlen",
                {{17, "1 0.0 0.0 4.0 -0.5 0.0 2.0 0.0"}},
                "severe (601): loaded area 1 (A1  ) has a negative side YLEN -0.5, unit 5, file "
                "deck.dat (line 17, loaded area 1 data)"},
        Mistake{"circleOfNegativeDiameter",
                {{17, "2 0.0 0.0 -4.0 4.0 0.0 5.0 0.0"}},
                "severe (601): loaded area 1 (A1  ) has a negative diameter XLEN -4, unit 5, "
                "file deck.dat (line 17, loaded area 1 data)"},
        Mistake{"spreadAreaOfNegativeSide",
                {{20, "0 0.0 0.0 4.0 -4.0 0.0 0.0 2.0 50.0"}},
                "severe (601): spread area 1 has a negative side YLEN -4, unit 5, file deck.dat "
                "(line 20, spread area 1)"},
        Mistake{"spreadMethodZero",
                {{19, "0"}},
                "severe (601): spread method 0 is outside 1 to 3, unit 5, file deck.dat (line "
                "19, spread method)"},
        Mistake{"spreadMethodFour",
                {{19, "4"}},
                "severe (601): spread method 4 is outside 1 to 3, unit 5, file deck.dat (line "
                "19, spread method)"},
        Mistake{"spreadMethodNegative",
                {{19, "-1"}},
                "severe (601): spread method -1 is outside 1 to 3, unit 5, file deck.dat (line "
                "19, spread method)"},
        Mistake{"curveStrainOfAHundredPercent",
                {{13, "100.0 10.0"}},
                "severe (601): compressibility 2 curve point 2 has strain 100 %, 100 % or more: "
                "no layer can compress by its whole thickness, unit 5, file deck.dat (line 13, "
                "compressibility 2 curve point 2)"},
        // A layer or curve value is refused where its record is read, before
        // the loaded-area checks: the boundaries it breaks would otherwise
        // put the area at no boundary and list it instead.
        Mistake{"layerRefusedBeforeTheAreaChecks",
                {{6, "2 5.0 110.0 2 1.0"}, {17, "1 0.0 0.0 4.0 4.0 0.0 2.0 3.0"}},
                "severe (601): soil layer 2 ends at depth 5, above its top at depth 10, unit 5, "
                "file deck.dat (line 6, soil layer 2)"},
        Mistake{"curveRefusedBeforeTheAreaChecks",
                {{13, "3.0 0.5"}, {17, "5 0.0 0.0 4.0 4.0 0.0 2.0 0.0"}},
                "severe (601): compressibility 2 curve point 2 has pressure 0.5, below the "
                "pressure 1 of point 1, unit 5, file deck.dat (line 13, compressibility 2 curve "
                "point 2)"},
        // Of several mistakes, the first in the deck is named.
        Mistake{"firstOfTwoMistakes",
                {{6, "2 5.0 110.0 2 1.0"}, {13, "3.0 0.5"}},
                "severe (601): soil layer 2 ends at depth 5, above its top at depth 10, unit 5, "
                "file deck.dat (line 6, soil layer 2)"},
        // A value that cannot be computed names the deck lines of the layer
        // and of the curve point concerned. Layer 2's overburden pressure
        // (10 x 120 + 5 x 110) / 1000 = 1.75 falls after a point at pressure 0.
        Mistake{"curveFromZeroPressure",
                {{12, "1.0 0.0"}},
                "severe (602): layer 2 (line 6): overburden pressure 1.75 falls between curve "
                "points 1 and 2 of compressibility 2, and the pressure 0 of point 1 (line 12) is "
                "not positive for the F-log P interpolation"},
        Mistake{"nulInNumericRecord",
                {{9, std::string("0.5\0", 4)}},
                "severe (39): error during read, unit 5, file deck.dat (line 9, compressibility "
                "1 slope: a NUL byte in column 4)"},
        Mistake{"nulInTitle",
                {{2, std::string("SECOND\0TITLE", 12)}},
                "severe (39): error during read, unit 5, file deck.dat (line 2, title: a NUL "
                "byte in column 7)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values next to the mistakes that stay legal, and decks whose loaded areas
// fail their checks: these get their listing, whatever else is wrong.
struct Kept {
    const char* name;
    Replacements lines;
    // A piece of text that must occur somewhere in the report, not the whole report.
    const char* reportHolds;
};

void PrintTo(const Kept& k, std::ostream* os) {
    *os << replacementsText(k.lines) << " -> report holds " << testing::summary(k.reportHolds, 56);
}

class KeptValueTest : public ::testing::TestWithParam<Kept> {};

// Expects status 0 for the listings of bad areas as well as for full runs; which of the two a deck
// gets is told apart only by the text sought in the report. The console is searched for "severe"
// in addition, so that a diagnostic printed in spite of status 0 does not pass.
TEST_P(KeptValueTest, RunEndsOrderly) {
    const Outcome o = runDeck(withLines(GetParam().lines));
    EXPECT_EQ(o.status, 0) << o.console;
    EXPECT_EQ(o.console.find("severe"), std::string::npos) << o.console;
    EXPECT_NE(o.report.find(GetParam().reportHolds), std::string::npos) << o.report;
    EXPECT_TRUE(o.deckUnchanged);
}

// Table heading used as the sign that a run got through to its settlements, without fixing any of
// their values.
constexpr const char* kTable7 = "TABLE 7 - COMPUTED SETTLEMENT IN INCHES";
// Matched byte for byte, so the four leading line ends, the blanks after A1 and the closing line
// with a single 1 are all part of what is checked.
constexpr const char* kShapeListing =
    "\r\n\r\n\r\n\r\n            THE SHAPE IS INCORRECT FOR THESE LOADED AREAS:\r\n\r\n"
    "          A1    \r\n1\r\n";
constexpr const char* kLevelListing =
    "\r\n\r\n\r\n\r\n            THE FOLLOWING LOADED AREAS ARE NOT AT A LAYER 'BOUNDARY;\r\n\r\n"
    "          A1    \r\n1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Catalogue, KeptValueTest,
    ::testing::Values(Kept{"layerOfNoThickness", {{6, "2 10.0 110.0 2 1.0"}}, kTable7},
                      Kept{"curveOfEqualPressures", {{12, "1.0 10.0"}}, kTable7},
                      Kept{"areaOfNoSize", {{17, "1 0.0 0.0 0.0 0.0 0.0 2.0 0.0"}}, kTable7},
                      Kept{"circleIgnoresYlen", {{17, "2 0.0 0.0 4.0 -4.0 0.0 2.0 0.0"}}, kTable7},
                      Kept{"negativeZeroWeight", {{6, "2 20.0 -0.0 2 1.0"}}, kTable7},
                      Kept{"spreadMethodZeroWithoutSpreadAreas", {{18, "0"}, {19, "0"}}, kTable7},
                      Kept{"badShapeListedBeforeNegativeSide",
                           {{17, "5 0.0 0.0 -4.0 4.0 0.0 2.0 0.0"}},
                           kShapeListing},
                      Kept{"offBoundaryListedBeforeNegativeSide",
                           {{17, "1 0.0 0.0 -4.0 4.0 0.0 2.0 3.0"}},
                           kLevelListing}),
    [](const auto& info) { return std::string(info.param.name); });

// The console lines of a run that begin with "warning: ".
std::vector<std::string> warningLines(const std::string& console) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass takes the text up to the next CR LF and then steps over its two characters.
    // Anything after the last CR LF is not a finished line and is left out.
    for (std::size_t end; (end = console.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        const std::string line = console.substr(start, end - start);
        // Only a line that starts with the prefix counts, not one that has it further on. Order
        // and repeats are kept, so a warning written twice makes the comparison in WarningTest
        // fail.
        if (line.starts_with("warning: ")) lines.push_back(line);
    }
    return lines;
}

// The run of the library's three phases, without the warnings: the outputs
// and the console the program would give if it wrote none.
Outcome runWithoutWarnings(const std::string& deck) {
    // The deck and the four outputs are held in memory here, while the unit numbers and names
    // match those of the real run.
    std::istringstream in(deck);
    std::ostringstream console, report, results, log;
    RecordReader reader(in, kDeckUnit, "deck.dat");
    RecordWriter consoleWriter(console, kConsoleUnit, "console");
    RecordWriter reportWriter(report, kReportUnit, "report.txt");
    RecordWriter resultsWriter(results, kResultsUnit, "results.dat");
    RecordWriter logWriter(log, kLogUnit, "log.txt");
    // The three phases are called directly, so this opening console line has to be written here,
    // and before readProblem adds its own lines. Without it the console could not equal the
    // program's in WarnsOnceAndChangesNoOutput.
    consoleWriter.write(R"(10X, "EXECUTION IN PROGRESS", /)"_layout, {});
    auto run = std::make_unique<Run>();
    // A false result leads to the listing of wrong loaded areas instead of the computation, so
    // results and log get nothing from this function in that case.
    if (readProblem(*run, reader, consoleWriter)) {
        computeResults(*run, logWriter);
        writeReport(*run, reportWriter, resultsWriter);
    } else {
        writeAreaErrorListing(reportWriter, run->problem);
    }
    // Status 0 and an unchanged deck are fixed values, as no process is run and no deck file
    // exists. The braces fill Outcome by position.
    return {0, console.str(), report.str(), results.str(), log.str(), true};
}

// Values that are legal but usually wrong: each warning line once, after the
// echo, and every output byte for byte as without the warnings.
struct Warned {
    const char* name;
    Replacements lines;
    // The complete warning lines in the order they are expected, without their line ends. An empty
    // list means that the run must give no warning.
    std::vector<std::string> warnings;
};

void PrintTo(const Warned& w, std::ostream* os) {
    *os << replacementsText(w.lines) << " -> ";
    if (w.warnings.empty()) {
        *os << "no warning";
        // Leaves before front() is called below, which is undefined on an empty vector.
        return;
    }
    if (w.warnings.size() > 1) *os << w.warnings.size() << " warnings, first ";
    *os << testing::shortened(w.warnings.front());
}

class WarningTest : public ::testing::TestWithParam<Warned> {};

// The console without its warning lines.
std::string withoutWarningLines(const std::string& console) {
    std::string kept;
    std::size_t start = 0;
    for (std::size_t end; (end = console.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        if (console.compare(start, 9, "warning: ") != 0)
            kept += console.substr(start, end - start + 2);
    }
    return kept + console.substr(start);
}

TEST_P(WarningTest, WarnsOnceAndChangesNoOutput) {
    const std::string deck = withLines(GetParam().lines);
    const Outcome o = runDeck(deck);
    const Outcome quiet = runWithoutWarnings(deck);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(warningLines(o.console), GetParam().warnings);
    // The deck's warnings stand after the echo of their records, as the
    // reader writes them; the run's follow the whole echo.
    ASSERT_EQ(o.console.substr(0, quiet.console.size()), quiet.console);
    EXPECT_EQ(withoutWarningLines(o.console.substr(quiet.console.size())), "");
    EXPECT_EQ(o.report, quiet.report);
    EXPECT_EQ(o.results, quiet.results);
    EXPECT_EQ(o.log, quiet.log);
    EXPECT_TRUE(o.deckUnchanged);
}

// The common ending of both warnings about pressures outside a curve. It is a C string, so the
// text before it has to be made a std::string for the two to be joined with +.
constexpr const char* kHeldStrain =
    ": the strain there is taken as at that curve point, so the settlement may be under- or "
    "overestimated";

INSTANTIATE_TEST_SUITE_P(
    Catalogue, WarningTest,
    ::testing::Values(
        Warned{"baseDeckHasNone", {}, {}},
        Warned{"firstLayerBeyondLastLayer",
               {{15, "2 5.0 0.0 3"}},
               {"warning: settlement point 2 (line 15) begins at layer 3, below the last layer 2: "
                "its settlement is 0"}},
        // Layer 2's overburden pressure is (10 x 120 + 5 x 110) / 1000 = 1.75;
        // the 2 KSF square and the 50 kip spread area add less than 1 at
        // 10 ft and deeper (0.07161 x 2 + 50 / 12^2), so no point gets to 5.
        Warned{"pressuresBelowFirstCurvePoint",
               {{12, "1.0 5.0"}},
               {std::string("warning: compressibility 2 (line 10): pressures down to 1.75 KSF, "
                            "below its first curve point at 5 KSF, in layer 2 under settlement "
                            "points 1, 2") +
                kHeldStrain}},
        // Only a slight unloading: no pressure is higher than the overburden
        // pressure 1.75, and every one stays above 1.5.
        Warned{"pressuresAboveLastCurvePoint",
               {{12, "1.0 0.5"},
                {13, "3.0 1.5"},
                {17, "1 0.0 0.0 4.0 4.0 0.0 -0.01 0.0"},
                {20, "0 0.0 0.0 4.0 4.0 0.0 0.0 2.0 0.0"}},
               {std::string("warning: compressibility 2 (line 10): pressures up to 1.75 KSF, "
                            "above its last curve point at 1.5 KSF, in layer 2 under settlement "
                            "points 1, 2") +
                kHeldStrain}},
        // Table 4 prints X and Y as F8.2 (at most 99999.99), Table 5 and the
        // results data file as F9.2 (at most 999999.99).
        Warned{"siteCoordinates",
               {{15, "2 512340.0 6120455.5 2"}, {17, "1 512340.0 6120455.5 4.0 4.0 0.0 2.0 0.0"}},
               {"warning: coordinates up to 6120455.5 (settlement point 2, area 1) are too large "
                "for single precision to keep distances to 0.001: move the origin of the "
                "coordinates near the site",
                "warning: Table 4, settlement point 2: X 512340, Y 6120455.5 print as asterisks",
                "warning: Table 5 and the results data file, loaded area 1 (A1  ): Y-COORD "
                "6120455.5 prints as asterisks"}},
        Warned{"coordinateAtCoarseLimit",
               {{15, "2 5.0 -8192.0 2"}},
               {"warning: coordinates up to 8192 (settlement point 2) are too large for single "
                "precision to keep distances to 0.001: move the origin of the coordinates near "
                "the site"}},
        Warned{"coordinateBelowCoarseLimit", {{15, "2 -8191.99 0.0 2"}}, {}},
        // Table 2's mass density of an S.I. deck typed back as its unit weight.
        // The curve reaches far enough for the pressures of so heavy a layer.
        Warned{
            "massDensityTypedAsUnitWeight",
            {{3, "2"}, {5, "1 10.0 19.0 1 1.0"}, {6, "2 20.0 1886.5 2 1.0"}, {13, "3.0 100000.0"}},
            {"warning: soil layer 2 (line 6): unit weight 1886.5 KN/M**3 is outside the 3 to "
             "30 KN/M**3 of soils: a mass density typed as a unit weight? S.I. decks give unit "
             "weights in KN/M**3 (Table 2 prints the mass density, KG/M**3)"}},
        // Layer 2's overburden pressure (10 x 18.5 + 5 x 110) / 1000 = 0.735 is
        // kept above the curve's first point.
        Warned{"siUnitWeightInAUSDeck",
               {{5, "1 10.0 18.5 1 1.0"}, {12, "1.0 0.5"}},
               {"warning: soil layer 1 (line 5): unit weight 18.5 LB/FT**3 is outside the 20 to "
                "200 LB/FT**3 of soils: a unit weight in KN/M**3 in a U.S. deck? U.S. decks give "
                "LB/FT**3"}},
        Warned{"weightlessLayer",
               {{6, "2 20.0 0.0 2 1.0"}},
               {"warning: soil layer 2 (line 6): unit weight 0 LB/FT**3 is outside the 20 to 200 "
                "LB/FT**3 of soils"}},
        Warned{"unitWeightsAtTheEndsOfTheRange",
               {{5, "1 10.0 20.0 1 1.0"}, {6, "2 20.0 200.0 2 1.0"}},
               {}},
        Warned{"layersOutOfSequence",
               {{6, "3 20.0 110.0 2 1.0"}},
               {"warning: soil layer 2 (line 6) is numbered 3: the layer records are out of "
                "sequence from here (a layer record left out or repeated?); layers are taken in "
                "the order of the deck"}},
        Warned{"compressibilitiesNumberedBackwards",
               {{7, "2 0"}, {10, "1 2"}},
               {"warning: compressibility 1 (line 7) is numbered 2: layers refer to a "
                "compressibility by its position in the deck, not by its number; computed: layer "
                "1 with compressibility 1 (numbered 2), layer 2 with compressibility 2 (numbered "
                "1)"}},
        Warned{"pointsOutOfSequence",
               {{15, "3 5.0 0.0 2"}},
               {"warning: settlement point 2 (line 15) is numbered 3: the point records are out "
                "of sequence from here (a point record left out or repeated?); points are taken "
                "in the order of the deck"}},
        // A decimal comma splits a value in two; the line then holds more
        // than its record takes.
        Warned{"decimalCommaInASlope",
               {{9, "0,5"}},
               {"warning: compressibility 1 slope (line 9): a comma between digits separates two "
                "values, so the record took 0 and left \"5\" unread: write decimals with a point "
                "(9.5, not 9,5)"}},
        Warned{"decimalCommaInAThicknessFactor",
               {{6, "2 20.0 110.0 2 0,5"}},
               {"warning: soil layer 2 (line 6): a comma between digits separates two values, so "
                "the record took 2, 20.0, 110.0, 2, 0 and left \"5\" unread: write decimals with a "
                "point (9.5, not 9,5)"}},
        // Loading 2,5 is read as loading 2 at level 5, which is no boundary.
        Warned{"decimalCommaInALoading",
               {{17, "1 0.0 0.0 4.0 4.0 0.0 2,5 0.0"}},
               {"warning: loaded area 1 data (line 17): a comma between digits separates two "
                "values, so the record took 1, 0.0, 0.0, 4.0, 4.0, 0.0, 2, 5 and left \"0.0\" "
                "unread: write decimals with a point (9.5, not 9,5)",
                "warning: loaded areas failed their checks: level not on a layer boundary in "
                "areas 1 (A1): nothing is computed, and the report lists these areas"}},
        // Commas between values that fill the record are separators.
        Warned{"commasBetweenCounts", {{4, "2,2,2,1"}}, {}},
        Warned{"nullUnitWeight",
               {{6, "2, 20.0,, 2, 1.0"}},
               {"warning: soil layer 2 (line 6): a null value (nothing between two commas, or r*) "
                "leaves the unit weight at 0",
                "warning: soil layer 2 (line 6): unit weight 0 LB/FT**3 is outside the 20 to 200 "
                "LB/FT**3 of soils"}},
        Warned{"repeatedNullCoordinates",
               {{15, "2 2* 2"}},
               {"warning: settlement point 2 (line 15): a null value (nothing between two commas, "
                "or r*) leaves the X and the Y at 0"}},
        Warned{"slashBeforeTheThicknessFactor",
               {{6, "2 20.0 110.0 2 /"}},
               {"warning: soil layer 2 (line 6): the '/' ends the record before the thickness "
                "factor, left at 0"}},
        Warned{"slashAfterEveryValue", {{6, "2 20.0 110.0 2 1.0 / THE CLAY"}}, {}},
        // The first number of a spread area is not used: a null there is no slip.
        Warned{"nullUnusedSpreadNumber", {{20, ", 0.0 0.0 4.0 4.0 0.0 0.0 2.0 50.0"}}, {}},
        // 1 / (z + 320)^2 is below 0.00001 at every depth: the truncated
        // influence is 0 wherever the area reaches, from the first sample below
        // its origin at 2 ft, depth 5 under point 1.
        Warned{"spreadAreaTooWideForItsValues",
               {{20, "0 0.0 0.0 320.0 320.0 0.0 0.0 2.0 50.0"}},
               {"warning: spread area 1 (line 20): its influence values, truncated to five "
                "decimals, drop up to 100.0 % of its stress increase (at settlement point 1, "
                "depth 5 FT): give so wide a load as a loaded area, a rectangle, instead"}},
        // Void ratios typed as strains: 1.2 falling to 1.0 (in percent, as
        // strains are read).
        Warned{"strainFallingAsPressureRises",
               {{12, "1.2 1.0"}, {13, "1.0 10.0"}},
               {"warning: compressibility 2 (line 10): the strain falls from 1.2 % at curve point "
                "1 to 1 % at point 2 (line 13) as the pressure rises, which computes a heave under "
                "load: void ratios typed as strains?"}},
        // LOADING is F7.3 (at most 999.999); the area stands 1000 ft away from
        // the points, so it adds no stress there.
        Warned{"loadThatOverflowsItsField",
               {{17, "1 1000.0 0.0 4.0 4.0 0.0 1000.0 0.0"}},
               {"warning: Table 5 and the results data file, loaded area 1 (A1  ): LOADING 1000 "
                "prints as asterisks"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace settle
