#include "record/LineInput.h"

namespace settle {

LineRead readTextLine(std::istream& in, std::string& line, bool loneCrEndsLine) {
    line.clear();
    using Traits = std::istream::traits_type;
    bool any = false;
    for (;;) {
        const Traits::int_type c = in.get();
        if (Traits::eq_int_type(c, Traits::eof())) {
            if (in.bad()) return {LineEnd::Error};
            return {any ? LineEnd::Line : LineEnd::End};
        }
        any = true;
        const char ch = Traits::to_char_type(c);
        if (ch == '\n') break;
        if (ch == '\r') {
            if (Traits::eq_int_type(in.peek(), Traits::to_int_type('\n'))) {
                in.get();
                break;
            }
            if (loneCrEndsLine) break;
        }
        if (ch == '\0') return {LineEnd::Nul, line.size() + 1};
        if (line.size() == kMaxLineLength) return {LineEnd::TooLong};
        line += ch;
    }
    // Where a lone CR does not end a line, a CR before the line end is still
    // not part of it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return {LineEnd::Line};
}

}  // namespace settle
