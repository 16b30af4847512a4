/*
 * Feeds small decks, written as strings, to readDeck and, where asked, readRestOfDeck, and checks
 * the Problem they fill, the echo written to the console and the failures raised. Tests pass a
 * text through read, which runs both stages on one reader, or through readFailure, which expects a
 * Failure to come out. Expected line numbers and messages depend on the fixed head that deck puts
 * before the counts. Values beyond the limits raise a Failure, whereas wrong area shapes and
 * levels are collected in the Problem and reading goes on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "TestNames.h"
#include "input/DeckReader.h"
#include "model/DiagnosticNames.h"
#include "model/Rules.h"
#include "record/Failure.h"

namespace settle {
namespace {

// A deck: title, U.S. units, the counts, then the given body.
std::string deck(const std::string& counts, const std::string& body) {
    return "FIRST TITLE LINE\nSECOND TITLE LINE\n1\n" + counts + "\n" + body;
}

// Owns the Problem that was filled, so a test must keep the Reading alive while it uses references
// into it.
struct Reading {
    std::unique_ptr<Problem> problem = std::make_unique<Problem>();
    std::string console;
};

// Unit 5 and the name deck.dat reappear in the expected diagnostics. The second stage continues
// with the same reader, from where readDeck stopped, so the two calls can't be swapped. If either
// throws, the console text gathered so far is lost with the stream.
Reading read(const std::string& text, bool withSpread = false) {
    Reading r;
    std::istringstream in(text);
    std::ostringstream console;
    RecordReader reader(in, 5, "deck.dat");
    RecordWriter writer(console, 0, "console");
    readDeck(reader, writer, *r.problem);
    if (withSpread) readRestOfDeck(reader, writer, *r.problem);
    r.console = console.str();
    return r;
}

// ADD_FAILURE records the error without leaving the function, so a placeholder must still be
// returned. Its kind is Read, so a test expecting DeckLimit fails on the kind as well. Exceptions
// of other types pass through to the test.
Failure readFailure(const std::string& text, bool withSpread = false) {
    try {
        read(text, withSpread);
    } catch (const Failure& f) {
        return f;
    }
    ADD_FAILURE() << "the deck was accepted";
    return Failure(FailureKind::Read, "none");
}

const char* kSlope = "1 0\nSOURCE\n0.5\n";

// The title's 16 characters are filled with 52 blanks to 68. Depth 10.0 is stored at index 1,
// because index 0 holds the top boundary.
TEST(DeckReaderTest, ReadsTitleCountsLayersAndConvertsPercent) {
    Reading r = read(deck("1 1 0 0", "1 10.0 120.0 1 1.0\n" + std::string(kSlope)));
    const Problem& p = *r.problem;
    EXPECT_EQ(p.control.titleLines[0].view(),
              std::string("FIRST TITLE LINE") + std::string(52, ' '));
    EXPECT_EQ(p.control.layerCount, 1);
    EXPECT_EQ(p.boundaryDepths[1], 10.0f);
    EXPECT_EQ(p.layers[0].unitWeight, 120.0f);
    // The comparison is exact, so the expected value is formed in double from the float constant
    // 0.01 and rounded to float once.
    EXPECT_EQ(p.compressibilities[0].slope, static_cast<float>(0.5f * double(0.01f)));
    EXPECT_EQ(p.compressibilities[0].sourceText.view().substr(0, 7), "SOURCE ");
}

// The first layer's five values are gathered from two lines. The 99.0 ending the second layer's
// record must be dropped with its line; carried over, it would be taken as the start of the
// compressibility that follows.
TEST(DeckReaderTest, LayerRecordSplitOverTwoLinesAndSixthValueIgnored) {
    Reading r = read(
        deck("2 1 0 0", "1 10.0\n120.0 1 1.0\n2 30.0 100.0 1 2.0 99.0\n" + std::string(kSlope)));
    const Problem& p = *r.problem;
    EXPECT_EQ(p.layers[0].unitWeight, 120.0f);
    EXPECT_EQ(p.layers[0].thicknessFactor, 1.0f);
    EXPECT_EQ(p.layers[1].number, 2);
    EXPECT_EQ(p.layers[1].thicknessFactor, 2.0f);
    EXPECT_EQ(p.boundaryDepths[2], 30.0f);
}

// Three layers have four boundaries, and the echo lists the four even though only the first layer
// has been read: 0, 10, then two zeros not yet filled. Comparing from position 0 also requires
// that nothing is written before this echo.
TEST(DeckReaderTest, EchoShowsAllBoundaryDepthsAfterEachLayer) {
    Reading r = read(deck("3 1 0 0",
                          "1 10.0 120.0 1 1.0\n2 20.0 120.0 1 1.0\n"
                          "3 30.0 120.0 1 1.0\n" +
                              std::string(kSlope)));
    const std::string firstEcho =
        "   0.0000000E+00   10.00000      0.0000000E+00  0.0000000E+00\r\n"
        "            1   120.0000               1   1.000000    \r\n";
    EXPECT_EQ(r.console.substr(0, firstEcho.size()), firstEcho);
}

// The text is built by hand because deck always writes unit system 1, and this case needs 2.
TEST(DeckReaderTest, SiWeightStoredAsDensityAndKeptAsWritten) {
    std::string text = "T1\nT2\n2\n1 1 0 0\n1 2.0 18.0 1 1.0\n" + std::string(kSlope);
    Reading r = read(text);
    // 18.0 kN/m3 times the float 101.972, rounded to float.
    const float expected = static_cast<float>(18.0 * double(101.972f));
    EXPECT_EQ(r.problem->layers[0].unitWeight, expected);
    // Checks the expected value itself against the product worked out by hand, 18 x 101.972 =
    // 1835.496.
    EXPECT_NEAR(expected, 1835.496f, 0.001f);
    EXPECT_NE(r.console.find("   1835.496    "), std::string::npos);
    EXPECT_EQ(r.problem->layers[0].unitWeightAsRead, 18.0f);  // for diagnostics
}

// Diagnostics name the deck line of a record: the line on which it ends.
TEST(DeckReaderTest, RemembersTheLineOfEveryRecord) {
    Reading r = read(deck("1 1 1 1",
                          "1 10.0\n120.0 1 1.0\n"                         // lines 5 and 6
                          "1 2\nCLAY\n1.0 1.0\n\n3.0 10.0\n"              // 7 to 11
                          "1 0.0 0.0 1\n"                                 // 12
                          "A1\n1 0.0 0.0 4.0 4.0 0.0 2.0 0.0\n"           // 13 and 14
                          "1\n1\n0 0.0 0.0 4.0 4.0 0.0 0.0 2.0 50.0\n"),  // 15 to 17
                     true);
    const Problem& p = *r.problem;
    EXPECT_EQ(p.layers[0].deckLine, 6);
    EXPECT_EQ(p.compressibilities[0].deckLine, 7);
    EXPECT_EQ(p.compressibilities[0].pointDeckLine[0], 9);
    EXPECT_EQ(p.compressibilities[0].pointDeckLine[1], 11);
    EXPECT_EQ(p.points[0].deckLine, 12);
    EXPECT_EQ(p.areas[0].deckLine, 14);
    EXPECT_EQ(p.areas[1].deckLine, 17);
    EXPECT_EQ(diagnosticAreaName(p, 0), "area 1 (A1  ) (line 14)");
    EXPECT_EQ(diagnosticAreaName(p, 1), "area 2 (line 17)");
}

// A point count of 0 or 1 is followed by a single slope, which may be negative. From 2 on, pairs
// of strain and pressure follow: strain is converted from percent, pressure is kept as written,
// and the slope stays 0. The last curve has exactly 48 points, the most allowed, so its final
// pressure is at index 47.
TEST(DeckReaderTest, CompressibilityForms) {
    std::string curve48;
    for (int k = 1; k <= 48; ++k) curve48 += std::to_string(k) + ".0 " + std::to_string(k) + ".0\n";
    Reading r = read(deck("0 4 0 0",
                          "1 0\nZERO\n-0.5\n2 1\nONE\n0.5\n3 2\nTWO\n5.0 2.0\n6.0 4.0\n"
                          "4 48\nMANY\n" +
                              curve48));
    const Problem& p = *r.problem;
    EXPECT_EQ(p.compressibilities[0].slope, static_cast<float>(-0.5f * double(0.01f)));
    EXPECT_EQ(p.compressibilities[1].slope, static_cast<float>(0.5f * double(0.01f)));
    EXPECT_EQ(p.compressibilities[2].strain[0], static_cast<float>(5.0 * double(0.01f)));
    EXPECT_EQ(p.compressibilities[2].pressure[0], 2.0f);
    EXPECT_EQ(p.compressibilities[2].slope, 0.0f);
    EXPECT_EQ(p.compressibilities[3].pressure[47], 48.0f);
    // The source text is echoed as its 60 characters.
    EXPECT_NE(r.console.find("TWO" + std::string(57, ' ') + "\r\n"), std::string::npos);
}

TEST(DeckReaderTest, CurveOfFortyNinePointsStopsAfterSourceEcho) {
    std::string curve;
    for (int k = 1; k <= 49; ++k) curve += "1.0 1.0\n";
    std::string text = deck("0 1 0 0", "7 49\nTOO MANY\n" + curve);
    Failure f = readFailure(text);
    EXPECT_EQ(f.kind(), FailureKind::DeckLimit);
    EXPECT_EQ(f.diagnostic(),
              "severe (601): compressibility 1 has 49 curve points, more than the limit of 48, "
              "unit 5, file deck.dat (line 6, compressibility 1 head)");
}

// Ids hold four characters: A12345 is cut to A123 and B7 is filled with blanks. With no layers,
// boundary 0 still exists, so both areas' level 0 passes the check.
TEST(DeckReaderTest, AreaIdsAndEcho) {
    Reading r = read(deck("0 0 0 2", "A12345\n1 0 0 2 2 0 1.5 0\nB7\n2 1 2 4 0 0 2.0 0\n"));
    const Problem& p = *r.problem;
    EXPECT_EQ(p.areas[0].id.view(), "A123");
    EXPECT_EQ(p.areas[1].id.view(), "B7  ");
    EXPECT_EQ(p.areas[1].shape, 2);
    EXPECT_EQ(p.areas[1].loading, 2.0f);
    EXPECT_FALSE(hasAreaErrors(p));
    // id, shape and the first four reals fit in 80 characters; the rest wrap.
    EXPECT_NE(r.console.find(" A123           1  0.0000000E+00  0.0000000E+00   2.000000       "
                             "2.000000    \r\n   0.0000000E+00   1.500000      0.0000000E+00\r\n"),
              std::string::npos)
        << r.console;
}

// The 9 after the count is ignored; the method is the 2 on the next line. The values 1 to 8 all
// differ, so two fields read in the wrong order would show up. With no loaded areas, the spread
// areas start at index 0.
TEST(DeckReaderTest, SpreadAreasFollowLoadedAreas) {
    Reading r = read(deck("1 1 0 0", "1 10.0 120.0 1 1.0\n" + std::string(kSlope) +
                                         "3 9\n2\n0 1 2 3 4 5 6 7 8\n0 1 2 3 4 5 6 7 8\n"
                                         "0 1 2 3 4 5 6 7 8\n"),
                     true);
    const Problem& p = *r.problem;
    EXPECT_EQ(p.control.spreadAreaCount, 3);
    EXPECT_EQ(p.control.spreadMethod, 2);
    const LoadedArea& a = p.areas[0];
    EXPECT_EQ(a.shape, Spread);
    EXPECT_EQ(a.spreadMethod, 2);
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.elevation, 5.0f);
    EXPECT_EQ(a.upperDepth, 6.0f);
    EXPECT_EQ(a.lowerDepth, 7.0f);
    EXPECT_EQ(a.loading, 8.0f);
    EXPECT_EQ(a.id.view(), "    ");
    EXPECT_EQ(p.areas[2].shape, Spread);
}

// The count of -2 is stored as 0, and the method on the next line is still read.
TEST(DeckReaderTest, NegativeSpreadCountReadsNoSpreadArea) {
    Reading r = read(deck("0 0 0 0", "-2\n1\n"), true);
    EXPECT_EQ(r.problem->control.spreadAreaCount, 0);
    EXPECT_EQ(r.problem->control.spreadMethod, 1);
}

// The name becomes part of the test's name, so it must be unique and hold only characters allowed
// there. The message may be just a part of the expected diagnostic.
struct LimitCase {
    const char* name;
    std::string text;
    bool withSpread;
    const char* message;
};

// The deck from its counts on, after the title and the unit system.
void PrintTo(const LimitCase& c, std::ostream* os) {
    // Shortening the view leaves the case's own text untouched. Each pass drops one line with its
    // newline.
    std::string_view fromCounts = c.text;
    for (int line = 0; line < 3; ++line) fromCounts.remove_prefix(fromCounts.find('\n') + 1);
    *os << testing::quoted(fromCounts) << (c.withSpread ? " with spread areas" : "") << " -> "
        << testing::diagnosticHead(c.message);
}

class DeckLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DeckLimitTest, RejectsValueBeyondWhatProblemHolds) {
    Failure f = readFailure(GetParam().text, GetParam().withSpread);
    EXPECT_EQ(f.kind(), FailureKind::DeckLimit);
    EXPECT_EQ(f.unit(), 5);
    EXPECT_NE(f.diagnostic().find(GetParam().message), std::string::npos) << f.diagnostic();
}

// The count cases go one past their limit and have no records after the counts, so the rejection
// must come before those are read. Spread areas share the limit of 50 with loaded ones. References
// 0 and 2 lie on either side of the only valid compressibility, 1, and are rejected while the
// layer is read, before any compressibility.
INSTANTIATE_TEST_SUITE_P(
    Limits, DeckLimitTest,
    ::testing::Values(
        LimitCase{"layers", deck("26 1 0 0", ""), false,
                  "26 soil layers exceed the limit of 25, unit 5, file deck.dat (line 4, counts)"},
        LimitCase{"compressibilities", deck("0 21 0 0", ""), false,
                  "21 soil compressibilities exceed the limit of 20"},
        LimitCase{"points", deck("0 0 26 0", ""), false,
                  "26 settlement points exceed the limit of 25"},
        LimitCase{"areas", deck("0 0 0 51", ""), false, "51 loaded areas exceed the limit of 50"},
        LimitCase{"areasWithSpread", deck("0 0 0 0", "51\n1\n"), true,
                  "0 loaded areas and 51 spread areas exceed the limit of 50 areas in all"},
        LimitCase{"compressibilityZero", deck("1 1 0 0", "1 10.0 120.0 0 1.0\n"), false,
                  "soil layer 1 refers to compressibility 0, outside 1 to 1, unit 5, file "
                  "deck.dat (line 5, soil layer 1)"},
        LimitCase{"compressibilityBeyondCount", deck("1 1 0 0", "1 10.0 120.0 2 1.0\n"), false,
                  "soil layer 1 refers to compressibility 2, outside 1 to 1"},
        LimitCase{"firstLayerZero", deck("0 0 1 0", "1 0.0 0.0 0\n"), false,
                  "settlement point 1 begins at layer 0, below the first layer 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The deck has no layers, yet first layer 5 is accepted: reading rejects only a first layer below
// 1.
TEST(DeckReaderTest, FirstLayerAboveLayerCountIsKept) {
    Reading r = read(deck("0 0 1 0", "1 0.0 0.0 5\n"));
    EXPECT_EQ(r.problem->points[0].firstLayer, 5);
}

TEST(AreaChecksTest, ShapeAndLevelChecks) {
    // Boundaries 0 and 10; levels compared as stored floats, minus zero is 0.
    Reading r = read(deck("1 1 0 7", "1 10.0 120.0 1 1.0\n" + std::string(kSlope) +
                                         "S0\n0 0 0 1 1 0 1 0\n"
                                         "S3\n3 0 0 1 1 0 1 10.0\n"
                                         "SM\n-1 0 0 1 1 0 1 5.0\n"
                                         "L1\n1 0 0 1 1 0 1 10.000001\n"
                                         "OK1\n1 0 0 1 1 0 1 10.00000001\n"
                                         "OK2\n2 0 0 1 1 0 1 -0.0\n"
                                         "OK3\n1 0 0 1 1 0 1 0\n"));
    const Problem& p = *r.problem;
    // Positions count areas from 1. Shapes 0, 3 and -1 are errors, while 1 and 2 pass. Area 3
    // appears in both lists, since its level 5.0 lies between the boundaries. As floats, 10.000001
    // stays distinct from 10 but 10.00000001 rounds to it, so area 4 fails and area 5 passes.
    ASSERT_EQ(p.shapeErrorAreas.count, 3);
    EXPECT_EQ(p.shapeErrorAreas.positions[0], 1);
    EXPECT_EQ(p.shapeErrorAreas.positions[1], 2);
    EXPECT_EQ(p.shapeErrorAreas.positions[2], 3);
    ASSERT_EQ(p.boundaryErrorAreas.count, 2);
    EXPECT_EQ(p.boundaryErrorAreas.positions[0], 3);
    EXPECT_EQ(p.boundaryErrorAreas.positions[1], 4);
}

// A negative layer count is not rejected, but leaves no boundary to match, so even level 0 is
// reported.
TEST(AreaChecksTest, NegativeLayerCountFailsEveryLevel) {
    Reading r = read(deck("-1 0 0 1", "A\n1 0 0 1 1 0 1 0\n"));
    EXPECT_EQ(r.problem->boundaryErrorAreas.count, 1);
}

}  // namespace
}  // namespace settle
