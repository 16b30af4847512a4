// What a user can do to the program, by mistake or on purpose: outputs that
// are the deck, names.dat or each other by any route, names that cannot be
// names, missing or unopenable files, a full disk, a file-size limit, a
// closed console, a signal, command-line arguments. A run refused before it
// starts changes no file; after a later failure the deck is unchanged and
// every output is empty; after a normal run all three are complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "RunScene.h"
#include "TestNames.h"
#include "app/CommandLine.h"
#include "app/RunDriver.h"
#include "record/UnitNumbers.h"
#include "record/VisibleName.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::diagnosticOf;
using settle::testing::kDeck;
using settle::testing::kOld;
using settle::testing::kOutputs;
using settle::testing::kPrecious;
using settle::testing::kStandardNames;
using settle::testing::normalOutputs;
using settle::testing::prepare;
using settle::testing::prepareScene;
using settle::testing::ProgramRun;
using settle::testing::runClean;
using settle::testing::snapshot;
using settle::testing::withLongWordsCut;

// The lines of a names file as a list: "deck.dat, report.txt, results.dat, log.txt",
// with the characters no one sees as escapes.
std::string namesList(std::string_view names) {
    std::string list;
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = names.find('\n', start);
        // The last name may lack a newline; taking the end of the text then moves start past it
        // and ends the loop. A newline at the very end adds no empty item to the list.
        if (end == std::string_view::npos) end = names.size();
        // Escapes are made first, so a name is cut by its length as shown: a name of 256 letters n
        // prints as "nnnnnnnn... (256 characters)".
        list += (list.empty() ? "" : ", ") +
                withLongWordsCut(visibleName(names.substr(start, end - start)));
        start = end + 1;
    }
    return list;
}

// One refusal: what the run directory holds at the start and the one text the console must show.
struct RefusalCase {
    // Also the suffix of the test's name, so it must be unique in its table and made of letters,
    // digits and underscores only.
    const char* title;
    // The bytes of names.dat. ABS in it stands for the absolute path of the deck, which is known
    // only once the run directory exists. A std::string, since some cases hold a NUL byte.
    std::string names;
    // Carried out after the names file, the deck, the old outputs and precious.txt are written, so
    // a step may remove, link to or replace any of them.
    const char* steps;  // see arrange()
    // The whole console text but its closing line end, which the test adds. ABS is replaced here
    // as in the names.
    std::string console;
};

// A run refused before it starts: a name that cannot be a name, a file that
// is not there or cannot be opened, an output that is another file of the
// run by any route. Nothing that was there is changed, and nothing is left
// behind that was not.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << "names " << namesList(c.names);
    // Most rows need no extra links or folders, and those print without an empty part between the
    // semicolon and the arrow.
    if (*c.steps != '\0') *os << "; " << c.steps;
    *os << " -> " << diagnosticOf(c.console);
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Builds the scene of one row, runs the real program in it and compares the directory before and
// after. The exit status, the full console text and the untouched directory must all agree, so a
// refusal that prints the right message but has already opened an output for writing still fails.
TEST_P(RefusalTest, ChangesNoFile) {
    const RefusalCase& c = GetParam();
    ProgramRun r;
    std::string names = c.names;
    const std::string absolute = r.path("deck.dat").string();
    // The row is shared and constant, so the marker is replaced in a copy. A diagnostic shows the
    // name as names.dat gives it, which is why the expected text below needs the same replacement.
    for (std::size_t at; (at = names.find("ABS")) != std::string::npos;)
        names.replace(at, 3, absolute);
    prepareScene(r, names, c.steps);
    // Taken after the scene is arranged, so links and folders made by the steps belong to the
    // state that must be kept. The snapshot leaves out console.txt, which the run itself creates.
    const auto before = snapshot(r);
    // 1 is the program's own status for a failed run. A failure to start it gives 120 to 122 and a
    // signal gives 128 or more, so neither passes for a refusal.
    EXPECT_EQ(runClean(r), 1);
    std::string expected = c.console;
    for (std::size_t at; (at = expected.find("ABS")) != std::string::npos;)
        expected.replace(at, 3, absolute);
    // Compared as a whole and not by its end: a refusal prints nothing else, such as the start of
    // the echo of a run.
    EXPECT_EQ(r.console(), expected + "\r\n");
    // Comparing the maps finds a changed file, a new entry, a missing one and a link that was
    // replaced by a file, since a link is recorded by its target and not by what it leads to.
    EXPECT_EQ(snapshot(r), before);
}

// One character over the limit of 255 that the diagnostics state, the shortest name that must be
// refused for its length.
const std::string kLongName(256, 'n');
// 272 characters that name a file that exists.
const std::string kLongPreciousName = [] {
    // Each "./" stays in the same folder, so the name still leads to precious.txt: 130 times 2
    // characters, then the 12 of the file's name, make 272. The snapshot then shows whether the
    // refusal left that file alone.
    std::string name;
    while (name.size() < 260) name += "./";
    return name + "precious.txt";
}();

// The diagnostic for an output that is another file of the run. The unit and the name are those of
// the output refused, and other is the file it collides with: sameAs(6, "deck.dat", "the input
// deck, unit 5") blames the report, not the deck.
std::string sameAs(int unit, const std::string& name, const char* other) {
    return "severe (30): open failure, unit " + std::to_string(unit) + ", file " + name +
           " (the same file as " + other + ")";
}

