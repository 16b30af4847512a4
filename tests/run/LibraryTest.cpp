// The library as another program uses it, through settle/settle.h alone: the
// same outputs and values as the program, and failures with their parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProgramRunner.h"
#include "settle/settle.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::readFile;

// Drives the library in the test's own process, with string streams where the program has files.
// The run that readDeck returns is the state shared by all later steps, so the order is fixed:
// read, check the areas, compute, write. A deck that fails the area check goes to the listing
// instead of compute. Because the expected files are the ones used for whole-program runs, both
// ways in are held to the same characters.
const fs::path kDecks = SETTLE_DECKS_DIR;

TEST(LibraryTest, OutputsEqualTheProgramsExpectedFiles) {
    for (const char* name : {"seven-points-eighteen-layers-si", "full-capacity", "no-points"}) {
        std::ostringstream echo, log, report, results;
        auto run = readDeck(kDecks / name / "deck.dat", echo);
        // ASSERT leaves the whole test, so compute never sees a run that failed the check, and the
        // decks after it are not tried.
        ASSERT_TRUE(passedAreaChecks(*run)) << name;
        compute(*run, log);
        writeOutputs(*run, report, results);
        const fs::path expected = kDecks / name / "expected";
        EXPECT_EQ(report.str(), readFile(expected / "report.txt")) << name;
        EXPECT_EQ(results.str(), readFile(expected / "results.dat")) << name;
        EXPECT_EQ(log.str(), readFile(expected / "log.txt")) << name;
    }
}

// Point 1 of the S.I. deck settles 48.55262 mm (its results data file, to seven
// digits); the totals are the sums of the layer compressions, rounded once per addition.
TEST(LibraryTest, ResultsArePlainValues) {
    // Binary mode hands the line ends over as stored. A stream has no name of its own, so the name
    // used in diagnostics is passed beside it.
    std::ifstream in(kDecks / "seven-points-eighteen-layers-si" / "deck.dat", std::ios::binary);
    std::ostringstream echo, log;
    auto run = readDeck(in, "deck.dat", echo);
    compute(*run, log);
    EXPECT_EQ(run->problem.control.pointCount, 7);
    // Each tolerance is half a unit of the seventh digit: 0.000005 for 48.55262, 0.0000005 for
    // 1.087851.
    EXPECT_NEAR(run->settlement.totalSettlement[0], 48.55262, 0.000005);
    EXPECT_NEAR(run->settlement.totalSettlement[6], 1.087851, 0.0000005);
    float sum = 0.0f;
    for (int l = 0; l < run->problem.control.layerCount; ++l)
        sum = static_cast<float>(static_cast<double>(sum) + run->settlement.layerSettlement[0][l]);
    // Exact equality also fixes the order of summation, first layer to last: float additions in
    // another order can differ in the last digit.
    EXPECT_EQ(sum, run->settlement.totalSettlement[0]);
    // One sample at the surface, then the centre and bottom of each layer: boundaries at 10 and 30
    // give 0, 5, 10, 20, 30, which is 2 * 2 + 1 = 5.
    EXPECT_EQ(run->profile.sampleCount, 2 * run->problem.control.layerCount + 1);
}

TEST(LibraryTest, AreaCheckFailureIsReportedNotThrown) {
    std::ostringstream echo, report;
    auto run = readDeck(kDecks / "checks-fail" / "deck.dat", echo);
    EXPECT_FALSE(passedAreaChecks(*run));
    writeAreaCheckListing(*run, report);
    EXPECT_EQ(report.str(), readFile(kDecks / "checks-fail" / "expected" / "report.txt"));
}

TEST(LibraryTest, FailuresCarryKindFileAndDeckLine) {
    std::istringstream in("TITLE\n\n1\n1 x 0 0\n");
    std::ostringstream echo;
    try {
        readDeck(in, "mine.dat", echo);
        FAIL() << "a letter in a count must not be read";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), FailureKind::Conversion);
        EXPECT_EQ(e.number(), 64);
        EXPECT_EQ(e.unit(), 5);
        EXPECT_EQ(e.fileName(), "mine.dat");
        EXPECT_EQ(e.where().line, 4);
        EXPECT_EQ(e.where().record, "counts");
        EXPECT_EQ(e.where().found, "\"x\"");
        EXPECT_EQ(std::string(e.what()), e.diagnostic());
    }
    try {
        readDeck(fs::path("/no/such/deck.dat"), echo);
        FAIL() << "a missing deck must not be read";
    } catch (const Error& e) {
        // The program creates a missing deck empty and ends with 24 at its first read; reading by
        // path fails with 29 at the opening.
        EXPECT_EQ(e.diagnostic(), "severe (29): file not found, unit 5, file /no/such/deck.dat");
    }
}

TEST(LibraryTest, VersionIsTheProjects) {
    EXPECT_EQ(version(), SETTLE_VERSION);
}

}  // namespace
}  // namespace settle
