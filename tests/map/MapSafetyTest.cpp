// What a user can do to the map program by mistake: name the deck as the
// map, run a bad deck over an old map, fill the disk, ask for more threads
// than the system gives. The deck survives, no stale or partial map is left
// at the output, and the grid is the same with however many threads start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "MapRunner.h"
#include "map/SettlementGrid.h"

namespace settle {
namespace {

namespace fs = std::filesystem;
using settle::testing::ProgramRun;
using settle::testing::readFile;
using settle::testing::runMapProgram;

std::string tankDeck() {
    return readFile(fs::path(SETTLE_EXAMPLES_DIR) / "tank-on-soft-clay.dat");
}

// Files in the run's folder whose names start with a dot: the map's
// temporary files, which must never outlive a run.
std::vector<std::string> hiddenFiles(const ProgramRun& r) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(r.dir()))
        if (e.path().filename().string().front() == '.') names.push_back(e.path().filename());
    return names;
}

TEST(MapSafetyTest, AnOutputThatIsTheDeckIsRefusedAndTheDeckKept) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    fs::create_symlink("deck.dat", r.path("link.dat"));
    fs::create_hard_link(r.path("deck.dat"), r.path("hard.dat"));
    const std::string absolute = r.path("deck.dat").string();
    for (const std::string& name :
         {std::string("deck.dat"), std::string("./deck.dat"), absolute,
          std::string("sub/../deck.dat"), std::string("link.dat"), std::string("hard.dat")}) {
        fs::create_directories(r.path("sub"));
        EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 -o '" + name + "'"), 1) << name;
        EXPECT_EQ(r.read("map-console.txt"),
                  "severe (30): open failure, map file " + name + " (the input deck, unit 5)\r\n");
        EXPECT_EQ(r.read("deck.dat"), tankDeck()) << name;
    }
    // Named another way round: the deck through the link, the map as the deck.
    EXPECT_EQ(runMapProgram(r, "link.dat --grid 5 -o deck.dat"), 1);
    EXPECT_EQ(r.read("deck.dat"), tankDeck());
    EXPECT_TRUE(hiddenFiles(r).empty());
}

// After any run that draws no map, nothing at the output looks like one:
// an earlier map is removed.
TEST(MapSafetyTest, AFailedRunLeavesNoEarlierMapAtTheOutput) {
    ProgramRun r;
    const std::string old = "<svg>an earlier map</svg>\n";
    struct Case {
        std::string deck;  // written as deck.dat, or none
        int status;
    };
    const std::string checksFail =
        readFile(fs::path(SETTLE_DECKS_DIR) / "checks-fail" / "deck.dat");
    for (const Case& c : {Case{"", 1},                       // no deck
                          Case{"TITLE\n\n2\n1 1 x 1\n", 1},  // a bad record
                          Case{checksFail, 0}}) {            // areas fail their checks
        fs::remove(r.path("deck.dat"));
        if (!c.deck.empty()) r.write("deck.dat", c.deck);
        for (const char* out : {"map.svg", "site.html"}) {
            r.write(out, old);
            EXPECT_EQ(runMapProgram(r, std::string("deck.dat --grid 5 -o ") + out), c.status)
                << r.read("map-console.txt");
            EXPECT_FALSE(r.exists(out)) << out << " after: " << r.read("map-console.txt");
        }
    }
    // A folder at the output is no map: it is left alone.
    r.write("deck.dat", tankDeck());
    fs::create_directories(r.path("folder"));
    EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 -o folder"), 1);
    EXPECT_EQ(r.read("map-console.txt"),
              "severe (30): open failure, map file folder (a folder)\r\n");
    EXPECT_TRUE(fs::is_directory(r.path("folder")));
    EXPECT_TRUE(hiddenFiles(r).empty());
}

// A write that fails part-way (here the file size limit of the shell, which
// fails a write as a full disk does) leaves neither a partial map nor the
// earlier one, nor the temporary file; the diagnostic names the map file.
TEST(MapSafetyTest, AWriteThatFailsPartWayLeavesNoPartialMap) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 41 -o whole.svg"), 0);
    ASSERT_GT(fs::file_size(r.path("whole.svg")), 16u * 1024);
    r.write("map.svg", "<svg>an earlier map</svg>\n");
    // SIGXFSZ ignored: the write returns an error instead of ending the program.
    const std::string command = "cd '" + r.dir().string() +
                                "' && trap '' XFSZ && ulimit -f 16 && '" SETTLE_MAP_PROGRAM
                                "' deck.dat --grid 41 -o map.svg > map-out.txt 2> map-console.txt";
    EXPECT_EQ(settle::testing::exitStatus(std::system(("sh -c \"" + command + "\"").c_str())), 1);
    EXPECT_EQ(r.read("map-console.txt"), "severe (38): error during write, map file map.svg\r\n");
    EXPECT_FALSE(r.exists("map.svg"));
    EXPECT_TRUE(hiddenFiles(r).empty());
    // The device of a full disk: written directly, never replaced.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 -o /dev/full"), 1);
        EXPECT_EQ(r.read("map-console.txt"),
                  "severe (38): error during write, map file /dev/full\r\n");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

// When threads cannot be started, those that did start (or the calling
// thread alone) compute every location, to the same bits.
TEST(MapSafetyTest, TooFewThreadsGiveTheSameGrid) {
    std::vector<map::PlanPoint> locations;
    for (int k = 0; k < 300; ++k) locations.push_back({k * 0.3 - 40.0, k * 0.1 - 10.0});
    const std::unique_ptr<Problem> tank = settle::testing::readMapProblem(tankDeck());
    const std::vector<float> one = map::computeSettlementsAt(*tank, locations, 1);
    ASSERT_GT(*std::max_element(one.begin(), one.end()), 1.0f);
    for (int allowed : {0, 1, 2}) {
        int started = 0;
        const map::ThreadStarter starter = [&](std::function<void()> work) {
            if (started >= allowed)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread(std::move(work));
        };
        EXPECT_EQ(map::computeSettlementsAt(*tank, locations, 8, {}, starter), one)
            << allowed << " threads allowed";
        EXPECT_EQ(started, allowed);
    }
}

}  // namespace
}  // namespace settle
