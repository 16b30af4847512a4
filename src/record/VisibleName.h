// A name from names.dat or the command line as a diagnostic shows it: the
// characters a user cannot see (controls, bytes that are not UTF-8, spaces
// and marks that print as nothing or as a blank) written as escapes, so that
// a tab or a non-breaking space in a name is seen; other names unchanged.
#pragma once

#include <string>
#include <string_view>

namespace settle {

// Printable ASCII and every visible UTF-8 character stay as they are. A tab,
// CR or LF is \t, \r or \n; another control byte, and each byte that is not
// part of a well-formed UTF-8 character, is \xHH; an invisible character
// (C1 controls, spaces other than the ASCII blank, zero-width and direction
// marks, fillers, variation selectors, tags, noncharacters) is \uHHHH or
// \UHHHHHHHH. Hex digits are upper case.
std::string visibleName(std::string_view name);

}  // namespace settle
