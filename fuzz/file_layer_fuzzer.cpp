// Runs the main program's file handling with arbitrary bytes as names.dat, in
// a child process of its own, inside a scratch folder that holds a small tree
// of files, folders, symbolic and hard links and descriptors of the harness.
// Afterwards every file that no output name leads to is byte-identical, the
// deck and names.dat are never changed, and after a failed run every output
// is either as it was (the run was refused) or empty.
//
// Safe to run as root: every link of the tree leads into the scratch folder
// (checked with realpath before it is made), and an input whose names could
// lead outside it is not run. No signal handler is installed here.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunDriver.h"
#include "record/DiscardingStream.h"

namespace {

namespace fs = std::filesystem;

// A deck that computes, so that some runs write their outputs.
const char* const kDeck =
    "FILE LAYER FOOTING\n\n1\n1 1 1 1\n1 2.0 120.0 1 1.0\n1 0\n"
    "LINEAR SLOPE\n-1.0\n1 0.0 0.0 1\nSQ\n1 0.0 0.0 2.0 2.0 0.0 2.0 0.0\n0\n1\n";
const char* const kOld = "DATA OF AN EARLIER RUN\n";

// The descriptors the harness holds open in the child, for /proc/self/fd names.
constexpr int kHeldPrecious = 10;
constexpr int kHeldInner = 11;

// The fuzzer's standard error, kept for the harness's own messages; no name
// of an input reaches it.
constexpr int kHarnessErrors = 12;

[[noreturn]] void violated(const char* what, const std::string& name) {
    const std::string line =
        "file layer invariant broken: " + std::string(what) + ": " + name + "\n";
    (void)!::write(kHarnessErrors, line.data(), line.size());
    std::abort();
}

void writeFile(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool within(const std::string& path, const std::string& root) {
    return path == root || path.starts_with(root + "/");
}

// A symbolic link, made only when its target lies in the scratch folder.
void confinedSymlink(const std::string& target, const std::string& name, const std::string& root) {
    const fs::path resolved = fs::path(name).parent_path() / target;
    char real[PATH_MAX];
    std::string parent = resolved.parent_path().string();
    if (parent.empty()) parent = ".";
    if (::realpath(parent.c_str(), real) == nullptr || !within(real, root))
        violated("a link of the tree would leave the scratch folder", name);
    fs::create_symlink(target, name);
}

// The tree every input runs in.
void buildTree(const std::string& root) {
    writeFile("deck.dat", kDeck);
    writeFile("precious.txt", "PRECIOUS\n");
    for (const char* name : {"report.txt", "results.dat", "log.txt"}) writeFile(name, kOld);
    fs::create_directory("sub");
    writeFile("sub/inner.txt", "INNER\n");
    writeFile("sub/report.txt", kOld);
    fs::create_hard_link("deck.dat", "hard-deck");
    confinedSymlink("deck.dat", "link-deck", root);
    confinedSymlink("sub", "link-sub", root);
    confinedSymlink("report.txt", "link-report", root);
    confinedSymlink("sub/new.txt", "dangling", root);
    confinedSymlink("../precious.txt", "sub/link-up", root);
    if (::mkfifo("pipe", 0644) != 0) violated("mkfifo", "pipe");
    const int precious = ::open("precious.txt", O_RDONLY);
    const int inner = ::open("sub/inner.txt", O_RDONLY);
    if (precious < 0 || inner < 0 || ::dup2(precious, kHeldPrecious) < 0 ||
        ::dup2(inner, kHeldInner) < 0)
        violated("the harness's descriptors", "precious.txt");
    ::close(precious);
    ::close(inner);
}

struct Entry {
    std::string state;  // what the entry is and holds
    dev_t device;
    ino_t inode;
    bool regular;
};

std::map<std::string, Entry> snapshot() {
    std::map<std::string, Entry> entries;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        const std::string name = entry.path().lexically_normal().string();
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) continue;
        std::string state;
        if (S_ISLNK(st.st_mode))
            state = "link " + fs::read_symlink(name).string();
        else if (S_ISREG(st.st_mode))
            state = "file " + readFile(name);
        else
            state = S_ISDIR(st.st_mode) ? "folder" : "other";
        entries[name] = {state, st.st_dev, st.st_ino, S_ISREG(st.st_mode)};
    }
    return entries;
}

