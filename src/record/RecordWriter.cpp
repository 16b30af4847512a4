/*
 * Builds output records in record_ and sends them to the stream, each closed by CR LF. write walks
 * a LayoutCursor, appending fields and edits and ending records where the layout or a reversion
 * asks for it, while writeFree strings values together and breaks the lines itself. The free
 * functions render single values and fill a field with asterisks when a number does not fit;
 * asteriskedValues repeats the walk and the renderings, without writing, to tell which values that
 * would hit.
 */
#include "record/RecordWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "record/Failure.h"
#include "record/LayoutCursor.h"

namespace settle {

namespace {

std::string asterisks(int width) {
    return std::string(static_cast<std::size_t>(width), '*');
}

// s must not be longer than width: the subtraction is unsigned and would wrap to a huge length.
// The callers see to that by a check or by the form of their text.
std::string rightJustify(std::string_view s, int width) {
    std::string out(static_cast<std::size_t>(width) - s.size(), ' ');
    out += s;
    return out;
}

}  // namespace

// The minus sign counts toward the width: -123 fills a field of 4 and turns a field of 3 into
// asterisks.
std::string formatInteger(std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (digits.size() > static_cast<std::size_t>(width)) return asterisks(width);
    return rightJustify(digits, width);
}

std::string formatFixed(double value, int width, int decimals) {
    if (!std::isfinite(value)) return asterisks(width);
    // The exact binary value rounded to nearest at the given decimals.
    char buffer[512];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return asterisks(width);
    std::string s(buffer, end);
    if (decimals == 0) s += '.';
    // With 3 decimals, 0.25 is 0.250 and fits a width of 4 only as .250; -0.25 fits a width of 5
    // as -.250.
    if (s.size() > static_cast<std::size_t>(width)) {
        // The zero in front of the point is optional.
        if (s.rfind("0.", 0) == 0) {
            s.erase(0, 1);
        } else if (s.rfind("-0.", 0) == 0) {
            s.erase(1, 1);
        }
    }
    if (s.size() > static_cast<std::size_t>(width)) return asterisks(width);
    return rightJustify(s, width);
}

std::string formatText(std::string_view text, int width) {
    auto w = static_cast<std::size_t>(width);
    if (text.size() >= w) return std::string(text.substr(0, w));
    return rightJustify(text, width);
}

std::string freeFormatInteger(std::int64_t value) {
    return formatInteger(value, 12);
}

std::string freeFormatReal(double value) {
    if (value == 0.0 || !std::isfinite(value)) return "  0.0000000E+00";
    // Seven significant digits decide the form.
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific, 6);
    *end = '\0';
    std::string_view e(buffer, static_cast<std::size_t>(end - buffer));
    std::size_t ePos = e.find('e');
    // The exponent is taken after rounding to seven digits, so 9.99999996 counts as 1.000000e+01
    // and gets two digits before the point. For 12.5 the exponent is 1, which leaves 5 decimals:
    // 12.50000 in 11 columns, then four blanks.
    int exponent = std::atoi(buffer + ePos + 1);
    if (exponent >= -1 && exponent <= 6) {
        int digitsBeforePoint = exponent + 1;
        return formatFixed(value, 11, 7 - digitsBeforePoint) + "    ";
    }
    // Seven significant digits, written with seven decimals in the mantissa.
    std::string mantissa(e.substr(0, ePos));
    // Six decimals were computed, so the seventh is a plain 0: 15000000 becomes 1.5000000E+07 with
    // two blanks in front. The longest form, a negative number with a three-digit exponent, fills
    // the 15 columns exactly.
    mantissa += '0';
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return rightJustify(mantissa + exponentText, 15);
}

RecordWriter::RecordWriter(std::ostream& out, int unit, std::string fileName)
    : out_(&out), unit_(unit), fileName_(std::move(fileName)) {
    record_.reserve(512);
    field_.reserve(64);
}

void RecordWriter::writeRecord(std::string_view record) {
    out_->write(record.data(), static_cast<std::streamsize>(record.size()));
    out_->write("\r\n", 2);
    if (!*out_) throw Failure(FailureKind::Write, unit_, fileName_);
}

