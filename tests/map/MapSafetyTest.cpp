// What a user can do to the map program by mistake: name the deck as the
// map, run a bad deck over an old map, fill the disk or hit the file size
// limit, stop the program, write the map through a symbolic link or to a
// device or pipe, ask for more threads than the system gives. The deck
// survives, no stale or partial map and no temporary file is left, a link
// stays a link, and the grid is the same with however many threads start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <system_error>
#include <thread>

#include "MapRunner.h"
#include "map/MapProgram.h"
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

// Files in a folder whose names start with a dot: the map's temporary
// files, which must never outlive a run.
std::vector<std::string> hiddenFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().front() == '.') names.push_back(e.path().filename());
    return names;
}

// What a wait status says, for a failed expectation.
std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// Runs the map program in the run's folder as runMapProgram does, once
// `prepare` has set up its process (a limit, a signal); SIGXFSZ starts at its
// default action, as a shell leaves it, and a program that hangs is ended by
// SIGALRM after a minute. Returns the wait status, so that an end by a signal
// shows as such.
int runMapProcess(const ProgramRun& r, const std::vector<std::string>& args,
                  const std::function<void()>& prepare = {}) {
    std::vector<std::string> words = {SETTLE_MAP_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string out = r.path("map-out.txt").string();
    const std::string console = r.path("map-console.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int consoleFd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (outFd < 0 || consoleFd < 0 || dup2(outFd, STDOUT_FILENO) < 0 ||
            dup2(consoleFd, STDERR_FILENO) < 0 || chdir(r.dir().c_str()) != 0)
            _exit(126);
        if (prepare) prepare();
        alarm(60);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The file size limit of the map program's process, in bytes.
std::function<void()> sizeLimit(rlim_t bytes) {
    return [bytes] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    };
}

mode_t permissions(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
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
    EXPECT_TRUE(hiddenFiles(r.dir()).empty());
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
                          Case{checksFail, 1}}) {            // areas fail their checks
        fs::remove(r.path("deck.dat"));
        if (!c.deck.empty()) r.write("deck.dat", c.deck);
        for (const char* out : {"map.svg", "site.html", "map.dxf"}) {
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
    EXPECT_TRUE(hiddenFiles(r.dir()).empty());
}

// A write that fails part-way (here at the file size limit, which fails a
// write as a full disk does, SIGXFSZ being the program's to ignore) leaves
// neither a partial map nor the earlier one, nor the temporary file; the
// diagnostic names the map file. Through a link, the earlier map at the
// link's file is removed and the link kept.
TEST(MapSafetyTest, AWriteThatFailsPartWayLeavesNoPartialMap) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 41 -o whole.svg"), 0);
    ASSERT_GT(fs::file_size(r.path("whole.svg")), 16u * 1024);
    fs::create_directories(r.path("maps"));
    fs::create_symlink("maps/site.svg", r.path("link.svg"));
    for (const std::string output : {"map.svg", "page.html", "map.dxf", "link.svg"}) {
        r.write(output, "<svg>an earlier map</svg>\n");
        const int status =
            runMapProcess(r, {"deck.dat", "--grid", "41", "-o", output}, sizeLimit(16 * 1024));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
            << output << ": " << describeStatus(status);
        EXPECT_EQ(r.read("map-console.txt"),
                  "severe (38): error during write, map file " + output + "\r\n");
        EXPECT_FALSE(r.exists(output)) << output;
    }
    EXPECT_TRUE(fs::is_symlink(r.path("link.svg")));
    EXPECT_TRUE(hiddenFiles(r.dir()).empty());
    EXPECT_TRUE(hiddenFiles(r.path("maps")).empty());
    // The device of a full disk: written directly, never replaced.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 -o /dev/full"), 1);
        EXPECT_EQ(r.read("map-console.txt"),
                  "severe (38): error during write, map file /dev/full\r\n");
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

// A program ended by SIGTERM, SIGINT or SIGHUP while its temporary file
// exists removes that file and ends by the signal, leaving the earlier map
// as it was; a signal it was started ignoring (nohup) does not stop it.
TEST(MapSafetyTest, AnEndingSignalLeavesNoTemporaryFile) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    map::MapOptions options;
    options.deck = r.path("deck.dat").string();
    options.gridSize = 5;
    options.threads = 1;
    options.output = r.path("reference.svg").string();
    std::ostringstream console;
    ASSERT_EQ(map::runMap(options, console, false), 0) << console.str();
    const std::string reference = r.read("reference.svg");
    options.output = r.path("map.svg").string();
    const std::string old = "<svg>an earlier map</svg>\n";
    struct Case {
        int signal;
        bool ignoredAtStart;
    };
    for (const Case c :
         {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, false}, Case{SIGHUP, true}}) {
        r.write("map.svg", old);
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(60);
            if (c.ignoredAtStart) std::signal(c.signal, SIG_IGN);
            map::installMapSignalHandlers();
            std::ostringstream childConsole;
            const map::BeforeReplace stop = [&c](const std::string& temporary) {
                if (access(temporary.c_str(), F_OK) != 0) _exit(3);
                std::raise(c.signal);
            };
            _exit(map::runMap(options, childConsole, false, "1970-01-01", stop));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (c.ignoredAtStart) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
            EXPECT_EQ(r.read("map.svg"), reference);
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
                << c.signal << ": " << describeStatus(status);
            EXPECT_EQ(r.read("map.svg"), old) << c.signal;
        }
        EXPECT_TRUE(hiddenFiles(r.dir()).empty()) << c.signal;
    }
}

