/*
 * Decodes one UTF-8 character: the lead byte sets the length and the bounds of the second byte,
 * then six bits are added from each byte that follows. An ASCII byte yields 0 as well, so callers
 * must handle it first, and text must not be empty.
 */
#include "record/Utf8.h"

namespace settle {

std::size_t utf8Character(std::string_view text, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
    // The shift leaves the lead byte's own bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
    c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
        c = (c << 6) | (byte(k) & 0x3F);
    }
    return length;
}

}  // namespace settle