void RecordWriter::flush() {
    // A buffering stream may accept records and fail only when they are passed on, so the state is
    // tested again here.
    out_->flush();
    if (!*out_) throw Failure(FailureKind::Write, unit_, fileName_);
}

void RecordWriter::appendField(const LayoutElement& e, const Value& v) {
    switch (e.kind) {
        case ElementKind::Integer:
            if (!fieldTakes(e.kind, v.kind)) throw std::logic_error("I field needs an integer");
            record_ += formatInteger(v.integer, e.width);
            break;
        case ElementKind::Fixed:
            if (!fieldTakes(e.kind, v.kind)) throw std::logic_error("F field needs a real");
            record_ += formatFixed(v.real, e.width, e.decimals);
            break;
        case ElementKind::Text:
            if (!fieldTakes(e.kind, v.kind)) throw std::logic_error("A field needs a text");
            record_ += formatText(v.text, e.width);
            break;
        default:
            break;
    }
}

void RecordWriter::endRecord() {
    writeRecord(record_);
    record_.clear();
}

// The current record is always written: at a value field with no value left,
// or at the layout's end when no value is left.
void RecordWriter::write(const Layout& layout, std::span<const Value> values) {
    if (!values.empty() && !layout.hasValueField())
        throw std::logic_error("values given to a layout without value fields");
    // A write that threw midway may have left part of a record behind.
    record_.clear();
    LayoutCursor cursor(layout, values.size(), LayoutEnd::Reverts);
    for (;;) {
        const LayoutStep step = cursor.next();
        switch (step.kind) {
            case LayoutStep::Kind::Field:
                appendField(*step.element, values[step.value]);
                break;
            case LayoutStep::Kind::Edit:
                if (step.element->kind == ElementKind::Blanks) {
                    record_.append(static_cast<std::size_t>(step.element->width), ' ');
                } else if (step.element->kind == ElementKind::Literal) {
                    record_ += step.element->literal;
                } else {
                    endRecord();
                }
                break;
            case LayoutStep::Kind::Reversion:
                endRecord();
                break;
            case LayoutStep::Kind::EmptyReversion:
                throw std::logic_error("layout reverts to a part without value fields");
            case LayoutStep::Kind::OutOfValues:
            case LayoutStep::Kind::OutOfFields:  // never: output reverts
                writeRecord(record_);
                return;
        }
    }
}

std::uint64_t asteriskedValues(const Layout& layout, std::span<const Value> values) {
    std::uint64_t bits = 0;
    // Capped at 64 values so that the shift below stays within the 64 bits.
    LayoutCursor cursor(layout, std::min<std::size_t>(values.size(), 64), LayoutEnd::Reverts);
    for (LayoutStep step = cursor.next(); !step.ended(); step = cursor.next()) {
        if (step.kind != LayoutStep::Kind::Field) continue;
        const LayoutElement& e = *step.element;
        const Value& v = values[step.value];
        if (!fieldTakes(e.kind, v.kind)) continue;
        // Stays empty for a text field, so an asterisk in the text itself sets no bit. A value of
        // 12345 in an integer field of 4 becomes four asterisks and sets its bit.
        std::string text;
        if (e.kind == ElementKind::Integer) text = formatInteger(v.integer, e.width);
        if (e.kind == ElementKind::Fixed) text = formatFixed(v.real, e.width, e.decimals);
        if (text.find('*') != std::string::npos) bits |= std::uint64_t{1} << step.value;
    }
    return bits;
}

void RecordWriter::writeFree(std::span<const Value> values) {
    record_.assign(1, ' ');
    for (const Value& v : values) {
        switch (v.kind) {
            case Value::Kind::Integer:
                field_ = freeFormatInteger(v.integer);
                break;
            case Value::Kind::Real:
                field_ = freeFormatReal(v.real);
                break;
            case Value::Kind::Text:
                field_.assign(v.text);
                break;
        }
        // The size test against 1 keeps a field too long for any line from first writing a blank
        // line; it goes out overlong instead. Reals take 15 columns, so five bring the line to 76
        // and a sixth, needing 91, starts a new one.
        if (record_.size() > 1 && record_.size() + field_.size() > kFreeLineLength) {
            writeRecord(record_);
            record_.assign(1, ' ');
        }
        record_ += field_;
    }
    writeRecord(record_);
}

}  // namespace settle