// The map replaces the file the output names: a symbolic link (also a chain
// of them, also one whose file does not exist yet) stays a link and its file
// holds the map, with that file's permissions kept; a new file gets those of
// the umask. The temporary file is made beside the link's file.
TEST(MapSafetyTest, AMapThroughALinkKeepsTheLinkAndTheFilesPermissions) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    const std::string date = "SOURCE_DATE_EPOCH=0";
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 5 -o reference.svg", date), 0);
    const std::string reference = r.read("reference.svg");
    fs::create_directories(r.path("maps"));
    const mode_t fresh = 0666 & ~currentUmask();
    struct Case {
        std::string output;
        std::vector<std::pair<std::string, std::string>> links;  // name, target
        std::string file;  // the file the output names, in the run's folder
        mode_t before;     // its permissions before the run; 0: no file yet
        mode_t after;
    };
    const std::string absolute = r.path("maps/deep.svg").string();
    for (const Case& c : {
             Case{"plain.svg", {}, "plain.svg", 0640, 0640},
             Case{"new.svg", {}, "new.svg", 0, fresh},
             Case{"link.svg", {{"link.svg", "maps/site.svg"}}, "maps/site.svg", 0640, 0640},
             Case{"chain.svg",
                  {{"chain.svg", "next.svg"}, {"next.svg", absolute}},
                  "maps/deep.svg",
                  0600,
                  0600},
             // A link's relative target is taken from the link's folder.
             Case{"maps/up.svg", {{"maps/up.svg", "../top.svg"}}, "top.svg", 0, fresh},
         }) {
        for (const auto& [name, target] : c.links) fs::create_symlink(target, r.path(name));
        if (c.before != 0) {
            r.write(c.file, "<svg>an earlier map</svg>\n");
            fs::permissions(r.path(c.file), static_cast<fs::perms>(c.before));
        }
        EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 -o " + c.output, date), 0)
            << r.read("map-console.txt");
        EXPECT_EQ(r.read("map-console.txt"), "settlement-map: map written to " + c.output + "\r\n");
        for (const auto& [name, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(r.path(name))) << name;
            EXPECT_EQ(fs::read_symlink(r.path(name)), target) << name;
        }
        EXPECT_EQ(r.read(c.file), reference) << c.output;
        EXPECT_EQ(permissions(r.path(c.file)), c.after) << c.output;
    }
    EXPECT_TRUE(hiddenFiles(r.dir()).empty());
    EXPECT_TRUE(hiddenFiles(r.path("maps")).empty());
}

// Everything written to a named pipe while `write` runs, read as a slow
// reader would: only once the first bytes have waited in the pipe a while,
// so that a writer that does not wait for its reader fails.
std::string readPipeWhile(const fs::path& pipe, const std::function<void()>& write) {
    // Opened without waiting for a writer, so the writer finds its reader.
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return "(the pipe cannot be opened)";
    std::thread writer(write);
    std::string got;
    for (bool first = true;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0) break;
        if (first) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        first = false;
        char block[65536];
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n > 0) got.append(block, static_cast<std::size_t>(n));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    writer.join();
    ::close(fd);
    return got;
}

// A device or a named pipe at the output, or a link to one, is written
// directly and stays what it is; a pipe that nobody reads is an open failure,
// not a program that waits for ever.
TEST(MapSafetyTest, ADeviceOrAPipeIsWrittenDirectly) {
    ProgramRun r;
    r.write("deck.dat", tankDeck());
    fs::create_symlink("/dev/null", r.path("null.svg"));
    for (const std::string output : {"/dev/null", "null.svg"}) {
        EXPECT_EQ(runMapProgram(r, "deck.dat --grid 5 -o " + output), 0);
        EXPECT_EQ(r.read("map-console.txt"), "settlement-map: map written to " + output + "\r\n");
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_symlink(r.path("null.svg")));

    ASSERT_EQ(mkfifo(r.path("pipe.html").c_str(), 0666), 0);
    const int status = runMapProcess(r, {"deck.dat", "--grid", "5", "-o", "pipe.html"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describeStatus(status);
    EXPECT_EQ(r.read("map-console.txt"),
              "severe (30): open failure, map file pipe.html (a pipe with no reader)\r\n");
    EXPECT_TRUE(fs::is_fifo(r.path("pipe.html")));

    // The page is larger than a pipe holds: the program waits for its reader.
    const std::string date = "SOURCE_DATE_EPOCH=0";
    ASSERT_EQ(runMapProgram(r, "deck.dat --grid 5 -o reference.html", date), 0);
    const std::string reference = r.read("reference.html");
    ASSERT_GT(reference.size(), 64u * 1024);
    int piped = -1;
    const std::string got = readPipeWhile(r.path("pipe.html"), [&] {
        piped = runMapProgram(r, "deck.dat --grid 5 -o pipe.html", date);
    });
    EXPECT_EQ(piped, 0) << r.read("map-console.txt");
    EXPECT_EQ(got.size(), reference.size());
    EXPECT_TRUE(got == reference);
    EXPECT_TRUE(hiddenFiles(r.dir()).empty());
}

// When threads cannot be started, those that did start (or the calling
// thread alone) compute every location, to the same bits.
TEST(MapSafetyTest, TooFewThreadsGiveTheSameGrid) {
    std::vector<PlanPosition> locations;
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
