#include "record/GuidePlace.h"

#include <filesystem>
#include <system_error>

namespace settle {

std::string guidePlaceOf(const std::string& program) {
    if (program.empty()) return kGuideInSource;
    const std::filesystem::path prefix =
        std::filesystem::path(program).lexically_normal().parent_path().parent_path();
    const std::filesystem::path guide = prefix / "share" / "doc" / "settle";
    std::error_code ec;
    if (prefix.empty() || !std::filesystem::is_directory(guide, ec)) return kGuideInSource;
    return guide.string();
}

std::string guidePlace() {
    // The link names the executable with every symbolic link resolved, so its
    // folder is the installation's bin/ even when the program was started
    // through a link elsewhere.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return guidePlaceOf(ec ? std::string() : self.string());
}

}  // namespace settle