// The lines of names.dat stand for unit 5 (deck), 6 (report), 4 (results) and 7 (log), in that
// order, and each expected text follows from this. Rows with a NUL byte give the length of the
// literal, since a string built without it would end at the NUL. Rows that name a descriptor rely
// on runClean() leaving only the standard ones open: names.dat is then 3, the deck 4 and the
// report 5.
const RefusalCase kRefusals[] = {
    // The same file by its name.
    {"ReportIsTheDeck", "deck.dat\ndeck.dat\nresults.dat\nlog.txt\n", "",
     sameAs(6, "deck.dat", "the input deck, unit 5")},
    {"ResultsIsTheDeckWithDotSlash", "deck.dat\nreport.txt\n./deck.dat\nlog.txt\n", "",
     sameAs(4, "./deck.dat", "the input deck, unit 5")},
    {"LogIsTheDeckByAbsolutePath", "deck.dat\nreport.txt\nresults.dat\nABS\n", "",
     sameAs(7, "ABS", "the input deck, unit 5")},
    {"ReportIsTheNamesFile", "deck.dat\nnames.dat\nresults.dat\nlog.txt\n", "",
     sameAs(6, "names.dat", "the names file, unit 2")},
    {"TwoOutputsShareAName", "deck.dat\nreport.txt\nresults.dat\nreport.txt\n", "",
     sameAs(7, "report.txt", "the report file, unit 6")},
    {"TwoNewOutputsShareAName", "deck.dat\nreport.txt\nnew.dat\n./new.dat\n", "",
     sameAs(7, "./new.dat", "the results data file, unit 4")},
    // The same file by a link.
    {"ReportIsASymlinkToTheDeck", "deck.dat\nalias.dat\nresults.dat\nlog.txt\n",
     "symlink alias.dat deck.dat", sameAs(6, "alias.dat", "the input deck, unit 5")},
    {"LogIsAHardLinkToTheDeck", "deck.dat\nreport.txt\nresults.dat\nalias.dat\n",
     "hardlink alias.dat deck.dat", sameAs(7, "alias.dat", "the input deck, unit 5")},
    {"ReportIsTheNamesFileByItsDescriptor", "deck.dat\n/proc/self/fd/3\nresults.dat\nlog.txt\n", "",
     sameAs(6, "/proc/self/fd/3", "the names file, unit 2")},
    {"ReportIsTheDeckByItsDescriptor", "deck.dat\n/proc/self/fd/4\nresults.dat\nlog.txt\n", "",
     sameAs(6, "/proc/self/fd/4", "the input deck, unit 5")},
    {"ReportIsTheDeckByDevFd", "deck.dat\n/dev/fd/4\nresults.dat\nlog.txt\n", "",
     sameAs(6, "/dev/fd/4", "the input deck, unit 5")},
    {"ResultsIsTheReportByItsDescriptor", "deck.dat\nreport.txt\n/proc/self/fd/5\nlog.txt\n", "",
     sameAs(4, "/proc/self/fd/5", "the report file, unit 6")},
    {"ResultsIsALinkToTheReportNotYetMade", "deck.dat\nreport.txt\nrl\nlog.txt\n",
     "rm report.txt; symlink rl report.txt", sameAs(4, "rl", "the report file, unit 6")},
    {"ResultsReachesTheReportByDotDotThroughALink",
     "deck.dat\nother/report.txt\nlnk/../report.txt\nlog.txt\n",
     "mkdir other/sub; symlink lnk other/sub",
     sameAs(4, "lnk/../report.txt", "the report file, unit 6")},
    // Names that cannot be names, refused before any file is opened.
    {"NameWithANulByteLeavesItsPrefixAlone",
     std::string("deck.dat\nprecious.txt\0more\nresults.dat\nlog.txt\n", 45), "",
     "severe (30): open failure, unit 6, file precious.txt (a NUL byte in the name, in column "
     "13, on line 2 of names.dat)"},
    {"NameLongerThan255IsRefusedNotCut", "deck.dat\n" + kLongName + "\nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 6, file " + kLongName +
         " (a name longer than 255 characters, on line 2 of names.dat)"},
    {"LongNameOfAnExistingFile", "deck.dat\nreport.txt\n" + kLongPreciousName + "\nlog.txt\n", "",
     "severe (30): open failure, unit 4, file " + kLongPreciousName +
         " (a name longer than 255 characters, on line 3 of names.dat)"},
    {"NamesFileLineLongerThan64KiB", "deck.dat\n" + std::string(70000, 'x') + "\nresults.dat\n", "",
     "severe (603): line too long, unit 2, file names.dat (line 2: more than 65536 characters)"},
    {"ShortNamesFileLeavesTheLogUnnamed", "deck.dat\nreport.txt\nresults.dat\n", "",
     "DATA ERRORS\r\nsevere (30): open failure, unit 7, file  (names.dat has 3 names; it needs "
     "four: deck, report, results data file, log)"},
    {"NamesFileOfOneName", "deck.dat\n", "",
     "DATA ERRORS\r\nsevere (30): open failure, unit 6, file  (names.dat has 1 name; it needs "
     "four: deck, report, results data file, log)"},
    {"EmptyNamesFile", "", "",
     "DATA ERRORS\r\nsevere (30): open failure, unit 5, file  (names.dat has no names; it needs "
     "four: deck, report, results data file, log)"},
    {"EmptyLineAmongFourNamesIsNoName", "deck.dat\n  \nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 6, file  (no name)"},
    // A UTF-8 byte-order mark that an editor put at the start of names.dat is
    // skipped, and a NUL is counted from after it; elsewhere it is part of a name.
    {"ByteOrderMarkBeforeTheFirstName",
     "\xEF\xBB\xBFmissing.dat\nreport.txt\nresults.dat\nlog.txt\n", "",
     "severe (29): file not found, unit 5, file missing.dat"},
    {"NulAfterTheByteOrderMark",
     std::string("\xEF\xBB\xBF"
                 "deck\0.dat\nreport.txt\nresults.dat\nlog.txt\n",
                 44),
     "",
     "severe (30): open failure, unit 5, file deck (a NUL byte in the name, in column 5, on line 1 "
     "of names.dat)"},
    {"ByteOrderMarkBeforeTheSecondName",
     "deck.dat\n\xEF\xBB\xBFno/report.txt\nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 6, file \\uFEFFno/report.txt (no such folder)"},
    // A character no one sees is shown as an escape; visible letters of any
    // script are shown as they are.
    {"TabAndCarriageReturnInsideAName", "old\tdeck\r.dat\nreport.txt\nresults.dat\nlog.txt\n", "",
     "severe (29): file not found, unit 5, file old\\tdeck\\r.dat"},
    {"ControlBytesInHex", "deck\x1B[2J\x7F.dat\nreport.txt\nresults.dat\nlog.txt\n", "",
     "severe (29): file not found, unit 5, file deck\\x1B[2J\\x7F.dat"},
    // U+00A0 no-break space, U+0085 next line, U+200B zero-width space,
    // U+3000 ideographic space, U+E0001 language tag.
    {"InvisibleCharactersByTheirCodePoints",
     "deck\xC2\xA0\xC2\x85\xE2\x80\x8B\xE3\x80\x80\xF3\xA0\x80\x81.dat\nreport.txt\nresults."
     "dat\nlog.txt\n",
     "",
     "severe (29): file not found, unit 5, file deck\\u00A0\\u0085\\u200B\\u3000\\U000E0001.dat"},
    {"NoBreakSpaceAfterTheNameIsKept", "deck.dat\xC2\xA0\nreport.txt\nresults.dat\nlog.txt\n", "",
     "severe (29): file not found, unit 5, file deck.dat\\u00A0"},
    // Latin-1 letters and a no-break space, an overlong "/", a surrogate, a
    // character past U+10FFFF, a stray continuation byte, a character cut short.
    {"BytesThatAreNotUtf8InHex",
     "d\xE9p\xF4t\xA0\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\x80.dat\xE2\x82\nreport.txt\nresults."
     "dat\nlog.txt\n",
     "",
     "severe (29): file not found, unit 5, file "
     "d\\xE9p\\xF4t\\xA0\\xC0\\xAF\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80\\x80.dat\\xE2\\x82"},
    {"VisibleLettersOfAnyScriptAsTheyAre",
     "d\xC3\xA9p\xC3\xB4t-\xD1\x80\xD0\xB0\xD1\x81\xD1\x87\xD1\x91\xD1\x82-\xE6\xB2\x88\xE4\xB8"
     "\x8B-\xF0\x9F\x8F\x97.dat\nreport.txt\nresults.dat\nlog.txt\n",
     "",
     "severe (29): file not found, unit 5, file "
     "d\xC3\xA9p\xC3\xB4t-\xD1\x80\xD0\xB0\xD1\x81\xD1\x87\xD1\x91\xD1\x82-\xE6\xB2\x88\xE4\xB8"
     "\x8B-\xF0\x9F\x8F\x97.dat"},
    // Files that are not there or cannot be opened as they are.
    {"MissingDeckIsNotCreated", "missing.dat\nreport.txt\nresults.dat\nlog.txt\n", "",
     "severe (29): file not found, unit 5, file missing.dat"},
    {"DeckThatIsADirectory", "folder\nreport.txt\nresults.dat\nlog.txt\n", "mkdir folder",
     "severe (30): open failure, unit 5, file folder (a directory)"},
    {"ReportInAMissingDirectory", "deck.dat\nno/such/dir/report.txt\nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 6, file no/such/dir/report.txt (no such folder)"},
    {"ReportInAFolderNamedInvisibly", "deck.dat\nout\xC2\xA0/report.txt\nresults.dat\nlog.txt\n",
     "mkdir out", "severe (30): open failure, unit 6, file out\\u00A0/report.txt (no such folder)"},
    {"ReportBelowAFile", "deck.dat\ndeck.dat/report.txt\nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 6, file deck.dat/report.txt (a name on its path is a file, "
     "not a folder)"},
    {"DeckBelowAFile", "precious.txt/deck.dat\nreport.txt\nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 5, file precious.txt/deck.dat (a name on its path is a "
     "file, not a folder)"},
    {"ReportNamesAFolderNotYetMade", "deck.dat\nout/\nresults.dat\nlog.txt\n", "",
     "severe (30): open failure, unit 6, file out/ (the name of a folder, not of a file)"},
    {"DeckIsALinkToItself", "loop\nreport.txt\nresults.dat\nlog.txt\n", "symlink loop loop",
     "severe (30): open failure, unit 5, file loop (too many symbolic links, or a loop of them)"},
    {"LogIsALoopOfTwoLinks", "deck.dat\nreport.txt\nresults.dat\na\n", "symlink a b; symlink b a",
     "severe (30): open failure, unit 7, file a (too many symbolic links, or a loop of them)"},
    {"ResultsIsALinkToANameTooLong", "deck.dat\nreport.txt\nlnk\nlog.txt\n",
     "symlink lnk "
     "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
     "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
     "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn",
     "severe (30): open failure, unit 4, file lnk (a name too long for the system)"},
    {"LogThatIsADirectory", "deck.dat\nreport.txt\nresults.dat\nfolder\n", "mkdir folder",
     "severe (30): open failure, unit 7, file folder (a directory)"},
    {"ReportIsAPipeWithNoReader", "deck.dat\npipe\nresults.dat\nlog.txt\n", "fifo pipe",
     "severe (30): open failure, unit 6, file pipe (a pipe with no reader)"},
};

