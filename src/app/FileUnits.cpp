#include "app/FileUnits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ios>
#include <istream>

#include "record/Failure.h"
#include "record/FileIdentity.h"
#include "record/InputFile.h"
#include "record/LineInput.h"
#include "record/UnitNumbers.h"

namespace settle {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r");
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

void closeHeld(HeldFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
}

// The name by which the system reaches an open file again, without looking
// up any name of the user's.
std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// What the open file is; false when it cannot be told.
bool identify(HeldFile& file) {
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return false;
    file.device = static_cast<unsigned long long>(st.st_dev);
    file.inode = static_cast<unsigned long long>(st.st_ino);
    file.regular = S_ISREG(st.st_mode);
    file.characterDevice = S_ISCHR(st.st_mode);
    file.directory = S_ISDIR(st.st_mode);
    file.fifo = S_ISFIFO(st.st_mode);
    return true;
}

// A names file that ends before its four names: how many it holds.
std::string tooFewNamesReason(int given) {
    const std::string has = given == 0   ? "no names"
                            : given == 1 ? "1 name"
                                         : std::to_string(given) + " names";
    return "names.dat has " + has + "; it needs four: deck, report, results data file, log";
}

bool sameFile(const HeldFile& a, const HeldFile& b) {
    return a.fd >= 0 && b.fd >= 0 && a.device == b.device && a.inode == b.inode;
}

[[noreturn]] void sameFileAs(int unit, const std::string& name, int otherUnit) {
    throw Failure(FailureKind::Open, unit, name)
        .because("the same file as " + unitTitle(otherUnit));
}

// Refuses a name that cannot be a name: empty, or longer than a name may be.
// `where` tells the line of names.dat it came from, if it did.
void refuseUnusableName(int unit, const std::string& name, const std::string& where) {
    if (name.empty()) throw Failure(FailureKind::Open, unit, name).because("no name");
    if (name.size() > static_cast<std::size_t>(kMaxNameLength))
        throw Failure(FailureKind::Open, unit, name)
            .because("a name longer than " + std::to_string(kMaxNameLength) + " characters" +
                     where);
}

// Opens a file to be read: names.dat or the deck. A pipe with no writer
// reads as an empty file instead of waiting for one.
HeldFile takeInput(int unit, const std::string& name) {
    HeldFile file;
    file.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) {
        const int error = errno;
        if (error == ENOENT) throw Failure(FailureKind::NotFound, unit, name);
        throw openFailure(error, unit, name);
    }
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (!identify(file) || flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        closeHeld(file);
        throw openFailure(error, unit, name);
    }
    if (file.directory) {
        closeHeld(file);
        throw Failure(FailureKind::Open, unit, name).because("a directory");
    }
    return file;
}

// Looks the output's name up once. An existing file is held by a path-only
// descriptor; a file that does not exist is created, exclusively, and held
// open for writing.
void lookUpOutput(HeldFile& file, int unit, const std::string& name) {
    file.fd = ::open(name.c_str(), O_PATH | O_CLOEXEC);
    if (file.fd < 0 && errno == ENOENT) {
        file.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        // A symbolic link to a file that does not exist yet: the file is
        // made where the link leads.
        if (file.fd < 0 && errno == EEXIST)
            file.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (file.fd >= 0) {
            file.created = true;
            char target[PATH_MAX];
            const ssize_t n = ::readlink(descriptorPath(file.fd).c_str(), target, sizeof target);
            if (n > 0 && static_cast<std::size_t>(n) < sizeof target)
                file.createdPath.assign(target, static_cast<std::size_t>(n));
        }
    }
    if (file.fd < 0) throw openFailure(errno, unit, name);
    if (!identify(file)) throw openFailure(errno, unit, name);
}

// Opens an existing output for writing through the descriptor that holds it.
// It is not cut short here: nothing is changed before every file is taken.
void openForWriting(HeldFile& file, int unit, const std::string& name) {
    if (file.created) return;
    if (file.directory) throw Failure(FailureKind::Open, unit, name).because("a directory");
    const bool fifo = file.fifo;
    const int fd = ::open(descriptorPath(file.fd).c_str(),
                          O_WRONLY | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0));
    if (fd < 0) {
        const int error = errno;
        if (fifo && error == ENXIO)
            throw Failure(FailureKind::Open, unit, name).because("a pipe with no reader");
        throw openFailure(error, unit, name);
    }
    HeldFile writable = file;
    writable.fd = fd;
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ready = flags >= 0 && (!fifo || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) &&
                       identify(writable);
    if (!ready) {
        const int error = errno;
        ::close(fd);
        throw openFailure(error, unit, name);
    }
    if (!sameFile(writable, file)) {
        ::close(fd);
        throw Failure(FailureKind::Open, unit, name)
            .because("replaced by another file as it was opened");
    }
    // The writable descriptor takes the number of the one it replaces, so
    // that the files of a run keep the numbers they were taken with.
    if (::dup3(fd, file.fd, O_CLOEXEC) < 0) {
        const int error = errno;
        ::close(fd);
        throw openFailure(error, unit, name);
    }
    ::close(fd);
}

}  // namespace

RunFiles::~RunFiles() {
    closeHeld(namesFile);
    closeHeld(deck);
    for (HeldFile& output : outputs) closeHeld(output);
}

