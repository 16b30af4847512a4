// Reads the records of one input file: formatted text records by a layout of
// Aw, nX and / elements, and free-format (list-directed) numeric records.
// Lines end in LF, CR LF or a lone CR; a UTF-8 byte-order mark at the start of
// the file is skipped; a NUL byte, or a line longer than 64 KiB, ends the run
// as soon as it is read.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>

#include "record/Failure.h"
#include "record/Layout.h"

namespace settle {

// Where a formatted read puts one Aw field: a text of `length` characters.
struct TextTarget {
    char* data;
    int length;
};

// One item of a free-format read: an integer or a real, kept unchanged by a
// null value or by a '/' that ends the read early.
struct FreeItem {
    enum class Kind { Integer, Real };
    Kind kind;
    void* target;

    static FreeItem integer(std::int32_t& v) { return {Kind::Integer, &v}; }
    static FreeItem real(float& v) { return {Kind::Real, &v}; }
};

// What the last free-format read passed over that a deck seldom means: items
// that kept their value because a null value or a '/' stood for them, and a
// comma between two digits ("9,5") on the line where the read ended while
// that line holds more than the record took.
struct FreeReadNotes {
    std::uint64_t leftByNull = 0;   // bit i: item i, by a null value
    std::uint64_t leftBySlash = 0;  // bit i: item i, the record ended by '/'
    bool commaBetweenDigits = false;
    std::string values;  // the values the record took, as written: "1, 0.0, 9"
    std::string unread;  // what was left on the line, without its blanks
};

// The text read where a failure was found, in quotes for its diagnostic, cut
// short when it is long: "\"1.0\"".
std::string quotedFound(std::string_view text);

class RecordReader {
  public:
    RecordReader(std::istream& in, int unit, std::string fileName);

    // `what` names the record being read, for diagnostics ("soil layer 3").
    void readFormatted(const Layout& layout, std::span<const TextTarget> targets,
                       std::string_view what);
    void readFree(std::span<const FreeItem> items, std::string_view what);
    void readFree(std::initializer_list<FreeItem> items, std::string_view what) {
        readFree(std::span<const FreeItem>(items.begin(), items.size()), what);
    }

    // What the last free-format read passed over.
    const FreeReadNotes& notes() const { return notes_; }

    // The number of the line read last (1-based; 0 before the first read).
    int lineNumber() const { return lineNumber_; }
    int unit() const { return unit_; }
    const std::string& fileName() const { return fileName_; }

    // The line read last and the record it belongs to, for a diagnostic.
    DeckLocation where(std::string_view what) const { return where(lineNumber_, what); }
    // A record read earlier, at line N.
    static DeckLocation where(int line, std::string_view what) {
        return {line, std::string(what), {}};
    }

  private:
    std::istream* in_;
    int unit_;
    std::string fileName_;
    std::string line_;
    int lineNumber_ = 0;
    FreeReadNotes notes_;

    // Reads the next record into line_; the end of the file, a read error, a
    // line longer than any record or a NUL byte ends the run.
    void nextRecord(std::string_view what);
    void readText(const TextTarget& target, std::size_t width, std::size_t column) const;
    // Notes a comma between digits on the line read last when it holds more
    // than the record took, from `pos` on.
    void noteCommaBetweenDigits(std::size_t pos);
    // `text` (may be empty) is what was read, quoted in the diagnostic.
    [[noreturn]] void fail(FailureKind kind, std::string_view what,
                           std::string_view text = {}) const;
};

}  // namespace settle
