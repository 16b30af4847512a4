#include "record/WholeOutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "record/EndingSignals.h"

namespace settle {

namespace {

namespace fs = std::filesystem;

// --- The temporary file and the signals that end the program
//
// The name of the temporary output file while it exists (empty when there
// is none): the one piece of process-wide state of a drawing program, and
// the only one allowed, because the handlers of SIGTERM, SIGINT and SIGHUP
// must find the file to remove and may reach nothing but a fixed buffer. It
// is written only while those signals are blocked, so a handler never reads
// half a name; a program writes one output at a time, from the thread that
// runs it.
char temporaryOutputName[PATH_MAX] = {};

extern "C" void removeTemporaryAndEnd(int signal) {
    if (temporaryOutputName[0] != '\0') ::unlink(temporaryOutputName);
    endBySignal(signal);
}

// Creates the temporary file from `pattern` (ending in XXXXXX), its name
// known to the handlers from the moment it exists. -1, with errno, when it
// cannot be made.
int createTemporaryOutput(const std::string& pattern) {
    if (pattern.size() >= sizeof temporaryOutputName) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const EndingSignalsBlocked blocked;
    std::memcpy(temporaryOutputName, pattern.c_str(), pattern.size() + 1);
    const int fd = ::mkstemp(temporaryOutputName);
    const int error = errno;
    if (fd < 0) temporaryOutputName[0] = '\0';
    errno = error;
    return fd;
}

void removeTemporaryOutput() {
    const EndingSignalsBlocked blocked;
    ::unlink(temporaryOutputName);
    temporaryOutputName[0] = '\0';
}

// Renames the complete temporary file over `target`; false, with the
// temporary file removed, when it cannot be.
bool replaceByTemporaryOutput(const std::string& target) {
    const EndingSignalsBlocked blocked;
    const bool renamed = ::rename(temporaryOutputName, target.c_str()) == 0;
    if (!renamed) ::unlink(temporaryOutputName);
    temporaryOutputName[0] = '\0';
    return renamed;
}

// --- The output file

// Links followed before the chain is taken to be a loop, as the system does.
constexpr int kMaxLinks = 40;

// The file a name stands for: the name itself, or the end of its chain of
// symbolic links (a link's relative target taken from the link's folder),
// which need not exist yet. False, with errno, for a chain that does not end
// or a link that cannot be read.
bool resolveLinks(const std::string& name, std::string& file) {
    file = name;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) == target.size() || n == 0) {
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        const fs::path link(file);
        if (target.front() != '/' && link.has_parent_path())
            target = (link.parent_path() / target).string();
        file = target;
    }
    errno = ELOOP;
    return false;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A device or a pipe is written as it is. A pipe is opened without waiting,
// so that one nobody reads is an open failure instead of a program that
// never ends; once open, the writes wait for the reader as usual.
void writeDirectly(const OutputLabel& label, const std::string& file, bool pipe,
                   const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | (pipe ? O_NONBLOCK : 0));
    if (fd < 0 && pipe && errno == ENXIO)
        throw outputFailure(FailureKind::Open, label, "a pipe with no reader");
    if (fd < 0) throw outputFailure(FailureKind::Open, label);
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ok =
        flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && writeAll(fd, bytes);
    if (::close(fd) != 0 || !ok) throw outputFailure(FailureKind::Write, label);
}

}  // namespace

Failure outputFailure(FailureKind kind, const OutputLabel& label, std::string_view reason) {
    std::string message =
        std::string(standardMessage(kind)) + ", " + std::string(label.kind) + " " + label.shownName;
    if (!reason.empty()) message += " (" + std::string(reason) + ")";
    return Failure(kind, message);
}

void writeWholeOutput(const std::string& name, const OutputLabel& label, const std::string& bytes,
                      const BeforeReplace& beforeReplace) {
    std::string file;
    if (!resolveLinks(name, file)) throw outputFailure(openFailureKind(errno), label);
    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) throw outputFailure(FailureKind::Open, label, "a folder");
    if (exists && !S_ISREG(st.st_mode)) {
        writeDirectly(label, file, S_ISFIFO(st.st_mode), bytes);
        return;
    }
    mode_t mode = st.st_mode & 0777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const fs::path path(file);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int fd =
        createTemporaryOutput((folder / ("." + path.filename().string() + ".XXXXXX")).string());
    if (fd < 0) throw outputFailure(openFailureKind(errno), label);
    ::fchmod(fd, mode);
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        removeTemporaryOutput();
        throw outputFailure(FailureKind::Write, label);
    }
    if (beforeReplace) beforeReplace(temporaryOutputName);
    if (!replaceByTemporaryOutput(file)) throw outputFailure(FailureKind::Write, label);
}

void removeStaleOutput(const std::string& name) {
    std::string file;
    struct stat st {};
    if (resolveLinks(name, file) && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(file.c_str());
}

void installOutputSignalHandlers() {
    installEndingSignalHandler(removeTemporaryAndEnd);
}

}  // namespace settle
