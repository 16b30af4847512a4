#include "map/SheetText.h"

namespace settle::map {

std::string coordinate(float value) {
    return field(value, 8, 2);
}

std::string csvDataAddress(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "data:text/csv;charset=utf-8,";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace settle::map
