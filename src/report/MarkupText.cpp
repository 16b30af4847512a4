/*
 * Turns numbers into text, through snprintf or the report's own fixed format, and deck text into
 * XML content. The functions share no state; tableSettlement goes through field, and field through
 * trimmed.
 */
#include "report/MarkupText.h"

#include <cstdio>

#include "record/RecordWriter.h"
#include "record/Utf8.h"

namespace settle {

std::string mm(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string exact(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string formatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // A text of nothing but '-', '0' and '.' is a zero after rounding: -0.004 with two decimals
    // prints as -0.00 and loses its sign, while -0.01 keeps it.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no "-0"
    return s;
}

std::string field(double value, int width, int decimals) {
    return trimmed(formatFixed(value, width, decimals));
}

std::string tableSettlement(float total) {
    return field(total, 8, 3);
}

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

std::string xmlText(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t k = 0; k < in.size(); ++k) {
        const char ch = in[k];
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            // A well-formed UTF-8 character as it is; any other byte as the
            // Latin-1 character it is in a deck written so (the C1 controls,
            // which no drawing shows, as '?').
            char32_t character = 0;
            if (const std::size_t length = utf8Character(in.substr(k), character); length > 0) {
                out += in.substr(k, length);
                // Skips all but the last byte of the character; the loop's own increment takes
                // that one.
                k += length - 1;
            } else if (c >= 0xA0) {
                // Code points 0xA0 to 0xFF take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += '?';
            }
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Tabs and line breaks fall under the control bytes here and become '?' too.
                out += (c >= 0x20 && c < 0x7f) ? ch : '?';
        }
    }
    return out;
}

}  // namespace settle
