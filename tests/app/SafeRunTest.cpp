// What a user can do to the program by mistake: outputs that are the deck,
// names.dat or each other, missing or unopenable files, a full disk, a closed
// console, command-line arguments. After a failure the deck is unchanged and
// every output that exists is empty; after a normal run all three are complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <sstream>

#include "ProgramRunner.h"
#include "TestNames.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::ProgramRun;

// A deck that computes: one footing on one layer.
const std::string kDeck =
    "SAFE RUN FOOTING\n\n1\n1 1 1 1\n1 2.0 120.0 1 1.0\n1 0\n"
    "LINEAR SLOPE\n-1.0\n1 0.0 0.0 1\nSQ\n1 0.0 0.0 2.0 2.0 0.0 2.0 0.0\n0\n1\n";
const std::string kOld = "DATA OF AN EARLIER RUN\n";
const std::array<const char*, 3> kOutputs = {"report.txt", "results.dat", "log.txt"};

// A run directory with the deck, the standard names file and old outputs.
void prepare(const ProgramRun& r, const std::string& names) {
    r.write("names.dat", names);
    r.write("deck.dat", kDeck);
    for (const char* name : kOutputs) r.write(name, kOld);
}

// Every output named in names.dat that exists, and is neither the deck nor
// names.dat, is empty.
void expectOutputsEmpty(const ProgramRun& r) {
    std::istringstream names(r.read("names.dat"));
    std::string name;
    for (int line = 1; std::getline(names, name); ++line) {
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        const fs::path path = r.path(name);
        std::error_code ec;
        if (line == 1 || name.empty() || !fs::is_regular_file(path, ec)) continue;
        if (fs::equivalent(path, r.path("deck.dat")) || fs::equivalent(path, r.path("names.dat")))
            continue;
        EXPECT_EQ(r.read(name), "") << name;
    }
}

// A text with every word longer than 24 characters cut to its start and length,
// so that a 256-character file name prints in a few words.
std::string withLongWordsCut(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        if (word.size() > 24)
            out += std::string(word.substr(0, 8)) + "... (" + std::to_string(word.size()) +
                   " characters)";
        else
            out += word;
        if (end < text.size()) out += ' ';
        start = end + 1;
    }
    return out;
}

// The lines of a names file as a list: "deck.dat, report.txt, results.dat, log.txt".
std::string namesList(std::string_view names) {
    std::string list;
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = names.find('\n', start);
        if (end == std::string_view::npos) end = names.size();
        list += (list.empty() ? "" : ", ") + withLongWordsCut(names.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

// The last line of a console text, the diagnostic, in short.
std::string diagnosticOf(std::string_view console) {
    const std::size_t lineEnd = console.rfind("\r\n");
    if (lineEnd != std::string_view::npos) console.remove_prefix(lineEnd + 2);
    return testing::shortened(withLongWordsCut(console), 110);
}

struct ClashCase {
    const char* title;
    const char* names;  // the names file; links are made by `link`
    const char* link;   // "symlink", "hardlink" or ""
    const char* console;
};

// An output that is another file of the run, by any spelling of its name.
void PrintTo(const ClashCase& c, std::ostream* os) {
    *os << "names " << namesList(c.names);
    if (*c.link != '\0') *os << "; alias.dat a " << c.link << " to deck.dat";
    *os << " -> " << diagnosticOf(c.console);
}

class NameClashTest : public ::testing::TestWithParam<ClashCase> {};

TEST_P(NameClashTest, RefusedBeforeAnyFileIsWritten) {
    const ClashCase& c = GetParam();
    ProgramRun r;
    std::string names = c.names;
    const std::string absolute = r.path("deck.dat").string();
    for (std::size_t at; (at = names.find("ABS")) != std::string::npos;)
        names.replace(at, 3, absolute);
    prepare(r, names);
    if (std::string(c.link) == "symlink") fs::create_symlink("deck.dat", r.path("alias.dat"));
    if (std::string(c.link) == "hardlink")
        fs::create_hard_link(r.path("deck.dat"), r.path("alias.dat"));
    const std::string namesBefore = r.read("names.dat");
    EXPECT_EQ(r.run(), 1);
    std::string expected = c.console;
    for (std::size_t at; (at = expected.find("ABS")) != std::string::npos;)
        expected.replace(at, 3, absolute);
    EXPECT_EQ(r.console(), expected + "\r\n");
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    EXPECT_EQ(r.read("names.dat"), namesBefore);
    expectOutputsEmpty(r);
}

const ClashCase kClashes[] = {
    {"ReportIsTheDeck", "deck.dat\ndeck.dat\nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 6, file deck.dat (the same file as the input deck, unit 5)"},
    {"ResultsIsTheDeckWithDotSlash", "deck.dat\nreport.txt\n./deck.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 4, file ./deck.dat (the same file as the input deck, "
     "unit 5)"},
    {"LogIsTheDeckByAbsolutePath", "deck.dat\nreport.txt\nresults.dat\nABS\n", "",
     "severe (30): open failure, unit 7, file ABS (the same file as the input deck, unit 5)"},
    {"ReportIsASymlinkToTheDeck", "deck.dat\nalias.dat\nresults.dat\nlog.txt\n", "symlink",
     "severe (30): open failure, unit 6, file alias.dat (the same file as the input deck, "
     "unit 5)"},
    {"LogIsAHardLinkToTheDeck", "deck.dat\nreport.txt\nresults.dat\nalias.dat\n", "hardlink",
     "severe (30): open failure, unit 7, file alias.dat (the same file as the input deck, "
     "unit 5)"},
    {"ReportIsTheNamesFile", "deck.dat\nnames.dat\nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 6, file names.dat (the same file as the names file, "
     "unit 2)"},
    {"TwoOutputsShareAName", "deck.dat\nreport.txt\nresults.dat\nreport.txt\n", "",
     "severe (30): open failure, unit 7, file report.txt (the same file as the report file, "
     "unit 6)"},
    {"TwoNewOutputsShareAName", "deck.dat\nreport.txt\nnew.dat\n./new.dat\n", "",
     "severe (30): open failure, unit 7, file ./new.dat (the same file as the results data "
     "file, unit 4)"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, NameClashTest, ::testing::ValuesIn(kClashes),
                         [](const auto& info) { return std::string(info.param.title); });

struct OpenCase {
    const char* title;
    std::string names;
    const char* console;
};

// Files that cannot be found, opened or named end the run before anything is
// written, and every output that exists ends empty.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << "names " << namesList(c.names) << " -> " << diagnosticOf(c.console);
}

class OpenFailureTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFailureTest, EndsWithItsDiagnosticAndEmptyOutputs) {
    const OpenCase& c = GetParam();
    ProgramRun r;
    prepare(r, c.names);
    fs::create_directory(r.path("folder"));
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.console(), std::string(c.console) + "\r\n");
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    EXPECT_FALSE(r.exists("missing.dat")) << "a missing deck must not be created";
    expectOutputsEmpty(r);
}