// The title names the test in the output, so one row can be run alone with a filter. Without this
// function the rows would only be numbered.
INSTANTIATE_TEST_SUITE_P(Names, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.title); });

// Once the files are open the run has started: after a failure every output
// that is a regular file is empty, and every other file is as it was.
void expectOutputsEmptiedAndTheRestKept(const ProgramRun& r,
                                        const std::map<std::string, std::string>& before,
                                        const std::array<const char*, 3>& outputs = kOutputs) {
    // A copy to cut down: the outputs are checked by their contents and taken out, so that what
    // remains can be compared as one map.
    auto after = snapshot(r);
    for (const char* output : outputs) {
        // Checked through read(), which gives the contents the name leads to; the message names
        // the output, as the loop would not tell which one failed.
        EXPECT_EQ(r.read(output), "") << output;
        after.erase(output);
    }
    // The earlier state held old data in the outputs, which a failed run is meant to lose, so they
    // leave this side of the comparison too.
    auto kept = before;
    for (const char* output : outputs) kept.erase(output);
    // What is left must be equal in both directions: nothing else changed, nothing vanished and no
    // stray file, such as a temporary one, stayed behind.
    EXPECT_EQ(after, kept);
}

// A run that fails after it has started: the diagnostic is the console's
// last line.
struct StartedFailureCase {
    // The test's name suffix, under the same rules as the titles of the refusals.
    const char* title;
    std::string names;
    // When it is empty the run uses the deck of the scene or whatever the first line of names
    // names, such as /dev/zero, and the field deck is ignored.
    std::string deckName;  // a deck of its own, when not empty
    std::string deck;
    // In bytes, for each file the run writes; RLIM_INFINITY sets no limit. runClean() applies it
    // in the child only, so the test's own files are not bound by it.
    rlim_t fileSizeLimit;
    // The last line of the console without its line ends. The echo before it is not compared,
    // unlike in a refusal, where the whole console is.
    std::string diagnostic;
};

