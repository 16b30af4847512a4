// Runs the built program in a fresh temporary directory, as a user would.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace settle::testing {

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
        // The cd affects only the child shell, and coming first it puts console.txt in the run
        // directory.
        std::string command = "cd '" + dir_.string() + "' && '" SETTLE_PROGRAM "' 2> console.txt";
        int status = std::system(command.c_str());
        // An exit status exists only after a normal exit; otherwise the result is -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string console() const { return read("console.txt"); }

  private:
    std::filesystem::path dir_;
};

}  // namespace settle::testing