DescriptorReadBuffer::int_type DescriptorReadBuffer::underflow() {
    for (;;) {
        const ssize_t n = ::read(fd_, block_, sizeof block_);
        if (n < 0 && errno == EINTR) continue;
        // The stream that reads through this buffer takes it for a failed read.
        if (n < 0) throw std::ios_base::failure("read");
        if (n == 0) return traits_type::eof();
        setg(block_, block_, block_ + n);
        return traits_type::to_int_type(block_[0]);
    }
}

OutputUnits outputUnits(const FileNames& names) {
    OutputUnits outputs;
    outputs.units = {{{kReportUnit, &names.report},
                      {kResultsUnit, &names.results},
                      {kLogUnit, &names.log},
                      {kLayersCsvUnit, &names.layersCsv},
                      {kPointsCsvUnit, &names.pointsCsv},
                      {kAreasCsvUnit, &names.areasCsv}}};
    outputs.count = names.csv ? 6 : 3;
    return outputs;
}

FileNames readNames(RunFiles& files, RecordWriter& console) {
    FileNames names;
    try {
        files.namesFile = takeInput(kNamesUnit, kNamesFile);
    } catch (const Failure& failure) {
        if (failure.kind() == FailureKind::NotFound) console.writeRecord("DATA ERRORS");
        throw;
    }
    DescriptorReadBuffer buffer(files.namesFile.fd);
    std::istream in(&buffer);
    std::string* targets[] = {&names.deck, &names.report, &names.results, &names.log};
    const int units[] = {kDeckUnit, kReportUnit, kResultsUnit, kLogUnit};
    std::string line;
    for (int k = 0; k < 4; ++k) {
        const LineRead read = readTextLine(in, line, false);
        // An editor's mark of UTF-8 ("UTF-8 with BOM"), which no one sees.
        const std::size_t mark =
            k == 0 && line.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
        line.erase(0, mark);
        const std::string onLine = "on line " + std::to_string(k + 1) + " of names.dat";
        if (read.end == LineEnd::TooLong)
            throw Failure(
                FailureKind::LineLength, kNamesUnit, kNamesFile,
                {k + 1, {}, "more than " + std::to_string(kMaxLineLength) + " characters"});
        // The system would take the name only up to the NUL: another file.
        if (read.end == LineEnd::Nul)
            throw Failure(FailureKind::Open, units[k], withoutTrailingBlanks(line))
                .because(nulInNameReason(read.nulColumn - mark) + ", " + onLine);
        if (read.end == LineEnd::Error) throw Failure(FailureKind::Read, kNamesUnit, kNamesFile);
        if (read.end == LineEnd::End) {
            console.writeRecord("DATA ERRORS");
            break;
        }
        *targets[k] = withoutTrailingBlanks(line);
        names.given = k + 1;
    }
    return names;
}

void openRunFiles(const FileNames& names, RunFiles& files) {
    // The four names together, before any of them is opened. A name is never
    // shortened: a shorter one would name another file.
    const std::pair<int, const std::string*> all[] = {{kDeckUnit, &names.deck},
                                                      {kReportUnit, &names.report},
                                                      {kResultsUnit, &names.results},
                                                      {kLogUnit, &names.log}};
    for (int line = 1; const auto& [unit, name] : all) {
        if (line > names.given)
            throw Failure(FailureKind::Open, unit, *name).because(tooFewNamesReason(names.given));
        refuseUnusableName(unit, *name,
                           names.onCommandLine
                               ? std::string()
                               : ", on line " + std::to_string(line) + " of names.dat");
        ++line;
    }
    const auto outputs = outputUnits(names);
    // The CSV tables' names come from the command line's --csv.
    for (std::size_t k = 3; k < outputs.size(); ++k)
        refuseUnusableName(outputs[k].unit, *outputs[k].name, "");
    files.deck = takeInput(kDeckUnit, names.deck);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const auto [unit, name] = outputs[k];
        HeldFile& output = files.outputs[k];
        lookUpOutput(output, unit, *name);
        // A device such as /dev/null takes any number of outputs.
        if (!output.characterDevice) {
            if (sameFile(output, files.deck)) sameFileAs(unit, *name, kDeckUnit);
            if (sameFile(output, files.namesFile)) sameFileAs(unit, *name, kNamesUnit);
            for (std::size_t j = 0; j < k; ++j)
                if (sameFile(output, files.outputs[j])) sameFileAs(unit, *name, outputs[j].unit);
        }
        openForWriting(output, unit, *name);
    }
}

void releaseCreatedOutputs(RunFiles& files) {
    for (HeldFile& output : files.outputs) {
        if (!output.created || output.fd < 0 || output.createdPath.empty()) continue;
        struct stat st {};
        if (::lstat(output.createdPath.c_str(), &st) == 0 &&
            static_cast<unsigned long long>(st.st_dev) == output.device &&
            static_cast<unsigned long long>(st.st_ino) == output.inode)
            ::unlink(output.createdPath.c_str());
        closeHeld(output);
    }
}

void emptyOutputs(const RunFiles& files) {
    for (const HeldFile& output : files.outputs)
        if (output.fd >= 0 && output.regular) {
            while (::ftruncate(output.fd, 0) != 0 && errno == EINTR) {
            }
        }
}

void writeOutput(const HeldFile& file, std::string_view text, int unit, const std::string& name) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(file.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Failure(FailureKind::Write, unit, name);
        done += static_cast<std::size_t>(n);
    }
}

void closeOutput(HeldFile& file, int unit, const std::string& name) {
    const int fd = file.fd;
    file.fd = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        throw Failure(FailureKind::Write, unit, name);
}

}  // namespace settle
