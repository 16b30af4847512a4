// Which file a name stands for, so that two names of one file can be told
// apart from two files: the device and inode of a file that exists, the
// absolute normalised path of one that does not (yet).
#pragma once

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

}  // namespace settle
