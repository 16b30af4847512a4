// Writes the records of one output file (report, results data file,
// computation log or console) by a layout or in free format. Every record ends
// with CR LF; a failing write ends the run. A write by a layout literal with
// its values in braces is checked by the compiler.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "record/Layout.h"
#include "record/LiteralValues.h"

namespace settle {

// The text of one value field, as written; exposed for tests of the rules.
std::string formatInteger(std::int64_t value, int width);
std::string formatFixed(double value, int width, int decimals);
std::string formatText(std::string_view text, int width);
// Free-format renderings (without the line's leading blank).
std::string freeFormatInteger(std::int64_t value);
std::string freeFormatReal(double value);

// Which of a record's values the writer fills with asterisks, one bit for each
// of the first 64: the values meet the fields as write() gives them (the walk
// stops where write() would refuse to revert to a part without value fields).
// A text is cut to its field, never asterisked; a value of another kind than
// its field, which write() refuses, is passed over.
std::uint64_t asteriskedValues(const Layout& layout, std::span<const Value> values);

class RecordWriter {
  public:
    static constexpr std::size_t kFreeLineLength = 80;

    RecordWriter(std::ostream& out, int unit, std::string fileName);

    // One write by a layout: report.write(R"(11X, "TOTAL", F8.3)"_layout, {total}).
    // A value of another kind than its field, values for a layout without
    // value fields or a reversion to a part without value fields is a
    // programming error: refused by the compiler for a layout literal with its
    // values in braces, else by a std::logic_error.
    template <LayoutText Text>
    void write(const LayoutLiteral<Text>& layout, const LiteralValues<Text>& values) {
        write(static_cast<const Layout&>(layout), values.span());
    }
    template <UncheckedLayout L>
    void write(const L& layout, std::initializer_list<Value> values) {
        write(static_cast<Layout>(layout), std::span<const Value>(values.begin(), values.size()));
    }
    void write(const Layout& layout, std::span<const Value> values);

    // One free-format write: a new line beginning with a blank, the values in
    // order, a new line when a value does not fit in the rest of 80 characters.
    void writeFree(std::initializer_list<Value> values) {
        writeFree(std::span<const Value>(values.begin(), values.size()));
    }
    void writeFree(std::span<const Value> values);

    // One record exactly as given.
    void writeRecord(std::string_view record);

    // Passes the records written so far on to the file; a failed write is
    // fatal.
    void flush();

    int unit() const { return unit_; }
    const std::string& fileName() const { return fileName_; }

  private:
    std::ostream* out_;
    int unit_;
    std::string fileName_;
    std::string record_;
    std::string field_;

    void appendField(const LayoutElement& e, const Value& v);
    void endRecord();
};

}  // namespace settle