void PrintTo(const StartedFailureCase& c, std::ostream* os) {
    *os << "names " << namesList(c.names);
    // RLIM_INFINITY would print as a huge number that says nothing, so only a real limit is shown.
    if (c.fileSizeLimit != RLIM_INFINITY) *os << ", a file-size limit of " << c.fileSizeLimit;
    *os << " -> " << diagnosticOf(c.diagnostic);
}

class StartedFailureTest : public ::testing::TestWithParam<StartedFailureCase> {};

// The counterpart of the refusals: here the files were opened before the failure, so the old data
// of the outputs must be gone while the deck, names.dat and precious.txt stay as they were.
TEST_P(StartedFailureTest, EmptiesEveryOutputAndKeepsTheRest) {
    const StartedFailureCase& c = GetParam();
    ProgramRun r;
    prepareScene(r, c.names, "");
    // Written before the snapshot, so the row's own deck is among the files that must be unchanged
    // after the run.
    if (!c.deckName.empty()) r.write(c.deckName, c.deck);
    const auto before = snapshot(r);
    // A write past the size limit raises SIGXFSZ, which by default kills the process; runClean()
    // would then return 128 plus the signal's number. Status 1 shows that the program met the
    // limit as a failed write.
    EXPECT_EQ(runClean(r, c.fileSizeLimit), 1);
    const std::string console = r.console();
    // The line end in front makes the diagnostic a line of its own, and requires that something
    // was printed before it. A failure before the run started would not pass as one after.
    EXPECT_TRUE(console.ends_with("\r\n" + c.diagnostic + "\r\n")) << console;
    expectOutputsEmptiedAndTheRestKept(r, before);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StartedFailureTest,
    ::testing::Values(
        StartedFailureCase{"DeckThatIsNoTextFileIsFoundAtItsFirstByte",
                           "/dev/zero\nreport.txt\nresults.dat\nlog.txt\n", "", "", RLIM_INFINITY,
                           "severe (39): error during read, unit 5, file /dev/zero (line 1, "
                           "title: a NUL byte in column 1)"},
        StartedFailureCase{"FileSizeLimitIsAFailedWriteNotASignal", kStandardNames, "", "", 4096,
                           "severe (38): error during write, unit 6, file report.txt"},
        // A failure after the start shows a name as a refusal does.
        StartedFailureCase{"DeckFailureShowsAnInvisibleCharacterOfItsName",
                           "bad\xC2\xA0"
                           "deck.dat\nreport.txt\nresults.dat\nlog.txt\n",
                           "bad\xC2\xA0"
                           "deck.dat",
                           "SAFE RUN FOOTING\n\n1\n1 1 1 1\n", RLIM_INFINITY,
                           "severe (24): end-of-file during read, unit 5, file "
                           "bad\\u00A0deck.dat (line 5, soil layer 1)"}),
    [](const auto& info) { return std::string(info.param.title); });

// Outputs are written in place, through what their names lead to: a link
// stays a link, a device stays a device and may take more than one output.
TEST(SafeRunTest, OutputsAreWrittenWhereTheirNamesLead) {
    // The reference comes from a run of the same deck in a directory of its own with plain names,
    // so only the way the outputs are reached differs.
    const auto expected = normalOutputs();
    ProgramRun r;
    // The link's target is relative to the folder out, where the link lies, and keep/report.txt
    // does not exist yet: the run must create it through the link. Results and log both name
    // /dev/null, which must not be refused as two outputs sharing one file.
    prepareScene(r, "deck.dat\nout/report-link\n/dev/null\n/dev/null\n",
                 "mkdir out; mkdir keep; symlink out/report-link ../keep/report.txt");
    ASSERT_EQ(runClean(r), 0) << r.console();
    // A program that wrote a temporary file and renamed it over the output would leave a regular
    // file here, and the report would never reach the folder keep.
    EXPECT_TRUE(fs::is_symlink(r.path("out/report-link")));
    EXPECT_EQ(r.read("keep/report.txt"), expected[0]);
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    EXPECT_EQ(r.read("precious.txt"), kPrecious);
}

