// Runs the built program in a fresh temporary directory, as a user would.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace settle::testing {

// The exit status of a program run through std::system; -1 when it did not
// end by exiting.
inline int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// Binary mode keeps the "\r\n" that tests compare byte for byte. A file that cannot be opened
// reads as "", the same as an empty one; exists() tells them apart.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class ProgramRun {
  public:
    ProgramRun() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "settle-run-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
        dir_ = mkdtemp(pattern.data());
    }
    ~ProgramRun() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // A copy would share the directory, and whichever was destroyed first would delete it for
    // both.
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& text) const {
        writeFile(path(name), text);
    }
    std::string read(const std::string& name) const { return readFile(path(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    // The standard names file of the tests.
    void writeNames() const { write("names.dat", "deck.dat\nreport.txt\nresults.dat\nlog.txt\n"); }

    // Runs the program; returns its exit status. The console goes to console.txt.
    int run() const {
        std::string command = "cd '" + dir_.string() + "' && '" SETTLE_PROGRAM "' 2> console.txt";
        return exitStatus(std::system(command.c_str()));
    }
    std::string console() const { return read("console.txt"); }

  private:
    std::filesystem::path dir_;
};

}  // namespace settle::testing
