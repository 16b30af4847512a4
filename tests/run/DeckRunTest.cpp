// Whole runs of the decks under tests/decks/: every output file and the
// console must equal the expected files, character for character.
//
// Each case is a folder holding deck.dat and expected/ with report.txt,
// results.dat, log.txt, console.txt and status (the exit status).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "ProgramRunner.h"
#include "TestNames.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::ProgramRun;
using settle::testing::readFile;

std::vector<std::string> deckCases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SETTLE_DECKS_DIR))
        if (fs::exists(entry.path() / "deck.dat") && fs::exists(entry.path() / "expected"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DeckRunTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DeckRunTest, OutputsEqualExpectedFiles) {
    const fs::path caseDir = fs::path(SETTLE_DECKS_DIR) / GetParam();
    ProgramRun r;
    r.writeNames();
    r.write("deck.dat", readFile(caseDir / "deck.dat"));
    const int status = r.run();
    const fs::path expected = caseDir / "expected";
    EXPECT_EQ(std::to_string(status) + "\n", readFile(expected / "status"));
    for (const char* name : {"report.txt", "results.dat", "log.txt", "console.txt"})
        EXPECT_EQ(r.read(name), readFile(expected / name)) << GetParam() << ": " << name;
}

INSTANTIATE_TEST_SUITE_P(Decks, DeckRunTest, ::testing::ValuesIn(deckCases()),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DeckRunTest);

}  // namespace
}  // namespace settle

namespace settle {
namespace {

// Numbers of the expected reports derived by hand from the decks, so that the
// expected files are not only what the program once printed.
struct HandValue {
    const char* name;
    const char* deck;
    const char* record;  // a whole record of the report
};

void PrintTo(const HandValue& v, std::ostream* os) {
    *os << v.deck << " reports " << testing::quoted(v.record);
}

class HandDerivedTest : public ::testing::TestWithParam<HandValue> {};

TEST_P(HandDerivedTest, ExpectedReportHoldsRecord) {
    const std::string report =
        readFile(fs::path(SETTLE_DECKS_DIR) / GetParam().deck / "expected" / "report.txt");
    EXPECT_NE(report.find("\r\n" + std::string(GetParam().record) + "\r\n"), std::string::npos)
        << GetParam().deck << ": " << GetParam().record;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, HandDerivedTest,
    ::testing::Values(
        // Layer 3, 5.0 to 7.5 ft: P0 = 2.5 (101 + 102) / 1000 + 1.25 x 103 / 1000 = 0.63625;
        // F0 = 0.5 + (2.0 - 0.5) / log10(4) x log10(0.63625 / 0.5) = 0.7608 %.
        HandValue{"Layer3OverburdenAndInitialStrain", "nine-points-twenty-layers",
                  "        3      6.25      2.50   1.00    103.00   3     0.636       0.761"},
        // Layer 2, 1 to 2 m of 17.2 kN/m3 under 1 m of 17.1: density 17.2 x 101.972 =
        // 1753.92; P0 = 17.1 + 17.2 / 2 = 25.70 KPA; F0 = 1 + 4 log10(2.57) = 2.640 %.
        HandValue{"SILayer2DensityOverburdenAndInitialStrain", "seven-points-eighteen-layers-si",
                  "        2      1.50      1.00   1.00   1753.92   2    25.700       2.640"},
        // P0 = 110 x 2 / 2 / 1000 = 0.110 KSF lies below the curve's first pressure 0.5:
        // F0 is that point's 1.0 %.
        HandValue{"Layer1BelowTheFirstCurvePoint", "eight-points-nineteen-layers",
                  "        1      1.00      2.00   1.00    110.00   1     0.110       1.000"},
        // Spread area 1 (method 2, depths 0 and 6: origin 4 ft, 40 x 20 ft, 2000 k) over
        // point 1 at its centre; area 2 never reaches it. Depth 5: z = 1, 1/(21 x 41) =
        // 0.00116 x 2000 = 2.32; depth 10: z = 6, 1/(26 x 46) = 0.00083 x 2000 = 1.66;
        // depth 0 lies at the area's level. Average (4 x 2.32 + 0 + 1.66) / 6 = 1.823.
        HandValue{"SpreadAreaAverageStressIncrease", "spread-areas-only",
                  "           5.00        1.823   0.252   0.000"},
        // Then P1 = 0.6 + 1.82333; F0 = 1 + 3 log10(1.2) = 1.2375 %, F1 = 1 + 3
        // log10(2.42333 / 0.5) = 3.0563 %; (F1 - F0) x 10 / (1 - F0) x 12 = 2.210 in.
        HandValue{"SpreadAreaSettlementOfLayer1", "spread-areas-only",
                  "              1        2.210   0.556  -0.000"},
        // One layer 0 to 20 ft at 120 pcf: P0 = 1.200 KSF; a single slope gives F0 = 0.
        HandValue{"SingleSlopeLayerHasNoInitialStrain", "thirty-areas",
                  "        1     10.00     20.00   1.00    120.00   1     1.200       0.000"},
        // No layers: every total settlement is zero.
        HandValue{"NoLayersNoSettlement", "no-layers-no-compressibilities",
                  "          TOTAL(In.)   0.000   0.000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace settle