// A run interrupted between the writes of its outputs, in a child process of
// its own: the signal, and the output after which it arrives.
struct InterruptCase {
    // The test's name suffix, unique in the table.
    const char* title;
    int signal;
    // The unit whose output has just been written when the signal comes. The outputs are written
    // as 6 (report), 4 (results) and 7 (log), so 6 and 4 leave work to do and 7 does not.
    int afterUnit;
    bool outputsComplete;            // the last output was written before the signal came
    bool ignoredAtStart = false;     // as under nohup: the run goes on
    bool deckOnCommandLine = false;  // foundation-settlement deck.dat, with no names.dat
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << strsignal(c.signal) << (c.ignoredAtStart ? " (ignored at the start)" : "")
        << " after unit " << c.afterUnit << " is written"
        << (c.deckOnCommandLine ? " of a deck named on the command line" : "") << " -> "
        << (c.outputsComplete ? "complete outputs" : "every output empty");
}

// The outputs of `foundation-settlement deck.dat`.
const std::array<const char*, 3> kDeckOutputs = {"deck-report.txt", "deck-results.dat",
                                                 "deck-log.txt"};

// The hook below captures nothing, so it finds the signal and the unit in these two variables.
// They must be set before the fork: the child works on its own copy, and a later change in the
// test process would not reach it.
int interruptSignal = 0;
int interruptAfterUnit = 0;

class InterruptTest : public ::testing::TestWithParam<InterruptCase> {};

// Runs the program's code in a forked child instead of starting the executable, because only a
// direct call can pass the hook that places the signal exactly between two writes. The parent then
// judges how the child ended and what it left in the directory.
TEST_P(InterruptTest, LeavesEveryOutputEmptyUntilTheLastIsComplete) {
    const InterruptCase& c = GetParam();
    const auto expected = normalOutputs();
    ProgramRun r;
    // Both arrays have the same type, so the reference is bound to the chosen one and nothing is
    // copied.
    const auto& outputs = c.deckOnCommandLine ? kDeckOutputs : kOutputs;
    // With the deck as an argument the outputs take their names from it, so old ones are laid
    // under those names, and names.dat is removed to show that this form does without it. The
    // standard outputs stay in the scene and must then be left alone, as the snapshot shows.
    prepareScene(r, kStandardNames,
                 c.deckOnCommandLine
                     ? "rm names.dat; old deck-report.txt; old deck-results.dat; old deck-log.txt"
                     : "");
    // Holds the old outputs, so an output that the interrupted run failed to empty shows up as old
    // data and not as a missing file.
    const auto before = snapshot(r);
    interruptSignal = c.signal;
    interruptAfterUnit = c.afterUnit;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must leave through _exit on every path. Returning would let it go on with the rest
    // of the test program as a second copy, and a plain exit would run the parent's cleanup there.
    if (pid == 0) {
        if (::chdir(r.dir().c_str()) != 0) ::_exit(120);
        // Set before the handlers are installed, the order in which nohup and the program act. The
        // other way round would replace the handler and test nothing of how the installation
        // treats a signal already ignored.
        if (c.ignoredAtStart) std::signal(c.signal, SIG_IGN);
        installInterruptHandlers(nullptr);
        RunHooks hooks;
        // A signal raised by the process itself is delivered before raise returns, so the run
        // cannot get to the next output first. This makes the moment exact, with no waiting or
        // timing.
        hooks.afterOutputWritten = [](int unit) {
            if (unit == interruptAfterUnit) std::raise(interruptSignal);
        };
        std::ostringstream console;
        // The first element takes the place of the program's name, as in main, so the count passed
        // below is 2 for a single argument.
        const char* const arguments[] = {"foundation-settlement", "deck.dat"};
        ::_exit(c.deckOnCommandLine
                    ? runProgram(console, readCommandLine(2, arguments).names, hooks)
                    : runProgram(console, hooks));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An ignored signal must change nothing: the child ends by itself with status 0, and the
    // outputs are checked as complete further down.
    if (c.ignoredAtStart) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        // The child must die of the signal itself, not exit with a number like it, so that a
        // caller sees an interruption. A shell reports this as 128 plus the signal's number, for
        // SIGTERM 128 + 15 = 143, which is the figure in the help text.
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
    }
    // Complete means equal to a normal run byte for byte, so an output cut short by the signal is
    // found as surely as an empty one.
    if (c.outputsComplete) {
        for (std::size_t k = 0; k < outputs.size(); ++k)
            EXPECT_EQ(r.read(outputs[k]), expected[k]) << outputs[k];
        EXPECT_EQ(r.read("deck.dat"), kDeck);
    } else {
        // The outputs of this form are passed on, since the default would check the standard
        // names, which a run with a deck argument does not write.
        expectOutputsEmptiedAndTheRestKept(r, before, outputs);
    }
}

