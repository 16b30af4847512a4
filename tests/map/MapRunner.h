// Runs the settlement-map program next to the main program, in the same
// temporary directory, and reads what each wrote.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "settle/settle.h"

namespace settle::testing {

// Runs the map program in the run's directory with the given arguments (and
// environment settings such as "SOURCE_DATE_EPOCH=0"); the console goes to
// map-console.txt, the standard output to map-out.txt.
inline int runMapProgram(const ProgramRun& r, const std::string& arguments,
                         const std::string& environment = "") {
    const std::string command = "cd '" + r.dir().string() + "' && " + environment + " '" +
                                SETTLE_MAP_PROGRAM "' " + arguments +
                                " > map-out.txt 2> map-console.txt";
    return exitStatus(std::system(command.c_str()));
}

// The whitespace-separated words of a text.
inline std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The contents of every element carrying `class="NAME"`, in order.
inline std::vector<std::string> classTexts(const std::string& text, const std::string& name) {
    std::vector<std::string> out;
    const std::string key = "class=\"" + name + "\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t begin = text.find('>', at) + 1;
        out.push_back(text.substr(begin, text.find('<', begin) - begin));
    }
    return out;
}

// A deck's problem as the map program reads it, spread areas included.
inline std::unique_ptr<Problem> readMapProblem(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream echo;
    const std::unique_ptr<Run> run = readDeck(in, "deck.dat", echo);
    return std::make_unique<Problem>(run->problem);
}

// The examples and the test decks, for the tests that run every deck.
inline std::vector<std::filesystem::path> allDecks() {
    namespace fs = std::filesystem;
    std::vector<fs::path> decks;
    for (const auto& e : fs::directory_iterator(SETTLE_EXAMPLES_DIR))
        if (e.path().extension() == ".dat") decks.push_back(e.path());
    for (const auto& e : fs::directory_iterator(SETTLE_DECKS_DIR))
        if (fs::exists(e.path() / "deck.dat")) decks.push_back(e.path() / "deck.dat");
    std::sort(decks.begin(), decks.end());
    return decks;
}

// A test name for a deck: its file's stem or its folder's name.
inline std::string deckName(const std::filesystem::path& deck) {
    std::string n = deck.filename() == "deck.dat" ? deck.parent_path().filename().string()
                                                  : deck.stem().string();
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

// Debian's chromium (or chromium-browser) on PATH, or SETTLE_CHROMIUM; empty
// when there is none. Nothing is ever downloaded.
inline std::string findChromium() {
    namespace fs = std::filesystem;
    if (const char* given = std::getenv("SETTLE_CHROMIUM"); given && *given) return given;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(dir) / name;
            if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
    return {};
}

inline constexpr const char* kNoChromium =
    "no Chromium found (chromium or chromium-browser on PATH, or SETTLE_CHROMIUM): the map was "
    "not rendered; .ci/run installs Debian's chromium when it runs as root";

// The start of a headless Chromium command line with a fresh profile.
inline std::string chromiumCommand(const std::string& chromium,
                                   const std::filesystem::path& profile) {
    std::filesystem::create_directories(profile);
    std::string command =
        (access("/usr/bin/timeout", X_OK) == 0 ? "/usr/bin/timeout 120 '" : "'") + chromium +
        "' --headless --disable-gpu --disable-quic --no-first-run"
        " --disable-background-networking --disable-component-update --disable-sync"
        " --user-data-dir='" +
        profile.string() + "'";
    if (geteuid() == 0) command += " --no-sandbox";
    return command;
}

}  // namespace settle::testing
