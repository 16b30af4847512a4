/*
 * Composes the one-line diagnostic of a failure and puts the system errors of a failed open into
 * words. The constructors meet in the one that takes a message, a unit and a file, which builds
 * the line from the members; because and namingFileAs build it anew after changing one, so the
 * stored line keeps up. Numbers and standard messages come from one table, looked up by kind.
 */
#include "record/Failure.h"

#include <cerrno>
#include <cstring>

namespace settle {

namespace {

struct KindInfo {
    FailureKind kind;
    int number;
    std::string_view message;
};

constexpr KindInfo kKinds[] = {
    {FailureKind::EndOfFile, 24, "end-of-file during read"},
    {FailureKind::NotFound, 29, "file not found"},
    {FailureKind::Conversion, 64, "input conversion error"},
    {FailureKind::Syntax, 59, "list-directed I/O syntax error"},
    {FailureKind::Open, 30, "open failure"},
    {FailureKind::Permission, 9, "permission to access file denied"},
    {FailureKind::Write, 38, "error during write"},
    {FailureKind::Read, 39, "error during read"},
    {FailureKind::DeckLimit, 601, "deck value out of range"},
    {FailureKind::Computation, 602, "undefined result"},
    {FailureKind::LineLength, 603, "line too long"},
};

// A kind without a row would come out as end-of-file, number 24, so a new FailureKind needs its
// row in the table.
const KindInfo& info(FailureKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds[0];
}

}  // namespace

Failure::Failure(FailureKind kind, int unit, std::string fileName, DeckLocation where)
    : Failure(kind, std::string(info(kind).message), unit, std::move(fileName), std::move(where)) {}

// diagnostic() reads the other members, reason_ included, so line_ must be declared after them in
// the class: members are initialized in order of declaration.
Failure::Failure(FailureKind kind, std::string message, int unit, std::string fileName,
                 DeckLocation where)
    : kind_(kind),
      message_(std::move(message)),
      unit_(unit),
      fileName_(std::move(fileName)),
      where_(std::move(where)),
      line_(diagnostic()) {}

// Unit -1 keeps both the unit and the file name out of the diagnostic.
Failure::Failure(FailureKind kind, std::string message)
    : Failure(kind, std::move(message), -1, {}, {}) {}

Failure& Failure::because(std::string reason) {
    reason_ = std::move(reason);
    line_ = diagnostic();
    return *this;
}

// Works on a copy, so the original failure keeps its own file name and line.
Failure Failure::namingFileAs(std::string shownName) const {
    Failure shown = *this;
    shown.fileName_ = std::move(shownName);
    shown.line_ = shown.diagnostic();
    return shown;
}

int Failure::number() const {
    return info(kind_).number;
}

std::string Failure::diagnostic() const {
    std::string line = "severe (" + std::to_string(number()) + "): " + message_;
    if (unit_ >= 0) line += ", unit " + std::to_string(unit_) + ", file " + fileName_;
    if (!where_.empty()) {
        std::string place = where_.line > 0 ? "line " + std::to_string(where_.line) : "";
        if (!place.empty() && !where_.record.empty()) place += ", ";
        line += " (" + place + where_.record;
        if (!where_.found.empty()) line += ": " + where_.found;
        line += ")";
    }
    if (!reason_.empty()) line += " (" + reason_ + ")";
    return line;
}

std::string_view standardMessage(FailureKind kind) {
    return info(kind).message;
}

FailureKind openFailureKind(int systemError) {
    return systemError == EACCES || systemError == EPERM ? FailureKind::Permission
                                                         : FailureKind::Open;
}

std::string openFailureReason(int systemError) {
    struct Words {
        int error;
        const char* words;
    };
    static constexpr Words kWords[] = {
        {ENOENT, "no such folder"},
        {ENOTDIR, "a name on its path is a file, not a folder"},
        {EISDIR, "the name of a folder, not of a file"},
        {EACCES, "no permission"},
        {EPERM, "no permission"},
        {EROFS, "a read-only file system"},
        {ELOOP, "too many symbolic links, or a loop of them"},
        {ENAMETOOLONG, "a name too long for the system"},
        {ENXIO, "no such device"},
        {ENODEV, "no such device"},
        {EBUSY, "a device in use"},
        {ETXTBSY, "a program being run"},
        {ENOSPC, "no space left on the device"},
        {EDQUOT, "the disk quota is used up"},
        {EMFILE, "too many open files"},
        {ENFILE, "too many open files"},
        {EFBIG, "a file too large"},
        {EOVERFLOW, "a file too large"},
        {ENOMEM, "out of memory"},
        {EIO, "an input or output error of the device"},
    };
    for (const Words& w : kWords)
        if (w.error == systemError) return w.words;
    if (systemError == 0) return "a failure the system did not name";
    std::string words = std::strerror(systemError);
    // The reason stands in parentheses within a line, so the system's capital is lowered: "Invalid
    // argument" becomes "invalid argument". Only A to Z are touched.
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = char(words[0] - 'A' + 'a');
    return words;
}

Failure openFailure(int systemError, int unit, std::string fileName) {
    const FailureKind kind = openFailureKind(systemError);
    Failure failure(kind, unit, std::move(fileName));
    // A Permission failure gets no reason, since its standard message already says that access was
    // denied.
    if (kind == FailureKind::Open) failure.because(openFailureReason(systemError));
    return failure;
}

}  // namespace settle
