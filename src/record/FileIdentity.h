// Which file a name stands for, so that two names of one file can be told
// apart from two files: the device and inode of a file that exists, the
// absolute normalised path of one that does not (yet).
// And the opening of an input file with the diagnostics of the programs.
#pragma once

#include <fstream>
#include <string>

namespace settle {

struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string path;  // absolute and normalised
};

FileIdentity identifyFile(const std::string& name);

// Two names of one file: the same inode (hard and symbolic links, "./x"
// against "x"), or the same path for files that do not exist.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

// Whether two names name one file, as above.
inline bool sameFile(const std::string& a, const std::string& b) {
    return sameFile(identifyFile(a), identifyFile(b));
}

// Why a name holding a NUL byte, at `column` (1-based), is refused: the
// system would take the name only up to the NUL, another file's name.
std::string nulInNameReason(std::size_t column);

// Opens a file to be read on the unit: one that does not exist is "file not
// found" (it is never created), a directory, a name holding a NUL byte or a
// file that cannot be opened is an open failure.
void openInputFile(std::ifstream& in, int unit, const std::string& name);

}  // namespace settle
