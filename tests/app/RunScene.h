// The scene of a run of the main program in a temporary directory: a deck,
// a names file, outputs of an earlier run and a file no run may touch, with
// links, folders and pipes arranged around them; a snapshot of every entry,
// and a run with no other descriptor open than the standard ones.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ProgramRunner.h"
#include "TestNames.h"

namespace settle::testing {

// A deck that computes: one footing on one layer.
const std::string kDeck =
    "SAFE RUN FOOTING\n\n1\n1 1 1 1\n1 2.0 120.0 1 1.0\n1 0\n"
    "LINEAR SLOPE\n-1.0\n1 0.0 0.0 1\nSQ\n1 0.0 0.0 2.0 2.0 0.0 2.0 0.0\n0\n1\n";
const std::string kOld = "DATA OF AN EARLIER RUN\n";
const std::array<const char*, 3> kOutputs = {"report.txt", "results.dat", "log.txt"};
const std::string kStandardNames = "deck.dat\nreport.txt\nresults.dat\nlog.txt\n";
const std::string kPrecious = "DATA THAT IS NO OUTPUT OF ANY RUN\n";

// A run directory with the deck, the names file and old outputs.
inline void prepare(const ProgramRun& r, const std::string& names) {
    r.write("names.dat", names);
    r.write("deck.dat", kDeck);
    for (const char* name : kOutputs) r.write(name, kOld);
}

// A text with every word longer than 24 characters cut to its start and length,
// so that a 256-character file name prints in a few words.
inline std::string withLongWordsCut(std::string_view text) {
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

// The last line of a console text, the diagnostic, in short.
inline std::string diagnosticOf(std::string_view console) {
    const std::size_t lineEnd = console.rfind("\r\n");
    if (lineEnd != std::string_view::npos) console.remove_prefix(lineEnd + 2);
    return testing::shortened(withLongWordsCut(console), 110);
}

// Every entry of a run directory as it stands, but the console: the bytes of
// each file, the target of each link, each folder and pipe.
inline std::map<std::string, std::string> snapshot(const ProgramRun& r) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(r.dir())) {
        // Named as listed, not through its links: a link may lead nowhere.
        const std::string name = entry.path().lexically_relative(r.dir()).string();
        if (name == "console.txt") continue;
        const std::filesystem::file_status status = entry.symlink_status();
        if (std::filesystem::is_symlink(status))
            entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
        else if (std::filesystem::is_regular_file(status))
            entries[name] = "file holding " + testing::quoted(r.read(name));
        else if (std::filesystem::is_directory(status))
            entries[name] = "folder";
        else
            entries[name] = "pipe or device";
    }
    return entries;
}

// Runs the program in the run directory as a shell would, with no other
// descriptor open than the three standard ones, so that the files of the run
// are 3 (names.dat), 4 (the deck) and 5, 6, 7 (the outputs); given arguments,
// it reads no names.dat, and the deck is 3 and the outputs 4, 5, 6. Returns
// the exit status, or 128 and the signal's number.
inline int runClean(const ProgramRun& r, rlim_t fileSizeLimit = RLIM_INFINITY,
                    const std::vector<std::string>& arguments = {}) {
    std::vector<char*> argv = {const_cast<char*>(SETTLE_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int console =
            ::open(r.path("console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (console < 0 || ::dup2(console, 2) < 0 || ::chdir(r.dir().c_str()) != 0) ::_exit(120);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
        ::close_range(3, ~0U, 0);
        ::execv(SETTLE_PROGRAM, argv.data());
        ::_exit(122);
    }
    // A run takes milliseconds; one that waits for something is a fault.
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 2000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the run did not end within 10 s";
            return -1;
        }
        ::usleep(5000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Links, folders, pipes and files made before a run: "symlink NAME TARGET",
// "hardlink NAME TARGET", "mkdir NAME", "fifo NAME", "rm NAME", "deck NAME"
// (a copy of the deck), "old NAME" (an output of an earlier run), separated by
// semicolons.
inline void arrange(const ProgramRun& r, std::string_view steps) {
    std::istringstream in{std::string(steps)};
    std::string step;
    while (std::getline(in, step, ';')) {
        std::istringstream words(step);
        std::string verb, name, target;
        words >> verb >> name >> target;
        if (verb == "symlink") std::filesystem::create_symlink(target, r.path(name));
        if (verb == "hardlink") std::filesystem::create_hard_link(r.path(target), r.path(name));
        if (verb == "mkdir") std::filesystem::create_directories(r.path(name));
        if (verb == "fifo") {
            ASSERT_EQ(::mkfifo(r.path(name).c_str(), 0644), 0);
        }
        if (verb == "rm") std::filesystem::remove(r.path(name));
        if (verb == "deck") r.write(name, kDeck);
        if (verb == "old") r.write(name, kOld);
    }
}

// A run directory with the deck, the names file, old outputs and a file that
// no run may touch, arranged further by `steps`.
inline void prepareScene(const ProgramRun& r, const std::string& names, std::string_view steps) {
    prepare(r, names);
    r.write("precious.txt", kPrecious);
    arrange(r, steps);
}

// What a run of a deck by the standard names file writes, to compare with.
struct RunTexts {
    std::array<std::string, 3> outputs;  // report, results, log
    std::string console;
};

inline RunTexts namesFileRun(const std::string& deck) {
    ProgramRun r;
    prepare(r, kStandardNames);
    r.write("deck.dat", deck);
    EXPECT_EQ(runClean(r), 0) << r.console();
    return {{r.read(kOutputs[0]), r.read(kOutputs[1]), r.read(kOutputs[2])}, r.console()};
}

// The outputs of a normal run of the deck.
inline std::array<std::string, 3> normalOutputs() {
    return namesFileRun(kDeck).outputs;
}

}  // namespace settle::testing
