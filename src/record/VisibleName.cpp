#include "record/VisibleName.h"

#include <cstdint>

#include "record/Utf8.h"

namespace settle {

namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Characters that print as nothing, as a blank that is not the ASCII blank,
// or only change their neighbours: in a file name each is a mistake no one
// can see.
constexpr CodeRange kInvisible[] = {
    {0x0080, 0x00A0},    // C1 controls, no-break space
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x061C, 0x061C},    // Arabic letter mark
    {0x115F, 0x1160},    // Hangul fillers
    {0x1680, 0x1680},    // Ogham space mark
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian variation selectors and vowel separator
    {0x2000, 0x200F},    // spaces of every width, zero-width marks, LRM, RLM
    {0x2028, 0x202F},    // line and paragraph separators, embeddings, narrow no-break space
    {0x205F, 0x206F},    // medium space, word joiner, invisible operators, isolates
    {0x2800, 0x2800},    // Braille blank
    {0x3000, 0x3000},    // ideographic space
    {0x3164, 0x3164},    // Hangul filler
    {0xFDD0, 0xFDEF},    // noncharacters
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // zero-width no-break space, the byte-order mark
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFFB},    // interlinear annotation marks
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical format controls
    {0xE0000, 0xE0FFF},  // tags, variation selectors supplement
};

bool invisible(char32_t c) {
    // U+nFFFE and U+nFFFF of every plane are noncharacters.
    if ((c & 0xFFFE) == 0xFFFE) return true;
    for (const CodeRange& r : kInvisible)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

void appendHex(std::string& out, std::uint32_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string visibleName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const auto b = static_cast<unsigned char>(name[at]);
        if (b >= 0x20 && b < 0x7F) {
            out += name[at++];
            continue;
        }
        char32_t c = 0;
        const std::size_t length = b < 0x80 ? 0 : utf8Character(name.substr(at), c);
        if (b == '\t' || b == '\r' || b == '\n') {
            out += b == '\t' ? "\\t" : b == '\r' ? "\\r" : "\\n";
        } else if (length == 0) {
            out += "\\x";
            appendHex(out, b, 2);
        } else if (invisible(c)) {
            out += c > 0xFFFF ? "\\U" : "\\u";
            appendHex(out, c, c > 0xFFFF ? 8 : 4);
        } else {
            out += name.substr(at, length);
        }
        at += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace settle
