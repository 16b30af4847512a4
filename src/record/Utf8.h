// The characters of a text held as bytes, read as UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

namespace settle {

// The length of the well-formed UTF-8 character at the start of `text`, and
// the character; 0 when the bytes there are not one (a stray continuation
// byte, a character cut short, an overlong form, a surrogate, past U+10FFFF).
std::size_t utf8Character(std::string_view text, char32_t& c);

}  // namespace settle
