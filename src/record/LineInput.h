// One line of a text file, read with a bound on its length: a file that is
// not text (a device of zeros, a line of a gigabyte) is found as soon as it
// is read, never held whole in memory.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace settle {

// No record of the program's files comes near this; a longer line is not a
// record but a file that is not text.
inline constexpr std::size_t kMaxLineLength = 65536;

enum class LineEnd {
    Line,     // a line, with its line end taken off (or the last line, without one)
    End,      // the end of the file, before any character of a line
    Error,    // the file could not be read
    TooLong,  // more than kMaxLineLength characters before the line end
    Nul,      // a NUL byte, at `nulColumn` (1-based); the rest is not read
};

struct LineRead {
    LineEnd end;
    std::size_t nulColumn = 0;
};

// Reads the next line into `line`. A line ends at LF or CR LF, and, where
// `loneCrEndsLine`, at a CR that no LF follows. Reading stops at the first
// character past the limit and at a NUL byte.
LineRead readTextLine(std::istream& in, std::string& line, bool loneCrEndsLine);

}  // namespace settle
