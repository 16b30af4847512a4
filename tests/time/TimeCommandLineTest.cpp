// The command line of settlement-time: each mistake told in one line with
// status 2 before any file is looked at; the output's ending choosing what
// is written; --help and --version.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestNames.h"
#include "record/GuidePlace.h"
#include "time/TimeProgram.h"

namespace settle {
namespace {

using namespace settle::timecourse;

// What one run leaves behind. The two streams are kept apart so that a test can tell a mistake,
// which belongs on the console, from help or version text, which belongs in out.
struct Outcome {
    int status;
    std::string out, console;
};

// Runs the program's entry point inside the test process, with string streams in place of the real
// ones. The views in args point into words, which the caller keeps alive until the call returns.
// The words start at the first argument, with no program name before them.
Outcome runMain(const std::vector<std::string>& words) {
    std::vector<std::string_view> args(words.begin(), words.end());
    std::ostringstream out, console;
    const int status = timeMain(args, out, console);
    return {status, out.str(), console.str()};
}

struct Mistake {
    const char* name;
    std::vector<std::string> args;
    const char* said;  // between "settlement-time: " and "; try --help"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Mistake. A failing case is then shown by its name.
void PrintTo(const Mistake& m, std::ostream* os) {
    *os << m.name;
}

class TimeCommandLineMistake : public ::testing::TestWithParam<Mistake> {};

// Compares the whole console text, so a second line or a missing newline fails as surely as a
// wrong word.
TEST_P(TimeCommandLineMistake, IsToldInOneLineWithStatus2) {
    const Mistake& m = GetParam();
    const Outcome o = runMain(m.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.console, std::string("settlement-time: ") + m.said + "; try --help\n");
    EXPECT_EQ(o.out, "");
}

const Mistake kMistakes[] = {
    {"nothing", {}, "no input deck given"},
    {"deck alone", {"deck.dat"}, "no consolidation file given"},
    {"no output", {"deck.dat", "time.dat"}, "no output given: -o FILE.csv, FILE.svg or FILE.html"},
    {"o without value", {"deck.dat", "time.dat", "-o"}, "-o needs a file name"},
    {"o empty", {"deck.dat", "time.dat", "-o", ""}, "-o needs a file name"},
    {"pdf",
     {"deck.dat", "time.dat", "-o", "curves.pdf"},
     "-o curves.pdf: the ending of the output's name chooses what is written, .csv (a table), "
     ".svg (a chart) or .html (a page), not .pdf; name it FILE.csv, FILE.svg or FILE.html"},
    {"htm",
     {"deck.dat", "time.dat", "-o", "page.htm"},
     "-o page.htm: the ending of the output's name chooses what is written, .csv (a table), "
     ".svg (a chart) or .html (a page), not .htm; name it FILE.csv, FILE.svg or FILE.html"},
    {"no ending in a dotted folder",
     {"deck.dat", "time.dat", "-o", "site.v2/curves"},
     "-o site.v2/curves: the ending of the output's name chooses what is written, .csv (a "
     "table), .svg (a chart) or .html (a page), not a name without an ending; name it "
     "FILE.csv, FILE.svg or FILE.html"},
    {"tab in the name",
     {"deck.dat", "time.dat", "-o", "a\tb.txt"},
     "-o a\\tb.txt: the ending of the output's name chooses what is written, .csv (a table), "
     ".svg (a chart) or .html (a page), not .txt; name it FILE.csv, FILE.svg or FILE.html"},
    {"unknown option",
     {"deck.dat", "time.dat", "--colour", "-o", "x.csv"},
     "unknown option '--colour'"},
    {"third file",
     {"deck.dat", "time.dat", "more.dat", "-o", "x.csv"},
     "only one deck and one consolidation file, please: 'more.dat'"},
    {"invisible space",
     {"deck.dat", "time.dat", "\xC2\xA0x.dat", "-o", "x.csv"},
     "only one deck and one consolidation file, please: '\\u00A0x.dat'"},
};

INSTANTIATE_TEST_SUITE_P(Lines, TimeCommandLineMistake, ::testing::ValuesIn(kMistakes),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, and the row names hold spaces. The resulting names must also
                             // differ from one another.
                             return settle::testing::caseName(info.param.name);
                         });

TEST(TimeCommandLineTest, TheOutputsEndingChoosesWhatIsWritten) {
    struct Case {
        std::vector<std::string_view> args;
        OutputKind kind;
    };
    // The cases also show that -o may stand before, between or after the two files, that the
    // ending's case does not matter, and that the last -o wins: x.csv followed by out/Page.Html
    // gives a page.
    for (const Case& c :
         {Case{{"d", "c", "-o", "t.csv"}, OutputKind::Csv},
          Case{{"-o", "T.SVG", "d", "c"}, OutputKind::Svg},
          Case{{"d", "-o", "x.csv", "c", "-o", "out/Page.Html"}, OutputKind::Page}}) {
        const ParsedTimeArguments parsed = parseTimeArguments(c.args);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.deck, "d");
        EXPECT_EQ(parsed.options.consolidation, "c");
        EXPECT_EQ(parsed.options.kind, c.kind) << parsed.options.output;
    }
}

TEST(TimeCommandLineTest, HelpAndVersion) {
    const Outcome version = runMain({"--version"});
    EXPECT_EQ(version.status, 0);
    // The strings are joined at compile time, so SETTLE_VERSION has to expand to a string literal.
    EXPECT_EQ(version.out, "settlement-time " SETTLE_VERSION "\n");
    for (const char* help : {"--help", "-h"}) {
        // Asked for with mistakes after it, the help is still given.
        const Outcome o = runMain({help, "--colour"});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.console, "");
        EXPECT_EQ(o.out, std::string(timeUsage()) + "\nDocumentation: " + guidePlace() + "\n");
    }
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the usage begins with this text.
    EXPECT_EQ(
        std::string(timeUsage()).rfind("usage: settlement-time DECK CONSOLIDATION-FILE -o ", 0),
        0u);
}

}  // namespace
}  // namespace settle
