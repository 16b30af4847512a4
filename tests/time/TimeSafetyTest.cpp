// What a user can do to settlement-time by mistake: name the deck or the
// consolidation file as the output, run a bad deck or file over an earlier
// output, name a folder, give names with characters no one can see. The
// inputs survive, no earlier output is left standing, no temporary file is
// left, and every name is shown with its invisible characters escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TimeRunner.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runTimeProgram;

// A consolidation file for kTwoPointDeck: both layers consolidate, the load
// on at once.
constexpr const char* kTwoLayerFile =
    "UNITS 2\nTIME DAYS\nTIMES 1 10 100 1000\nBOTTOM UNDRAINED\n"
    "LAYER 1 CLAY 2.0\nLAYER 2 CLAY 1.0\n";

std::vector<std::string> hiddenFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().front() == '.') names.push_back(e.path().filename());
    return names;
}

TEST(TimeSafetyTest, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    ProgramRun r;
    r.write("site.csv", settle::testing::kTwoPointDeck);
    r.write("time.svg", kTwoLayerFile);
    fs::create_symlink("site.csv", r.path("link.svg"));
    fs::create_hard_link(r.path("site.csv"), r.path("hard.html"));
    fs::create_directories(r.path("sub"));
    struct Case {
        std::string output;
        const char* input;  // as the diagnostic names it
    };
    for (const Case& c :
         {Case{"site.csv", "the input deck, unit 5"}, Case{"./site.csv", "the input deck, unit 5"},
          Case{r.path("site.csv").string(), "the input deck, unit 5"},
          Case{"sub/../site.csv", "the input deck, unit 5"},
          Case{"link.svg", "the input deck, unit 5"}, Case{"hard.html", "the input deck, unit 5"},
          Case{"time.svg", "the consolidation file, unit 11"}}) {
        EXPECT_EQ(runTimeProgram(r, "site.csv time.svg -o '" + c.output + "'"), 1) << c.output;
        EXPECT_EQ(r.read("time-console.txt"),
                  "severe (30): open failure, output file " + c.output + " (" + c.input + ")\r\n");
        EXPECT_EQ(r.read("site.csv"), settle::testing::kTwoPointDeck) << c.output;
        EXPECT_EQ(r.read("time.svg"), kTwoLayerFile) << c.output;
    }
    EXPECT_TRUE(fs::is_symlink(r.path("link.svg")));
    EXPECT_TRUE(hiddenFiles(r.dir()).empty());
}

// After a run that writes nothing, no earlier output is left at the name, to
// pass for this run's.
TEST(TimeSafetyTest, AFailedRunLeavesNoEarlierOutput) {
    ProgramRun r;
    const std::string checksFail =
        readFile(fs::path(SETTLE_DECKS_DIR) / "checks-fail" / "deck.dat");
    struct Case {
        const char* name;
        std::string deck;  // written as deck.dat, or none
        std::string file;  // written as time.dat, or none
        std::string said;  // the console's first line, up to its end or the first '('
    };
    for (const Case& c : {
             Case{"no deck", "", kTwoLayerFile,
                  "severe (29): file not found, unit 5, file deck.dat"},
             Case{"a bad deck record", "TITLE\n\n2\n1 1 x 1\n", kTwoLayerFile,
                  "severe (64): input conversion error, unit 5, file deck.dat "},
             Case{"loaded areas failing their checks", checksFail, kTwoLayerFile,
                  "settlement-time: loaded areas failed their checks:"},
             Case{"no consolidation file", settle::testing::kTwoPointDeck, "",
                  "severe (29): file not found, unit 11, file time.dat"},
             Case{"a consolidation file of the other unit system", settle::testing::kTwoPointDeck,
                  "UNITS 1\nTIME DAYS\nTIMES 1\nBOTTOM UNDRAINED\nLAYER 1 FREE\nLAYER 2 FREE\n",
                  "severe ("},
         }) {
        fs::remove(r.path("deck.dat"));
        fs::remove(r.path("time.dat"));
        if (!c.deck.empty()) r.write("deck.dat", c.deck);
        if (!c.file.empty()) r.write("time.dat", c.file);
        for (const char* out : {"old.csv", "old.svg", "old.html"}) {
            const std::string earlier = std::string("an earlier output, ") + out + "\n";
            r.write(out, earlier);
            EXPECT_EQ(runTimeProgram(r, std::string("deck.dat time.dat -o ") + out), 1)
                << c.name << ": " << r.read("time-console.txt");
            const std::string console = r.read("time-console.txt");
            EXPECT_EQ(console.substr(0, c.said.size()), c.said) << c.name;
            EXPECT_EQ(console.find("\r\n"), console.size() - 2) << c.name << ": " << console;
            EXPECT_FALSE(fs::exists(r.path(out))) << c.name;
        }
    }
    EXPECT_TRUE(hiddenFiles(r.dir()).empty());
}

TEST(TimeSafetyTest, AFolderAtTheOutputIsRefusedAndLeftAlone) {
    ProgramRun r;
    r.write("deck.dat", settle::testing::kTwoPointDeck);
    r.write("time.dat", kTwoLayerFile);
    fs::create_directories(r.path("folder.csv"));
    EXPECT_EQ(runTimeProgram(r, "deck.dat time.dat -o folder.csv"), 1);
    EXPECT_EQ(r.read("time-console.txt"),
              "severe (30): open failure, output file folder.csv (a folder)\r\n");
    EXPECT_TRUE(fs::is_directory(r.path("folder.csv")));
    EXPECT_TRUE(fs::is_empty(r.path("folder.csv")));
}

// A tab or a no-break space in a name is shown as an escape in every
// diagnostic that names the file, whichever file it is.
TEST(TimeSafetyTest, NamesAreShownWithTheirInvisibleCharactersEscaped) {
    ProgramRun r;
    r.write("deck.dat", settle::testing::kTwoPointDeck);
    r.write("time.dat", kTwoLayerFile);
    struct Case {
        std::string args;
        std::string said;
    };
    for (const Case& c : {
             Case{"'tab\there.dat' time.dat -o x.csv",
                  "severe (29): file not found, unit 5, file tab\\there.dat\r\n"},
             Case{"deck.dat 'time\xC2\xA0.dat' -o x.csv",
                  "severe (29): file not found, unit 11, file time\\u00A0.dat\r\n"},
             Case{"deck.dat time.dat -o 'no\xC2\xA0"
                  "folder/x.csv'",
                  "severe (30): open failure, output file no\\u00A0folder/x.csv\r\n"},
         }) {
        EXPECT_EQ(runTimeProgram(r, c.args), 1) << c.args;
        EXPECT_EQ(r.read("time-console.txt"), c.said) << c.args;
    }
    EXPECT_FALSE(r.exists("x.csv"));
}

}  // namespace
}  // namespace settle
