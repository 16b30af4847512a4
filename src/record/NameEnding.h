// Whether a file name ends with an extension, in any case: the programs
// choose what to write by the output's ending (".pdf", ".HTML", ...).
#pragma once

#include <cstddef>
#include <string_view>

namespace settle {

// Whether `name` ends with `tail` (given in lower case), letters compared
// without regard to case.
inline bool endsWithInAnyCase(std::string_view name, std::string_view tail) {
    if (name.size() < tail.size()) return false;
    for (std::size_t k = 0; k < tail.size(); ++k) {
        const char c = name[name.size() - tail.size() + k];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != tail[k]) return false;
    }
    return true;
}

}  // namespace settle
