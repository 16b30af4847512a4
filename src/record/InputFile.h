// The opening of an input file with the diagnostics of the programs.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace settle {

// Why a name holding a NUL byte, at `column` (1-based), is refused: the
// system would take the name only up to the NUL, another file's name.
std::string nulInNameReason(std::size_t column);

// Opens a file to be read on the unit: one that does not exist is "file not
// found" (it is never created), a directory, a name holding a NUL byte or a
// file that cannot be opened is an open failure.
void openInputFile(std::ifstream& in, int unit, const std::string& name);

}  // namespace settle