const std::string kLongName(256, 'n');
const std::string kLongNames = "deck.dat\n" + kLongName + "\nresults.dat\nlog.txt\n";
const std::string kLongConsole = "severe (30): open failure, unit 6, file " + kLongName +
                                 " (a name longer than 255 characters, on line 2 of names.dat)";

const std::string kNulNames =
    std::string("deck.dat\nreport.txt\nres") + '\0' + "ults.dat\nlog.txt\n";

const OpenCase kOpenFailures[] = {
    {"MissingDeckIsNotCreated", "missing.dat\nreport.txt\nresults.dat\nlog.txt\n",
     "severe (29): file not found, unit 5, file missing.dat"},
    {"DeckThatIsADirectory", "folder\nreport.txt\nresults.dat\nlog.txt\n",
     "severe (30): open failure, unit 5, file folder (a directory)"},
    {"ReportInAMissingDirectory", "deck.dat\nno/such/dir/report.txt\nresults.dat\nlog.txt\n",
     "severe (30): open failure, unit 6, file no/such/dir/report.txt"},
    {"LogThatIsADirectory", "deck.dat\nreport.txt\nresults.dat\nfolder\n",
     "severe (30): open failure, unit 7, file folder"},
    {"ShortNamesFileLeavesTheLogUnnamed", "deck.dat\nreport.txt\nresults.dat\n",
     "DATA ERRORS\r\nsevere (30): open failure, unit 7, file  (no name)"},
    {"NameLongerThan255IsRefusedNotCut", kLongNames, kLongConsole.c_str()},
    {"NameWithANulByteIsRefused", kNulNames,
     "severe (30): open failure, unit 4, file res (a NUL byte in the name, in column 4, on line "
     "3 of names.dat)"},
};

INSTANTIATE_TEST_SUITE_P(Files, OpenFailureTest, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(SafeRunTest, MissingNamesFileIsReportedAndNotCreated) {
    ProgramRun r;
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.console(),
              "DATA ERRORS\r\nsevere (29): file not found, unit 2, file names.dat\r\n");
    EXPECT_FALSE(r.exists("names.dat"));
}

TEST(SafeRunTest, NamesFileThatIsADirectoryIsNamed) {
    ProgramRun r;
    fs::create_directory(r.path("names.dat"));
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.console(), "severe (30): open failure, unit 2, file names.dat (a directory)\r\n");
}

