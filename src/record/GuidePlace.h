// Where the user's guide is, for a program's --help: the guide installed
// beside the program, or the source tree's README.md and docs/.
#pragma once

#include <string>

namespace settle {

// Said when no installed guide is found beside the program.
inline constexpr const char* kGuideInSource = "README.md and docs/ in the program's source";

// The guide of the installation that `program` (a path to the running
// executable, such as /usr/bin/settlement-map) belongs to:
// <prefix>/share/doc/settle beside its <prefix>/bin, when that folder
// exists; kGuideInSource otherwise (a program run from its build folder).
std::string guidePlaceOf(const std::string& program);

// The guide's place for the running program, found from /proc/self/exe.
std::string guidePlace();

}  // namespace settle