// The four names as the program reads them: a byte-order mark at the start
// skipped, lines up to LF, trailing blanks, tabs and carriage returns dropped.
std::vector<std::string> namesOf(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    std::string line;
    while (names.size() < 4 && std::getline(in, line)) {
        const std::size_t end = line.find_last_not_of(" \t\r");
        names.push_back(end == std::string::npos ? std::string() : line.substr(0, end + 1));
    }
    return names;
}

// A descriptor of the run (names.dat, the deck and the outputs take 3 to 9)
// or of the harness's tree, by its /proc/self/fd or /dev/fd name.
bool isDescriptorName(const std::string& name) {
    for (const char* prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        const std::string p = prefix;
        if (!name.starts_with(p) || name.size() > p.size() + 2 ||
            name.find_first_not_of("0123456789", p.size()) != std::string::npos ||
            name.size() == p.size())
            continue;
        const int fd = std::atoi(name.c_str() + p.size());
        return fd >= 3 && fd <= kHeldInner;
    }
    return false;
}

// Whether a name the program may open leads into the scratch folder (or is
// a descriptor of the run, or /dev/null). Names the program refuses for what
// they are never reach the system.
bool confined(const std::string& name, const std::string& root) {
    if (name.empty() || name.size() > 255 || name.find('\0') != std::string::npos) return true;
    if (name == "/dev/null" || isDescriptorName(name)) return true;
    if (name.starts_with("/proc") || name.starts_with("/dev")) return false;
    char real[PATH_MAX];
    if (::realpath(name.c_str(), real) != nullptr) return within(real, root);
    // Not there (yet): its folder must be in the scratch folder, and the
    // last part must be a name, not a step.
    const fs::path path(name);
    const std::string last = path.filename().string();
    if (last == ".." || last == "." || last.empty()) return false;
    std::string parent = path.parent_path().string();
    if (parent.empty()) parent = ".";
    if (::realpath(parent.c_str(), real) != nullptr) return within(real, root);
    return true;  // no such folder: the open fails
}

void checkRun(const std::string& namesText, const std::string& root) {
    const std::vector<std::string> names = namesOf(namesText);
    for (const std::string& name : names)
        if (!confined(name, root)) return;
    writeFile("names.dat", namesText);
    const auto before = snapshot();

    settle::DiscardingStream console;
    const int status = settle::runProgram(console);

    // The files the output names lead to now.
    std::vector<std::pair<dev_t, ino_t>> outputs;
    for (std::size_t k = 1; k < names.size(); ++k) {
        struct stat st {};
        if (!names[k].empty() && names[k].find('\0') == std::string::npos &&
            ::stat(names[k].c_str(), &st) == 0)
            outputs.emplace_back(st.st_dev, st.st_ino);
    }
    const auto after = snapshot();
    bool anyChanged = false;
    bool allOutputsEmpty = true;
    for (const auto& [name, was] : before) {
        const auto now = after.find(name);
        if (now == after.end()) violated("a file of the tree is gone", name);
        const bool changed = now->second.state != was.state;
        if (name == "deck.dat" || name == "hard-deck" || name == "names.dat") {
            if (changed) violated("the deck or names.dat was changed", name);
            continue;
        }
        bool isOutput = false;
        for (const auto& [device, inode] : outputs)
            isOutput = isOutput || (device == was.device && inode == was.inode);
        if (changed && !isOutput) violated("a file that is no output was changed", name);
        anyChanged = anyChanged || changed;
        if (isOutput && was.regular && now->second.state != "file ") allOutputsEmpty = false;
    }
    // A failed run is either refused, changing nothing, or has started and
    // leaves every output empty.
    if (status != 0 && anyChanged && !allOutputsEmpty)
        violated("a failed run left an output that is not empty", names.empty() ? "" : names[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string namesText(reinterpret_cast<const char*>(data), size);
    const pid_t pid = ::fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        // Nothing of the fuzzer's own is reachable from the child.
        ::dup2(2, kHarnessErrors);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
        ::close_range(3, kHarnessErrors - 1, 0);
        ::close_range(kHarnessErrors + 1, ~0U, 0);
        std::string pattern = (fs::temp_directory_path() / "settle-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) ::_exit(0);
        char real[PATH_MAX];
        if (::realpath(".", real) == nullptr) ::_exit(0);
        const std::string root = real;
        buildTree(root);
        checkRun(namesText, root);
        ::close_range(3, kHarnessErrors - 1, 0);
        if (::chdir("/") == 0) {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    return 0;
}
