#include "record/LineInput.h"

namespace settle {

LineRead readTextLine(std::istream& in, std::string& line, bool loneCrEndsLine) {
    line.clear();
    using Traits = std::istream::traits_type;
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr || !in.good()) return {in.eof() ? LineEnd::End : LineEnd::Error};
    bool any = false;
    try {
        for (;;) {
            const Traits::int_type c = buffer->sbumpc();
            if (Traits::eq_int_type(c, Traits::eof())) {
                in.setstate(std::ios::eofbit);
                return {any ? LineEnd::Line : LineEnd::End};
            }
            any = true;
            const char ch = Traits::to_char_type(c);
            if (ch == '\n') break;
            if (ch == '\r') {
                if (Traits::eq_int_type(buffer->sgetc(), Traits::to_int_type('\n'))) {
                    buffer->sbumpc();
                    break;
                }
                if (loneCrEndsLine) break;
            }
            if (ch == '\0') return {LineEnd::Nul, line.size() + 1};
            if (line.size() == kMaxLineLength) return {LineEnd::TooLong};
            line += ch;
        }
    } catch (...) {
        // The file could not be read.
        in.setstate(std::ios::badbit);
        return {LineEnd::Error};
    }
    // Where a lone CR does not end a line, a CR before the line end is still
    // not part of it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return {LineEnd::Line};
}

}  // namespace settle
