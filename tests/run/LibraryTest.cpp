// The library as another program uses it, through settle/settle.h alone: the
// same outputs and values as the program, and failures with their parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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
    EXPECT_EQ(version(), std::to_string(SETTLE_VERSION_MAJOR) + "." +
                             std::to_string(SETTLE_VERSION_MINOR) + "." +
                             std::to_string(SETTLE_VERSION_PATCH));
    EXPECT_STREQ(SETTLE_VERSION_STRING, SETTLE_VERSION);
}

// One 10 ft layer on a linear relation of slope 1 %, under a square load of
// 1 ksf so wide (10,000 ft) that the stress increase is the load at every depth: the
// layer compresses 10 ft x 0.01 x 1 ksf = 0.1 ft, 1.2 in.
std::unique_ptr<Run> wideLoadOnOneLayer() {
    auto run = std::make_unique<Run>();
    Problem& p = run->problem;
    p.control.unitSystem = kUSCode;
    p.control.layerCount = 1;
    p.control.compressibilityCount = 1;
    p.control.pointCount = 1;
    p.control.areaCount = 1;
    p.layers[0] = {1, 10.0f, 0.0f, 1, 1.0f};
    p.compressibilities[0].number = 1;
    p.compressibilities[0].slope = -0.01f;  // negative: F-P
    p.points[0] = {1, 0.0f, 0.0f, 1};
    LoadedArea& a = p.areas[0];
    a.id.assign("MAT");
    a.shape = Rectangle;
    a.xLength = 10000.0f;
    a.yLength = 10000.0f;
    a.loading = 1.0f;
    return run;
}

TEST(LibraryTest, ProblemBuiltInCodeIsCheckedThenComputed) {
    auto run = wideLoadOnOneLayer();
    ASSERT_TRUE(checkProblem(*run));
    EXPECT_EQ(run->problem.boundaryDepths[1], 10.0f);
    std::ostringstream log, console;
    compute(*run, log);
    EXPECT_NEAR(run->settlement.totalSettlement[0], 1.2, 1e-4);
    writeWarnings(*run, console);
    // A weightless layer is no soil; 10000.00 is eight characters, one more
    // than Table 5's XLEN column holds.
    EXPECT_EQ(console.str(),
              "warning: soil layer 1: unit weight 0 LB/FT**3 is outside the 20 to 200 LB/FT**3 "
              "of soils\r\n"
              "warning: Table 5 and the results data file, loaded area 1 (MAT ): XLEN 10000 "
              "prints as asterisks\r\n");
    EXPECT_EQ(unitsOf(*run).settlement, "IN.");
}

TEST(LibraryTest, ProblemBuiltInCodeBreakingARuleIsRefusedAsTheDeckWouldBe) {
    auto run = wideLoadOnOneLayer();
    run->problem.layers[0].compressibilityNumber = 2;
    try {
        checkProblem(*run, "my problem");
        FAIL() << "a layer referring to no compressibility must be refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.diagnostic(),
                  "severe (601): soil layer 1 refers to compressibility 2, outside 1 to 1, unit 5, "
                  "file my problem (soil layer 1)");
    }
    run = wideLoadOnOneLayer();
    run->problem.areas[0].elevation = 3.0f;  // not at a layer boundary
    EXPECT_FALSE(checkProblem(*run));
    std::ostringstream listing;
    writeAreaCheckListing(*run, listing);
    EXPECT_NE(listing.str().find("NOT AT A LAYER 'BOUNDARY;\r\n\r\n          MAT   \r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace settle
