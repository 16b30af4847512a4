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