// For SIGTERM after unit 6 the report is already written, yet it must end up empty, because a full
// report beside empty results could be taken for a finished run. After unit 7 nothing is left to
// write, so the same signal must leave all three whole.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest,
                         ::testing::Values(InterruptCase{"TermAfterTheReport", SIGTERM, 6, false},
                                           InterruptCase{"IntAfterTheResults", SIGINT, 4, false},
                                           InterruptCase{"HupAfterTheReport", SIGHUP, 6, false},
                                           InterruptCase{"TermAfterTheLog", SIGTERM, 7, true},
                                           InterruptCase{"HupIgnoredAtTheStart", SIGHUP, 6, true,
                                                         true},
                                           InterruptCase{"TermAfterTheResultsOfADeckArgument",
                                                         SIGTERM, 4, false, false, true},
                                           InterruptCase{"TermAfterTheLogOfADeckArgument", SIGTERM,
                                                         7, true, false, true}),
                         [](const auto& info) { return std::string(info.param.title); });

// The CSV tables are outputs of the run too: an interruption before the last
// of them is written leaves all six empty, the earlier tables included.
TEST(SafeRunTest, InterruptionBeforeTheLastCsvTableEmptiesEveryOutput) {
    // The prefix "t" passed to runProgram() gives these names. They are listed here because the
    // check of the standard outputs does not cover them.
    const std::array<const char*, 3> tables = {"t-layers.csv", "t-points.csv", "t-areas.csv"};
    // Without tables a signal after the log finds the run complete and keeps its outputs; with
    // tables still to come the same moment counts as unfinished. The second value interrupts when
    // some tables are written and the last is not.
    for (const int afterUnit : {kLogUnit, kPointsCsvUnit}) {
        ProgramRun r;
        // Two tables hold old data and t-points.csv does not exist, so both the emptying of a file
        // and the making of a new one are covered.
        prepareScene(r, kStandardNames, "old t-layers.csv; old t-areas.csv");
        const auto before = snapshot(r);
        interruptSignal = SIGTERM;
        interruptAfterUnit = afterUnit;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::chdir(r.dir().c_str()) != 0) ::_exit(120);
            installInterruptHandlers(nullptr);
            // The same hook as in InterruptTest, set through the same two variables, with a new
            // fork for each moment.
            RunHooks hooks;
            hooks.afterOutputWritten = [](int unit) {
                if (unit == interruptAfterUnit) std::raise(interruptSignal);
            };
            std::ostringstream console;
            ::_exit(runProgram(console, "t", hooks));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "after unit " << afterUnit;
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        // The expected end state is built from the start: everything as before, but with the three
        // tables present and empty.
        auto kept = before;
        for (const char* table : tables) {
            EXPECT_EQ(r.read(table), "") << table << " after unit " << afterUnit;
            // Demands that the table exists as an empty regular file, including t-points.csv,
            // which was not there before. The read above compares only the contents.
            kept[table] = "file holding " + testing::quoted(std::string());
        }
        // Since kept lists the tables as empty, the final comparison covers them too, beside the
        // three standard outputs that this call checks and removes.
        expectOutputsEmptiedAndTheRestKept(r, kept);
    }
}

// The directory starts with nothing in it, not even a deck, so the names file is the first thing
// the program misses.
TEST(SafeRunTest, MissingNamesFileIsReportedAndNotCreated) {
    ProgramRun r;
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.console(),
              "DATA ERRORS\r\nsevere (29): file not found, unit 2, file names.dat\r\n");
    // Opening a file in a mode that creates it would leave an empty names.dat behind, and the next
    // run would then complain of missing names instead of a missing file.
    EXPECT_FALSE(r.exists("names.dat"));
}

// A directory can be opened for reading on Linux and fails only when it is read, so the diagnostic
// has to tell it apart from a file that merely has no names.
TEST(SafeRunTest, NamesFileThatIsADirectoryIsNamed) {
    ProgramRun r;
    fs::create_directory(r.path("names.dat"));
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.console(), "severe (30): open failure, unit 2, file names.dat (a directory)\r\n");
}

// The deck exists but may not be read, so the run is refused before it starts. As with the other
// refusals, the outputs keep the data of the earlier run: the last check expects kOld, not empty
// files.
TEST(SafeRunTest, UnreadableDeckEmptiesTheOutputs) {
    // The superuser reads a file whatever its permissions, so the refusal could not be brought
    // about.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ProgramRun r;
    prepare(r, "deck.dat\nreport.txt\nresults.dat\nlog.txt\n");
    fs::permissions(r.path("deck.dat"), fs::perms::none);
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.console(),
              "severe (9): permission to access file denied, unit 5, file deck.dat\r\n");
    // Gives the owner the file back once the console is checked, so that the deck does not stay
    // unreadable for the rest of the test.
    fs::permissions(r.path("deck.dat"), fs::perms::owner_all);
    for (const char* name : kOutputs) EXPECT_EQ(r.read(name), kOld) << name;
}

// Names files written otherwise than the tests' own that name the same four
// files: the run is the normal one.
struct NamesFileCase {
    const char* title;
    // The bytes of names.dat as an editor might leave them; in every row they must come down to
    // the four standard names.
    std::string names;
};

void PrintTo(const NamesFileCase& c, std::ostream* os) {
    *os << "names.dat holding " << testing::quoted(c.names);
}

class NamesFileTest : public ::testing::TestWithParam<NamesFileCase> {};

// Comparing with the outputs of a normal run shows that each name was read exactly. A blank or
// carriage return left on a name would lead to another file, and the old data in the expected one
// would stay.
TEST_P(NamesFileTest, NamesTheStandardFiles) {
    const auto expected = normalOutputs();
    ProgramRun r;
    prepare(r, GetParam().names);
    ASSERT_EQ(r.run(), 0) << r.console();
    for (std::size_t k = 0; k < kOutputs.size(); ++k)
        EXPECT_EQ(r.read(kOutputs[k]), expected[k]) << kOutputs[k];
    // The last five bytes are END and its line end. This does not lean on the reference run, so
    // results cut short in the same way in both runs would still be found.
    EXPECT_EQ(r.read("results.dat").substr(r.read("results.dat").size() - 5), "END\r\n");
}

