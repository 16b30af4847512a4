// Runs the settlement-map program next to the main program, in the same
// temporary directory, and reads what each wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace settle::testing {

inline int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the map program in the run's directory with the given arguments; the
// console goes to map-console.txt, the standard output to map-out.txt.
inline int runMapProgram(const ProgramRun& r, const std::string& arguments) {
    const std::string command = "cd '" + r.dir().string() + "' && '" SETTLE_MAP_PROGRAM "' " +
                                arguments + " > map-out.txt 2> map-console.txt";
    return exitStatus(std::system(command.c_str()));
}

// The whitespace-separated words of a text.
inline std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The values of every attribute `name="..."` in a text, in order.
inline std::vector<std::string> attributeValues(const std::string& text, const std::string& name) {
    std::vector<std::string> out;
    const std::string key = " " + name + "=\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t begin = at + key.size();
        out.push_back(text.substr(begin, text.find('"', begin) - begin));
    }
    return out;
}

}  // namespace settle::testing
