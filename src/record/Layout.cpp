/*
 * Parses a layout text into a flat array of elements in one pass by recursive descent. The helpers
 * share one position that only moves forward, and groups and repeat counts are written out in full
 * as they are met, so no nesting remains in the result. A malformed text throws std::logic_error,
 * which marks it as a mistake in the program and not in its input.
 */
#include "record/Layout.h"

#include <stdexcept>
#include <string>

namespace settle {

namespace {

[[noreturn]] void malformed(std::string_view text, std::string_view why) {
    throw std::logic_error("malformed layout (" + std::string(why) + "): " + std::string(text));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leaves pos on the first character after the digits. The limit is tested after each digit, so n
// is at most 100000 before the next multiplication and cannot overflow an int.
int readNumber(std::string_view text, std::size_t& pos) {
    int n = 0;
    bool any = false;
    while (pos < text.size() && isDigit(text[pos])) {
        n = n * 10 + (text[pos] - '0');
        if (n > 100000) malformed(text, "number too large");
        ++pos;
        any = true;
    }
    if (!any) malformed(text, "number expected");
    return n;
}

void skipBlanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
}

}  // namespace

// At depth 0 the list also stops at a ')', which no group opened; text left over therefore means a
// stray one.
Layout::Layout(std::string_view text) {
    std::size_t pos = 0;
    parseList(text, pos, 0);
    if (pos != text.size()) malformed(text, "unexpected ')'");
}

void Layout::add(const LayoutElement& e) {
    if (count_ >= kMaxElements) throw std::logic_error("layout has too many elements");
    if (e.isValueField()) hasValueField_ = true;
    elements_[count_++] = e;
}

// Reads elements up to the end of the text or a ')', which it leaves for the caller to consume.
// Elements must be separated by commas, those after a '/' or a literal too: "/,I5" is accepted,
// "/I5" is not.
void Layout::parseList(std::string_view text, std::size_t& pos, int depth) {
    for (;;) {
        skipBlanks(text, pos);
        if (pos >= text.size() || text[pos] == ')') {
            if (depth > 0 && pos >= text.size()) malformed(text, "missing ')'");
            return;
        }
        char c = text[pos];
        if (c == '/') {
            ++pos;
            add({ElementKind::RecordEnd, 0, 0, {}});
        } else if (c == '"') {
            std::size_t end = text.find('"', pos + 1);
            if (end == std::string_view::npos) malformed(text, "unterminated literal");
            add({ElementKind::Literal, 0, 0, text.substr(pos + 1, end - pos - 1)});
            pos = end + 1;
        } else {
            int repeat = 1;
            // Tells "1X" from a bare "X", which both have a repeat of 1.
            bool counted = false;
            if (isDigit(c)) {
                repeat = readNumber(text, pos);
                counted = true;
                if (pos >= text.size()) malformed(text, "element expected after count");
            }
            char k = text[pos];
            if (k == '(') {
                ++pos;
                int groupStart = count_;
                parseList(text, pos, depth + 1);
                if (pos >= text.size() || text[pos] != ')') malformed(text, "missing ')'");
                ++pos;
                int groupEnd = count_;
                // The first copy is already in the array, so r starts at 1. groupEnd is fixed
                // beforehand, so the copies are not copied again: 3(I5,F8.3) adds two elements in
                // the parse and four here.
                for (int r = 1; r < repeat; ++r)
                    for (int i = groupStart; i < groupEnd; ++i) add(elements_[i]);
                // Each outermost group overwrites this, so the last one counts, from its first
                // copy: I5,2(F8.3),(A4) sets 1 and then 3. Nested groups leave it alone.
                if (depth == 0) reversionIndex_ = groupStart;
            } else if (k == 'X') {
                if (!counted) malformed(text, "X needs a count");
                ++pos;
                // The count becomes the width of a single element, so 5X takes one place in the
                // array where 5I3 takes five.
                add({ElementKind::Blanks, repeat, 0, {}});
            } else if (k == 'I' || k == 'A' || k == 'F') {
                ++pos;
                LayoutElement e{ElementKind::Text, 0, 0, {}};
                e.kind = k == 'I' ? ElementKind::Integer
                                  : (k == 'A' ? ElementKind::Text : ElementKind::Fixed);
                e.width = readNumber(text, pos);
                if (e.width == 0) malformed(text, "zero width");
                if (k == 'F') {
                    if (pos >= text.size() || text[pos] != '.') malformed(text, "F needs w.d");
                    ++pos;
                    e.decimals = readNumber(text, pos);
                }
                for (int r = 0; r < repeat; ++r) add(e);
            } else {
                malformed(text, "unknown element");
            }
        }
        skipBlanks(text, pos);
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
        } else if (pos < text.size() && text[pos] != ')') {
            malformed(text, "',' expected");
        }
    }
}

}  // namespace settle