// Blanks, tabs and carriage returns at the end of a line are dropped, while the no-break space
// among the refusals is kept as part of the name. The last row also ends without a line end, so
// the fourth name is closed by the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Names, NamesFileTest,
    ::testing::Values(NamesFileCase{"TrailingBlanksTabsAndCarriageReturnsAreNotPartOfANames",
                                    "deck.dat \t\r\nreport.txt\t\r\nresults.dat  \r\nlog.txt\r\n"},
                      NamesFileCase{"ByteOrderMarkAtTheStartIsSkipped",
                                    "\xEF\xBB\xBF"
                                    "deck.dat\nreport.txt\nresults.dat\nlog.txt\n"},
                      NamesFileCase{"ByteOrderMarkAndCrLfLineEnds",
                                    "\xEF\xBB\xBF"
                                    "deck.dat\r\nreport.txt\r\nresults.dat\r\nlog.txt"}),
    [](const auto& info) { return std::string(info.param.title); });

// /dev/full accepts the open and refuses every write: each output in turn.
struct FullOutput {
    const char* title;
    // An index into kOutputs: 0 for the report, 1 for the results, 2 for the log.
    int output;  // in kOutputs
};

void PrintTo(const FullOutput& f, std::ostream* os) {
    *os << "/dev/full named for " << kOutputs[static_cast<std::size_t>(f.output)];
}

class DiskFullTest : public ::testing::TestWithParam<FullOutput> {};

// Names /dev/full for one output and regular files for the other two. The device itself holds
// nothing to empty, so only the others are checked afterwards.
TEST_P(DiskFullTest, FailedWriteEmptiesEveryOutput) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    const int k = GetParam().output;
    // In the order of kOutputs, not of the numbers, so units[k] belongs to the output that k
    // selects.
    const int units[] = {6, 4, 7};
    std::string names = "deck.dat\n";
    // For k = 2 this gives deck.dat, report.txt, results.dat and /dev/full, and the diagnostic
    // must then name unit 7.
    for (int j = 0; j < 3; ++j) names += (j == k ? std::string("/dev/full") : kOutputs[j]) + "\n";
    ProgramRun r;
    prepare(r, names);
    EXPECT_EQ(r.run(), 1);
    const std::string diagnostic = "severe (38): error during write, unit " +
                                   std::to_string(units[k]) + ", file /dev/full\r\n";
    const std::string console = r.console();
    // Stops the test when the console is shorter than the diagnostic: the subtraction below is
    // unsigned and would wrap round to a huge position, at which substr throws.
    ASSERT_GE(console.size(), diagnostic.size());
    EXPECT_EQ(console.substr(console.size() - diagnostic.size()), diagnostic);
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    // For the log, report and results were written in full before the failure and still have to be
    // emptied; for the report, the other two must have lost their old data without being written.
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
    // The reading end is closed before the fork, so neither process holds it and the first write
    // to the pipe fails at once. Left open in either, the writes would be accepted and the run
    // would end normally.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The pipe takes the place of standard error, to which the program writes its console text.
    // The codes 120 and 121 mark a child that never became the program, and cannot be confused
    // with its status 1.
    if (pid == 0) {
        if (::chdir(r.dir().c_str()) != 0) ::_exit(120);
        ::dup2(fds[1], 2);
        ::execl(SETTLE_PROGRAM, SETTLE_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Writing to a pipe without a reader raises SIGPIPE, which kills a process that does nothing
    // about it. A normal exit shows that the failed write came back to the program as an error.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    // The echo fails after the files are open, so this is a failure of a started run: the old data
    // is gone and nothing partial is in its place.
    for (const char* name : kOutputs) EXPECT_EQ(r.read(name), "") << name;
}

struct ArgumentCase {
    const char* title;
    // Put into a shell command as it stands, so quotes and substitutions work: '' passes one empty
    // argument, and "$(printf 'deck\\t.dat')" passes a name with a real tab.
    const char* arguments;  // as a shell reads them
    int status;
    // An empty text is found in any output, so for the mistakes, where it is empty, the standard
    // output is not checked.
    const char* stdoutHas;  // a text that the standard output holds
    // Empty for a request that is answered on the standard output. The lines here end in a bare
    // newline, not in the carriage return and newline of a run's diagnostics.
    const char* console;    // the whole console
};

// Arguments never read or write a file of the working directory.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << "foundation-settlement " << c.arguments << " -> status " << c.status;
    if (*c.stdoutHas != '\0')
        *os << ", standard output holds " << testing::quoted(testing::shortened(c.stdoutHas, 40));
    if (*c.console != '\0') *os << ", console " << testing::quoted(c.console);
}

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

// A full scene is laid out, so a program that fell back to names.dat after a mistake in its
// arguments would find everything it needs to run, and would give itself away by changing the
// outputs.
TEST_P(ArgumentTest, AnswersWithoutTouchingAnyFile) {
    const ArgumentCase& c = GetParam();
    ProgramRun r;
    prepare(r, "deck.dat\nreport.txt\nresults.dat\nlog.txt\n");
    const auto before = snapshot(r);
    // SETTLE_PROGRAM is a string literal and joins with the quotes on either side at compile time.
    // Both paths are in single quotes for the shell, while the arguments are left open to it.
    const std::string command = "cd '" + r.dir().string() + "' && '" SETTLE_PROGRAM "' " +
                                c.arguments + " > stdout.txt 2> console.txt";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit status, so it has to be taken apart like
    // that of waitpid.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_NE(r.read("stdout.txt").find(c.stdoutHas), std::string::npos) << r.read("stdout.txt");
    EXPECT_EQ(r.console(), c.console);
    EXPECT_EQ(r.read("deck.dat"), kDeck);
    for (const char* name : kOutputs) EXPECT_EQ(r.read(name), kOld) << name;
    // Nor is any file made, such as the outputs of the deck named.
    auto after = snapshot(r);
    // The shell made this file for the redirection, so it is no trace of the program. The console
    // file needs no such step, as snapshot() passes over it.
    after.erase("stdout.txt");
    EXPECT_EQ(after, before);
}

