/*
 * Settles which file a name means, by asking the system first and falling back on the path text,
 * and opens input files after ruling out the names that deserve a diagnostic of their own. The
 * checks before the open run from the name itself to what the file system says of it.
 */
#include "record/FileIdentity.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "record/Failure.h"

namespace settle {

FileIdentity identifyFile(const std::string& name) {
    FileIdentity id;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        id.exists = true;
        id.device = static_cast<unsigned long long>(st.st_dev);
        id.inode = static_cast<unsigned long long>(st.st_ino);
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(name, ec).lexically_normal();
    // Resolves links in the part of the path that exists, so a file not yet created gets one path
    // even when named through a linked directory.
    std::filesystem::path path = std::filesystem::weakly_canonical(absolute, ec);
    if (ec) path = absolute;
    id.path = path.string();
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    // Inodes are unique only within a device, so both must match. If just one file exists, the
    // paths decide.
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.path == b.path;
}

std::string nulInNameReason(std::size_t column) {
    return "a NUL byte in the name, in column " + std::to_string(column);
}

void openInputFile(std::ifstream& in, int unit, const std::string& name) {
    if (name.empty()) throw Failure(FailureKind::Open, unit, name).because("no name");
    // Only the part before the NUL goes into the diagnostic; the offset is 0-based, hence the 1
    // added for the column.
    if (const std::size_t nul = name.find('\0'); nul != std::string::npos)
        throw Failure(FailureKind::Open, unit, name.substr(0, nul))
            .because(nulInNameReason(nul + 1));
    std::error_code ec;
    const auto status = std::filesystem::status(name, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        throw Failure(FailureKind::NotFound, unit, name);
    // Tested before the open, since opening a directory for reading can succeed on some systems
    // and fail only at the first read.
    if (status.type() == std::filesystem::file_type::directory)
        throw Failure(FailureKind::Open, unit, name).because("a directory");
    // Cleared so that an error number left by an earlier call is not taken for the reason of this
    // open.
    errno = 0;
    in.open(name, std::ios::binary);
    if (!in.is_open()) throw Failure(openFailureKind(errno), unit, name);
}

}  // namespace settle
