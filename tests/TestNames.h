// Names and printed values for the cases of the parameterised tests, so that
// the list of tests reads as a table of contents: each case's name is a short
// identifier and its printed value says in a few words what it is.
#pragma once

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace settle::testing {

// A single-precision real in the fewest digits that give it back: 0.97.
inline std::string shortestReal(float v) {
    char digits[64];
    const auto f = std::to_chars(digits, digits + sizeof digits, v);
    return std::string(digits, f.ptr);
}

// A double in the fewest digits that give it back. A double that holds a float
// and reads shorter as that float prints as the float literal: 0.01f.
inline std::string shortestReal(double v) {
    char digits[64];
    const auto d = std::to_chars(digits, digits + sizeof digits, v);
    std::string text(digits, d.ptr);
    if (std::isfinite(v) && std::fabs(v) <= FLT_MAX && static_cast<float>(v) == v) {
        const auto f = std::to_chars(digits, digits + sizeof digits, static_cast<float>(v));
        if (static_cast<std::size_t>(f.ptr - digits) < text.size())
            text = std::string(digits, f.ptr) + "f";
    }
    return text;
}

// A text that may hold anything, as an identifier: letters and digits kept,
// a minus sign read "minus", a slash "slash", every other run of characters
// one underscore ("F8.3" -> "F8_3", "-0.5" -> "minus0_5"); "empty" for none.
inline std::string identifier(std::string_view text) {
    std::string out;
    bool gap = false;
    auto word = [&](std::string_view w) {
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += w;
    };
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c)) {
            word(std::string_view(&ch, 1));
        } else if (c == '-') {
            word("minus");
        } else if (c == '/') {
            word("slash");
            gap = true;
        } else {
            gap = true;
        }
    }
    return out.empty() ? "empty" : out;
}

// A case's description as a name: its words run together, each with a capital
// ("F-log P slope, no increase" -> "FLogPSlopeNoIncrease"). A percent sign
// reads "Percent", "<" "Below", ">" "Above", a slash between digits "Over", a
// sign before a number "Minus"; numbers that would run together keep an
// underscore between them ("0.5" -> "0_5").
inline std::string caseName(std::string_view description) {
    std::string out;
    bool newWord = true;
    auto word = [&](std::string_view w) {
        out += w;
        newWord = true;
    };
    const std::size_t n = description.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(description[i]);
        const bool digitBefore =
            i > 0 && std::isdigit(static_cast<unsigned char>(description[i - 1]));
        const bool alnumBefore =
            i > 0 && std::isalnum(static_cast<unsigned char>(description[i - 1]));
        const bool digitAfter =
            i + 1 < n && std::isdigit(static_cast<unsigned char>(description[i + 1]));
        if (std::isalnum(c)) {
            if (newWord) {
                if (std::isdigit(c) && !out.empty() &&
                    std::isdigit(static_cast<unsigned char>(out.back())))
                    out += '_';
                out += static_cast<char>(std::toupper(c));
                newWord = false;
            } else {
                out += static_cast<char>(c);
            }
        } else if (c == '%') {
            word("Percent");
        } else if (c == '<') {
            word("Below");
        } else if (c == '>') {
            word("Above");
        } else if (c == '/' && digitBefore && digitAfter) {
            word("Over");
        } else if (c == '-' && digitAfter && !alnumBefore) {
            word("Minus");
        } else {
            newWord = true;
        }
    }
    return out.empty() ? "Empty" : out;
}

// A text in double quotes on one line: line ends, tabs, quotes, backslashes
// and bytes outside printable ASCII escaped. With a limit, only the first
// `limit` characters, followed by "...".
inline std::string quoted(std::string_view text, std::size_t limit = 0) {
    const bool cut = limit != 0 && text.size() > limit;
    if (cut) text = text.substr(0, limit);
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (cut) out += "...";
    return out;
}

// A text cut at a word before `limit` characters, with "...", when longer.
inline std::string shortened(std::string_view text, std::size_t limit = 72) {
    if (text.size() <= limit) return std::string(text);
    const std::size_t space = text.rfind(' ', limit);
    return std::string(
               text.substr(0, space == std::string_view::npos || space == 0 ? limit : space)) +
           "...";
}

// A text's words, each run of blanks and line ends one blank, shortened.
inline std::string summary(std::string_view text, std::size_t limit = 72) {
    std::string out;
    bool blank = false;
    for (const char ch : text) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += ch;
    }
    return shortened(out, limit);
}

// A diagnostic up to where it names the unit and the file, shortened:
// "severe (64): input conversion error".
inline std::string diagnosticHead(std::string_view diagnostic, std::size_t limit = 72) {
    return shortened(diagnostic.substr(0, diagnostic.find(", unit ")), limit);
}

}  // namespace settle::testing