// Help and version end with status 0 and a mistake in the arguments with 2, apart from the 1 of a
// run that fails. The row with a tab shows that messages about arguments escape invisible
// characters as the file diagnostics do: the shell passes a real tab and the console shows \t.
const ArgumentCase kArguments[] = {
    {"Help", "--help", 0, "names.dat", ""},
    {"HelpGivesTheRunOfADeck", "--help", 0,
     "usage: foundation-settlement DECK [-o PREFIX]  run DECK\n", ""},
    {"HelpGivesTheStatusOfAnInterruptedRun", "--help", 0,
     "130, 143 or 129 after an interruption\nby SIGINT, SIGTERM or SIGHUP (every output is then "
     "empty).",
     ""},
    {"ShortHelp", "-h", 0, "Exit status", ""},
    {"Version", "--version", 0, "foundation-settlement " SETTLE_VERSION "\n", ""},
    // A mistake is one line that says what is wrong.
    {"UnknownOption", "--grid 5", 2, "",
     "foundation-settlement: unknown option '--grid'; try --help\n"},
    {"AnEmptyArgument", "''", 2, "", "foundation-settlement: unknown argument ''; try --help\n"},
    {"AnArgumentWithATab", "deck.dat \"$(printf 'deck\\t.dat')\"", 2, "",
     "foundation-settlement: two decks, 'deck.dat' and 'deck\\t.dat': a run takes one; try "
     "--help\n"},
    {"VersionWithADeckName", "--version deck.dat", 2, "",
     "foundation-settlement: '--version' takes no other argument, not 'deck.dat'; try --help\n"},
    {"HelpAndVersionTogether", "--help --version", 2, "",
     "foundation-settlement: '--help' takes no other argument, not '--version'; try --help\n"},
    {"DeckAndHelpTogether", "deck.dat -h", 2, "",
     "foundation-settlement: '-h' takes no other argument, not 'deck.dat'; try --help\n"},
    // The mistakes of a run of a deck named on the command line.
    {"TwoDecks", "deck.dat -o run other.dat", 2, "",
     "foundation-settlement: two decks, 'deck.dat' and 'other.dat': a run takes one; try "
     "--help\n"},
    {"ADashAloneIsAnOption", "-", 2, "",
     "foundation-settlement: unknown option '-' (a deck whose name starts with '-' is written "
     "./-); try --help\n"},
    {"ADeckStartingWithADashIsAnOption", "-deck.dat", 2, "",
     "foundation-settlement: unknown option '-deck.dat' (a deck whose name starts with '-' is "
     "written ./-deck.dat); try --help\n"},
    {"PrefixWithoutAValue", "deck.dat -o", 2, "",
     "foundation-settlement: '-o' needs a prefix of the outputs' names; try --help\n"},
    {"PrefixThatIsEmpty", "deck.dat -o ''", 2, "",
     "foundation-settlement: '-o' needs a prefix of the outputs' names, not an empty one; try "
     "--help\n"},
    {"PrefixThatIsAnOption", "-o --help deck.dat", 2, "",
     "foundation-settlement: '-o' needs a prefix of the outputs' names, not the option "
     "'--help'; try --help\n"},
    {"PrefixGivenTwice", "-o a deck.dat -o b", 2, "",
     "foundation-settlement: '-o' given twice; try --help\n"},
    {"PrefixWithoutADeck", "-o run", 2, "",
     "foundation-settlement: '-o' without a deck: name the deck to run; try --help\n"},
    // The mistakes of --csv, in either form.
    {"CsvWithoutAValue", "deck.dat --csv", 2, "",
     "foundation-settlement: '--csv' needs a prefix of the CSV files' names; try --help\n"},
    {"CsvWithoutAValueInTheNamesFileForm", "--csv", 2, "",
     "foundation-settlement: '--csv' needs a prefix of the CSV files' names; try --help\n"},
    {"CsvThatIsEmpty", "--csv '' deck.dat", 2, "",
     "foundation-settlement: '--csv' needs a prefix of the CSV files' names, not an empty one; "
     "try --help\n"},
    {"CsvThatIsAnOption", "deck.dat --csv -o run", 2, "",
     "foundation-settlement: '--csv' needs a prefix of the CSV files' names, not the option "
     "'-o'; try --help\n"},
    {"CsvGivenTwice", "--csv a --csv b", 2, "",
     "foundation-settlement: '--csv' given twice; try --help\n"},
    {"CsvWithHelp", "--help --csv run", 2, "",
     "foundation-settlement: '--help' takes no other argument, not '--csv'; try --help\n"},
    {"PrefixWithoutADeckBesideCsv", "--csv tables -o run", 2, "",
     "foundation-settlement: '-o' without a deck: name the deck to run; try --help\n"},
};

// The titles name the tests here too, so each must be unique among the argument rows.
INSTANTIATE_TEST_SUITE_P(CommandLine, ArgumentTest, ::testing::ValuesIn(kArguments),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace settle
