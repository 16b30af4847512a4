/*
 * Takes a snapshot of what a name refers to at the moment of the call, so an identity taken before
 * a file is created holds only its path.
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
    // Links are resolved in the part of the path that exists, so a file not yet created gets the
    // same path through a linked folder.
    std::filesystem::path path = std::filesystem::weakly_canonical(absolute, ec);
    if (ec) path = absolute;
    id.path = path.string();
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.path == b.path;
}

}  // namespace settle