TEST(SafeRunTest, UnreadableDeckEmptiesTheOutputs) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ProgramRun r;
    prepare(r, "deck.dat\nreport.txt\nresults.dat\nlog.txt\n");
    fs::permissions(r.path("deck.dat"), fs::perms::none);
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.console(),
              "severe (9): permission to access file denied, unit 5, file deck.dat\r\n");
    fs::permissions(r.path("deck.dat"), fs::perms::owner_all);
    expectOutputsEmpty(r);
}

TEST(SafeRunTest, TrailingBlanksTabsAndCarriageReturnsAreNotPartOfANames) {
    ProgramRun r;
    prepare(r, "deck.dat \t\r\nreport.txt\t\r\nresults.dat  \r\nlog.txt\r\n");
    ASSERT_EQ(r.run(), 0) << r.console();
    for (const char* name : kOutputs) EXPECT_NE(r.read(name), kOld) << name;
    EXPECT_EQ(r.read("results.dat").substr(r.read("results.dat").size() - 5), "END\r\n");
}

// /dev/full accepts the open and refuses every write: each output in turn.
struct FullOutput {
    const char* title;
    int output;  // in kOutputs
};

void PrintTo(const FullOutput& f, std::ostream* os) {
    *os << "/dev/full named for " << kOutputs[static_cast<std::size_t>(f.output)];
}

class DiskFullTest : public ::testing::TestWithParam<FullOutput> {};

TEST_P(DiskFullTest, FailedWriteEmptiesEveryOutput) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    const int k = GetParam().output;
    const int units[] = {6, 4, 7};
    std::string names = "deck.dat\n";
    for (int j = 0; j < 3; ++j) names += (j == k ? std::string("/dev/full") : kOutputs[j]) + "\n";
    ProgramRun r;
    prepare(r, names);
    EXPECT_EQ(r.run(), 1);
    const std::string diagnostic = "severe (38): error during write, unit " +
                                   std::to_string(units[k]) + ", file /dev/full\r\n";
    const std::string console = r.console();
    ASSERT_GE(console.size(), diagnostic.size());
    EXPECT_EQ(console.substr(console.size() - diagnostic.size()), diagnostic);
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    for (int j = 0; j < 3; ++j)
        if (j != k) {
            EXPECT_EQ(r.read(kOutputs[j]), "") << kOutputs[j];
        }
}

INSTANTIATE_TEST_SUITE_P(EachOutput, DiskFullTest,
                         ::testing::Values(FullOutput{"Report", 0}, FullOutput{"Results", 1},
                                           FullOutput{"Log", 2}),
                         [](const auto& info) { return std::string(info.param.title); });

// The console is a pipe whose reader has gone: the echo cannot be written,
// which ends the run like any failed write, with no output left behind.
TEST(SafeRunTest, ClosedConsoleIsAFailedWriteNotASignal) {
    ProgramRun r;
    prepare(r, "deck.dat\nreport.txt\nresults.dat\nlog.txt\n");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(r.dir().c_str()) != 0) ::_exit(120);
        ::dup2(fds[1], 2);
        ::execl(SETTLE_PROGRAM, SETTLE_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    expectOutputsEmpty(r);
}

struct ArgumentCase {
    const char* title;
    const char* arguments;
    int status;
    const char* stdoutHas;   // a text that the standard output holds
    const char* consoleHas;  // a text that the console holds
};

// Arguments never read or write a file of the working directory.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << "foundation-settlement " << c.arguments << " -> status " << c.status;
    if (*c.stdoutHas != '\0')
        *os << ", standard output holds " << testing::quoted(testing::shortened(c.stdoutHas, 40));
    if (*c.consoleHas != '\0')
        *os << ", console holds " << testing::quoted(testing::shortened(c.consoleHas, 40));
}

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, AnswersWithoutTouchingAnyFile) {
    const ArgumentCase& c = GetParam();
    ProgramRun r;
    prepare(r, "deck.dat\nreport.txt\nresults.dat\nlog.txt\n");
    const std::string command = "cd '" + r.dir().string() + "' && '" SETTLE_PROGRAM "' " +
                                c.arguments + " > stdout.txt 2> console.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_NE(r.read("stdout.txt").find(c.stdoutHas), std::string::npos) << r.read("stdout.txt");
    EXPECT_NE(r.console().find(c.consoleHas), std::string::npos) << r.console();
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    for (const char* name : kOutputs) EXPECT_EQ(r.read(name), kOld) << name;
}

const ArgumentCase kArguments[] = {
    {"Help", "--help", 0, "names.dat", ""},
    {"ShortHelp", "-h", 0, "Exit status", ""},
    {"Version", "--version", 0, "foundation-settlement " SETTLE_VERSION "\n", ""},
    {"UnknownOption", "--grid 5", 2, "", "usage: foundation-settlement"},
    {"ADeckNameIsNotAnArgument", "deck.dat", 2, "", "unknown argument 'deck.dat'"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, ArgumentTest, ::testing::ValuesIn(kArguments),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace settle
