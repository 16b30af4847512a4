// A run of a deck named on the command line, foundation-settlement DECK
// [-o PREFIX] [--csv PREFIX]: where the outputs and the CSV tables are named,
// and the rules of the names.dat form kept: an output that is the deck
// refused, a run refused at its files changing no file, a failed run emptying
// its outputs, and the outputs and console of the names.dat form, byte for
// byte; the CSV tables those of the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RunScene.h"
#include "TestNames.h"
#include "app/CommandLine.h"
#include "record/VisibleName.h"
#include "report/CsvTables.h"
#include "settle/settle.h"

namespace settle {
namespace {

using settle::testing::kDeck;
using settle::testing::kStandardNames;
using settle::testing::namesFileRun;
using settle::testing::prepareScene;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runClean;
using settle::testing::snapshot;
using settle::testing::withLongWordsCut;

std::string commandOf(const std::vector<std::string>& arguments) {
    std::string command = "foundation-settlement";
    for (const std::string& argument : arguments) command += " " + visibleName(argument);
    return withLongWordsCut(command);
}

// The four names a command line gives the run.
struct NamingCase {
    const char* title;
    std::vector<std::string> arguments;
    std::array<const char*, 4> names;  // deck, report, results, log
};

void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << commandOf(c.arguments) << " -> " << c.names[1] << ", " << c.names[2] << ", "
        << c.names[3];
}

class NamingTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(NamingTest, NamesTheOutputsFromTheDeckOrThePrefix) {
    const NamingCase& c = GetParam();
    std::vector<const char*> argv = {"foundation-settlement"};
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    const CommandLine commandLine = readCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(commandLine.request, Request::RunDeck) << commandLine.mistake;
    const FileNames& names = commandLine.names;
    EXPECT_EQ(names.deck, c.names[0]);
    EXPECT_EQ(names.report, c.names[1]);
    EXPECT_EQ(names.results, c.names[2]);
    EXPECT_EQ(names.log, c.names[3]);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, NamingTest,
    ::testing::Values(
        NamingCase{"DeckInAnotherFolderWritesInTheWorkingDirectory",
                   {"site/tank.dat"},
                   {"site/tank.dat", "tank-report.txt", "tank-results.dat", "tank-log.txt"}},
        NamingCase{"DeckWithoutAnExtension",
                   {"tank"},
                   {"tank", "tank-report.txt", "tank-results.dat", "tank-log.txt"}},
        NamingCase{"OnlyTheLastExtensionGoes",
                   {"../decks/tank.v2.dat"},
                   {"../decks/tank.v2.dat", "tank.v2-report.txt", "tank.v2-results.dat",
                    "tank.v2-log.txt"}},
        NamingCase{"PrefixAfterTheDeck",
                   {"site/tank.dat", "-o", "run1"},
                   {"site/tank.dat", "run1-report.txt", "run1-results.dat", "run1-log.txt"}},
        NamingCase{"PrefixInAFolder",
                   {"-o", "out/run1", "tank.dat"},
                   {"tank.dat", "out/run1-report.txt", "out/run1-results.dat", "out/run1-log.txt"}},
        NamingCase{"PrefixEndingInASlashIsAFolder",
                   {"site/tank.dat", "-o", "/tmp/out/"},
                   {"site/tank.dat", "/tmp/out/tank-report.txt", "/tmp/out/tank-results.dat",
                    "/tmp/out/tank-log.txt"}}),
    [](const auto& info) { return std::string(info.param.title); });

// A run by the command line in a scene of its own: the deck deck.dat, the
// standard names.dat with the outputs of an earlier run it names, and a file
// no run may touch, arranged further by `steps`. Only the outputs the command
// line names may change, and only after a run that has started.
enum class Ending {
    Normal,   // the outputs of the names.dat form, the console too
    Refused,  // at its files: no file changed, one diagnostic line
    Failed,   // after the start: every output empty, the diagnostic last
};

struct DeckRunCase {
    const char* title;
    std::vector<std::string> arguments;
    const char* steps;  // see arrange()
    Ending ending;
    std::array<const char*, 3> outputs;  // where report, results and log land
    std::string diagnostic;              // of a run that does not end normally
    // Where the CSV tables of layers, points and areas land, with --csv.
    std::array<const char*, 3> tables = {};
};

// The CSV tables of the deck by the library: layers, points, areas.
std::array<std::string, 3> libraryTables(const std::string& deckText) {
    std::istringstream deck(deckText);
    std::ostringstream echo, log, layers, points, areas;
    auto run = readDeck(deck, "deck.dat", echo);
    if (passedAreaChecks(*run)) compute(*run, log);
    writeCsv(*run, layers, points, areas);
    return {layers.str(), points.str(), areas.str()};
}

void PrintTo(const DeckRunCase& c, std::ostream* os) {
    *os << commandOf(c.arguments);
    if (*c.steps != '\0') *os << "; " << c.steps;
    if (c.ending == Ending::Normal)
        *os << " -> " << c.outputs[0] << ", " << c.outputs[1] << ", " << c.outputs[2];
    else
        *os << " -> " << testing::diagnosticOf(c.diagnostic);
}

class DeckRunTest : public ::testing::TestWithParam<DeckRunCase> {};

TEST_P(DeckRunTest, WritesOnlyTheOutputsItNames) {
    const DeckRunCase& c = GetParam();
    const auto normal = namesFileRun(kDeck);
    const auto tables = libraryTables(kDeck);
    const bool csv = c.tables[0] != nullptr;
    ProgramRun r;
    prepareScene(r, kStandardNames, c.steps);
    auto expected = snapshot(r);
    const int status = runClean(r, RLIM_INFINITY, c.arguments);
    const std::string console = r.console();
    switch (c.ending) {
        case Ending::Normal:
            EXPECT_EQ(status, 0) << console;
            EXPECT_EQ(console, normal.console);
            for (std::size_t k = 0; k < c.outputs.size(); ++k) {
                expected[c.outputs[k]] = "file holding " + testing::quoted(normal.outputs[k]);
                if (csv) expected[c.tables[k]] = "file holding " + testing::quoted(tables[k]);
            }
            break;
        case Ending::Refused:
            EXPECT_EQ(status, 1);
            EXPECT_EQ(console, c.diagnostic + "\r\n");
            break;
        case Ending::Failed:
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(console.ends_with("\r\n" + c.diagnostic + "\r\n")) << console;
            for (const char* output : c.outputs)
                expected[output] = "file holding " + testing::quoted(std::string());
            for (const char* table : c.tables)
                if (table != nullptr) expected[table] = "file holding " + testing::quoted("");
            break;
    }
    EXPECT_EQ(snapshot(r), expected);
}

std::string sameAsTheDeck(int unit, const std::string& name) {
    return "severe (30): open failure, unit " + std::to_string(unit) + ", file " + name +
           " (the same file as the input deck, unit 5)";
}

const std::string kLongPrefix(250, 'p');

const DeckRunCase kDeckRuns[] = {
    // Where the outputs land.
    {"DefaultPrefixIsTheDecksName",
     {"deck.dat"},
     "",
     Ending::Normal,
     {"deck-report.txt", "deck-results.dat", "deck-log.txt"},
     ""},
    {"DeckInAnotherFolderWritesInTheWorkingDirectory",
     {"site/tank.dat"},
     "mkdir site; deck site/tank.dat",
     Ending::Normal,
     {"tank-report.txt", "tank-results.dat", "tank-log.txt"},
     ""},
    {"PrefixNamesTheOutputs",
     {"deck.dat", "-o", "run1"},
     "",
     Ending::Normal,
     {"run1-report.txt", "run1-results.dat", "run1-log.txt"},
     ""},
    {"PrefixInAFolder",
     {"-o", "out/run1", "deck.dat"},
     "mkdir out",
     Ending::Normal,
     {"out/run1-report.txt", "out/run1-results.dat", "out/run1-log.txt"},
     ""},
    {"PrefixFolderTakesTheDecksName",
     {"site/tank.dat", "-o", "out/"},
     "mkdir site; deck site/tank.dat; mkdir out",
     Ending::Normal,
     {"out/tank-report.txt", "out/tank-results.dat", "out/tank-log.txt"},
     ""},
    {"EarlierOutputsAreReplacedWithoutANamesFile",
     {"deck.dat"},
     "rm names.dat; old deck-report.txt; old deck-results.dat; old deck-log.txt",
     Ending::Normal,
     {"deck-report.txt", "deck-results.dat", "deck-log.txt"},
     ""},
    {"ReportThroughALinkStaysALink",
     {"deck.dat", "-o", "out/"},
     "mkdir keep; old keep/report.txt; mkdir out; symlink out/deck-report.txt ../keep/report.txt",
     Ending::Normal,
     {"keep/report.txt", "out/deck-results.dat", "out/deck-log.txt"},
     ""},
    // Refused at its files: the deck missing, an output that is the deck or
    // cannot be opened; an output made for the check removed again.
    {"MissingDeck",
     {"site/tank.dat"},
     "",
     Ending::Refused,
     {},
     "severe (29): file not found, unit 5, file site/tank.dat"},
    {"MissingDeckShowsTheTabInItsName",
     {"deck\t.dat"},
     "",
     Ending::Refused,
     {},
     "severe (29): file not found, unit 5, file deck\\t.dat"},
    {"DeckThatIsAFolder",
     {"site", "-o", "run1"},
     "mkdir site",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 5, file site (a directory)"},
    {"ReportIsTheDeck",
     {"run1-report.txt", "-o", "run1"},
     "deck run1-report.txt",
     Ending::Refused,
     {},
     sameAsTheDeck(6, "run1-report.txt")},
    {"ResultsIsTheDeckInThePrefixFolder",
     {"out/run1-results.dat", "-o", "out/run1"},
     "mkdir out; deck out/run1-results.dat",
     Ending::Refused,
     {},
     sameAsTheDeck(4, "out/run1-results.dat")},
    {"LogIsALinkToTheDeck",
     {"deck.dat"},
     "old deck-report.txt; symlink deck-log.txt deck.dat",
     Ending::Refused,
     {},
     sameAsTheDeck(7, "deck-log.txt")},
    {"PrefixFolderNotThere",
     {"deck.dat", "-o", "nodir/"},
     "",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 6, file nodir/deck-report.txt (no such folder)"},
    {"LogThatIsAFolderAfterAnEarlierReport",
     {"deck.dat"},
     "old deck-report.txt; mkdir deck-log.txt",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 7, file deck-log.txt (a directory)"},
    {"ReportIsAPipeWithNoReader",
     {"deck.dat"},
     "fifo deck-report.txt",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 6, file deck-report.txt (a pipe with no reader)"},
    {"NameLongerThan255FromThePrefix",
     {"deck.dat", "-o", kLongPrefix},
     "",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 6, file " + kLongPrefix +
         "-report.txt (a name longer than 255 characters)"},
    // Failed after the start: the outputs, new or old, are left empty.
    {"DeckThatIsNoTextFile",
     {"/dev/zero"},
     "old zero-report.txt",
     Ending::Failed,
     {"zero-report.txt", "zero-results.dat", "zero-log.txt"},
     "severe (39): error during read, unit 5, file /dev/zero (line 1, title: a NUL byte in "
     "column 1)"},
    // With the CSV tables of --csv, in both forms: where they land, and the
    // rules of the outputs for them.
    {"CsvBesideADeckRun",
     {"deck.dat", "--csv", "t"},
     "",
     Ending::Normal,
     {"deck-report.txt", "deck-results.dat", "deck-log.txt"},
     "",
     {"t-layers.csv", "t-points.csv", "t-areas.csv"}},
    {"CsvBesideTheNamesFileRun",
     {"--csv", "t"},
     "",
     Ending::Normal,
     {"report.txt", "results.dat", "log.txt"},
     "",
     {"t-layers.csv", "t-points.csv", "t-areas.csv"}},
    {"CsvFolderTakesTheDecksName",
     {"--csv", "tables/", "site/tank.dat", "-o", "out/"},
     "mkdir site; deck site/tank.dat; mkdir out; mkdir tables",
     Ending::Normal,
     {"out/tank-report.txt", "out/tank-results.dat", "out/tank-log.txt"},
     "",
     {"tables/tank-layers.csv", "tables/tank-points.csv", "tables/tank-areas.csv"}},
    {"CsvFolderTakesTheNameOfTheDeckInNamesDat",
     {"--csv", "tables/"},
     "mkdir tables",
     Ending::Normal,
     {"report.txt", "results.dat", "log.txt"},
     "",
     {"tables/deck-layers.csv", "tables/deck-points.csv", "tables/deck-areas.csv"}},
    {"EarlierCsvTablesAreReplaced",
     {"deck.dat", "--csv", "t"},
     "old t-layers.csv; old t-areas.csv",
     Ending::Normal,
     {"deck-report.txt", "deck-results.dat", "deck-log.txt"},
     "",
     {"t-layers.csv", "t-points.csv", "t-areas.csv"}},
    {"CsvLayersTableIsTheDeck",
     {"t-layers.csv", "--csv", "t"},
     "deck t-layers.csv",
     Ending::Refused,
     {},
     sameAsTheDeck(8, "t-layers.csv")},
    {"CsvAreasTableIsALinkToTheDeckOfNamesDat",
     {"--csv", "t"},
     "old t-layers.csv; symlink t-areas.csv deck.dat",
     Ending::Refused,
     {},
     sameAsTheDeck(10, "t-areas.csv")},
    {"CsvPointsTableIsTheNamesFile",
     {"--csv", "t"},
     "symlink t-points.csv names.dat",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 9, file t-points.csv (the same file as the names file, "
     "unit 2)"},
    {"CsvPointsTableIsTheReport",
     {"deck.dat", "--csv", "t"},
     "symlink t-points.csv deck-report.txt",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 9, file t-points.csv (the same file as the report file, "
     "unit 6)"},
    {"CsvAreasTableIsTheLayersTable",
     {"deck.dat", "--csv", "t"},
     "symlink t-areas.csv t-layers.csv",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 10, file t-areas.csv (the same file as the layers CSV "
     "file, unit 8)"},
    {"CsvFolderNotThere",
     {"deck.dat", "--csv", "nodir/"},
     "",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 8, file nodir/deck-layers.csv (no such folder)"},
    {"CsvNameLongerThan255",
     {"--csv", kLongPrefix},
     "",
     Ending::Refused,
     {},
     "severe (30): open failure, unit 8, file " + kLongPrefix +
         "-layers.csv (a name longer than 255 characters)"},
    {"FailedRunEmptiesTheCsvTables",
     {"/dev/zero", "--csv", "t"},
     "old t-points.csv",
     Ending::Failed,
     {"zero-report.txt", "zero-results.dat", "zero-log.txt"},
     "severe (39): error during read, unit 5, file /dev/zero (line 1, title: a NUL byte in "
     "column 1)",
     {"t-layers.csv", "t-points.csv", "t-areas.csv"}},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, DeckRunTest, ::testing::ValuesIn(kDeckRuns),
                         [](const auto& info) { return std::string(info.param.title); });

// A run whose loaded areas failed their checks writes the header rows alone.
TEST(DeckRunCsvTest, FailedAreaChecksLeaveTheHeaderRowsAlone) {
    const std::string deck = readFile(std::string(SETTLE_DECKS_DIR) + "/checks-fail/deck.dat");
    ASSERT_FALSE(deck.empty());
    ProgramRun r;
    r.write("deck.dat", deck);
    ASSERT_EQ(runClean(r, RLIM_INFINITY, {"deck.dat", "--csv", "t"}), 0) << r.console();
    std::istringstream in(deck);
    std::ostringstream echo;
    const std::int32_t system = readDeck(in, "deck.dat", echo)->problem.control.unitSystem;
    EXPECT_EQ(r.read("t-layers.csv"), layerCsvHeader(system) + "\r\n");
    EXPECT_EQ(r.read("t-points.csv"), pointCsvHeader(system) + "\r\n");
    EXPECT_EQ(r.read("t-areas.csv"), areaCsvHeader(system) + "\r\n");
}

// Each example run by name from another folder writes what the names.dat
// form writes, and shows the same console.
class ExampleByNameTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleByNameTest, WritesTheOutputsOfTheNamesFileForm) {
    const std::string name = GetParam();
    const std::string deck = readFile(std::string(SETTLE_EXAMPLES_DIR) + "/" + name + ".dat");
    ASSERT_FALSE(deck.empty());
    const auto expected = namesFileRun(deck);
    ProgramRun r;
    std::filesystem::create_directory(r.path("decks"));
    r.write("decks/" + name + ".dat", deck);
    ASSERT_EQ(runClean(r, RLIM_INFINITY, {"decks/" + name + ".dat"}), 0) << r.console();
    EXPECT_EQ(r.read(name + "-report.txt"), expected.outputs[0]);
    EXPECT_EQ(r.read(name + "-results.dat"), expected.outputs[1]);
    EXPECT_EQ(r.read(name + "-log.txt"), expected.outputs[2]);
    EXPECT_EQ(r.console(), expected.console);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleByNameTest,
                         ::testing::Values("mat-on-layered-clay", "tank-on-soft-clay",
                                           "fill-by-spread-areas"),
                         [](const auto& info) {
                             std::string title = info.param;
                             std::replace(title.begin(), title.end(), '-', '_');
                             return title;
                         });

}  // namespace
}  // namespace settle
