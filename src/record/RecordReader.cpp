/*
 * Turns the lines of one input stream into values, either by the fixed columns of a layout or as
 * free-format numbers. Both ways fetch lines through nextRecord, which keeps the current line in
 * line_, counts it in lineNumber_ and throws a Failure when no usable line comes back.
 * readFormatted walks a LayoutCursor and copies columns to the targets, while readFree cuts tokens
 * from the line and passes them to the converters at the top. Values go straight into the caller's
 * variables, so those set before a failure stay set.
 */
#include "record/RecordReader.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "record/LayoutCursor.h"
#include "record/LineInput.h"

namespace settle {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
// An asterisk is not among the ends, so a repeat count and its value, as in 3*0.5, reach readFree
// as one token.
bool endsValue(char c) {
    return isBlank(c) || c == ',' || c == '/';
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// An optionally signed string of digits, within the 32-bit range.
bool convertInteger(std::string_view token, std::int32_t& out) {
    std::string_view digits = token;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (!allDigits(digits)) return false;
    std::int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        // Stopping at 2147483648 keeps v far from overflowing 64 bits however many digits follow.
        // That one value past the maximum is let through here because it is valid with a minus
        // sign; the range check after the sign is applied refuses it without one.
        if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() ||
        v < std::numeric_limits<std::int32_t>::min())
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// An optionally signed number with or without a point, optionally with an E or
// D exponent, converted to the nearest float. Beyond the float range is an
// error; a value too small for a float becomes 0.
bool convertReal(std::string_view token, float& out) {
    // The number is rebuilt for std::from_chars, which takes no leading plus sign and knows no D
    // exponent: +1.5D3 becomes 1.5e3.
    std::string text;
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        if (token[i] == '-') text += '-';
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < token.size() && isDigit(token[i])) text += token[i++], ++mantissaDigits;
    if (i < token.size() && token[i] == '.') {
        text += token[i++];
        while (i < token.size() && isDigit(token[i])) text += token[i++], ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < token.size() &&
        (token[i] == 'E' || token[i] == 'e' || token[i] == 'D' || token[i] == 'd')) {
        text += 'e';
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
        std::size_t exponentDigits = 0;
        while (i < token.size() && isDigit(token[i])) text += token[i++], ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != token.size()) return false;

    float value = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars reports overflow and underflow alike and leaves value unchanged, so the size
    // read as a double tells them apart: 1E39 is at least 1 and fails, 1E-60 is below 1 and gives
    // 0.
    if (ec == std::errc::result_out_of_range) {
        double magnitude = std::abs(std::strtod(text.c_str(), nullptr));
        if (magnitude >= 1.0) return false;  // overflow
        value = 0.0f;                        // underflow
    } else if (ec != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

RecordReader::RecordReader(std::istream& in, int unit, std::string fileName)
    : in_(&in), unit_(unit), fileName_(std::move(fileName)) {}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kQuotedLength = 40;

// The text read, in quotes, cut short when it is long.
std::string quoted(std::string_view text) {
    std::string q = "\"";
    q += text.substr(0, kQuotedLength);
    if (text.size() > kQuotedLength) q += "...";
    q += '"';
    return q;
}

}  // namespace

std::string quotedFound(std::string_view text) {
    return quoted(text);
}

// The failure is placed at the line counted last, so lineNumber_ must be up to date before the
// call. An empty text leaves the place without a found part.
void RecordReader::fail(FailureKind kind, std::string_view what, std::string_view text) const {
    DeckLocation place = where(what);
    if (!text.empty()) place.found = quoted(text);
    throw Failure(kind, unit_, fileName_, place);
}

void RecordReader::nextRecord(std::string_view what) {
    const bool firstLine = lineNumber_ == 0;
    const LineRead read = readTextLine(*in_, line_, true);
    if (read.end == LineEnd::End) {
        ++lineNumber_;  // the line that was wanted
        fail(FailureKind::EndOfFile, what);
    }
    // The count has not moved yet here, so a read error is reported with the number of the last
    // line read before it.
    if (read.end == LineEnd::Error) fail(FailureKind::Read, what);
    ++lineNumber_;
    if (read.end == LineEnd::TooLong) {
        DeckLocation place = where(what);
        place.found = "more than " + std::to_string(kMaxLineLength) + " characters";
        throw Failure(FailureKind::LineLength, unit_, fileName_, place);
    }
    // A NUL byte marks a file that is not text (or is damaged).
    if (read.end == LineEnd::Nul) {
        // The byte-order mark is still in line_ at this point, so its three bytes are taken off
        // the column: on a marked first line, a nulColumn of 10 is reported as column 7.
        DeckLocation place = where(what);
        const std::size_t mark =
            firstLine && line_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
        place.found = "a NUL byte in column " + std::to_string(read.nulColumn - mark);
        throw Failure(FailureKind::Read, unit_, fileName_, place);
    }
    if (firstLine && line_.starts_with(kByteOrderMark)) line_.erase(0, kByteOrderMark.size());
}

// Formatted input has its own ends: no reversion (more targets than the
// layout's fields is an error) and no value fields but A; it stops at the
// first A field with no target left.
void RecordReader::readFormatted(const Layout& layout, std::span<const TextTarget> targets,
                                 std::string_view what) {
    constexpr const char* kOnlyText = "formatted input reads only A, X and / elements";
    nextRecord(what);
    std::size_t column = 0;
    LayoutCursor cursor(layout, targets.size(), LayoutEnd::Ends);
    for (;;) {
        const LayoutStep step = cursor.next();
        const LayoutElement* e = step.element;
        switch (step.kind) {
            case LayoutStep::Kind::Edit:
                if (e->kind == ElementKind::RecordEnd) {
                    nextRecord(what);
                    column = 0;
                } else if (e->kind == ElementKind::Blanks) {
                    column += static_cast<std::size_t>(e->width);
                } else {
                    throw std::logic_error(kOnlyText);
                }
                break;
            case LayoutStep::Kind::Field:
                if (e->kind != ElementKind::Text) throw std::logic_error(kOnlyText);
                readText(targets[step.value], static_cast<std::size_t>(e->width), column);
                column += static_cast<std::size_t>(e->width);
                break;
            case LayoutStep::Kind::OutOfValues:
                if (e != nullptr && e->kind != ElementKind::Text) throw std::logic_error(kOnlyText);
                return;
            case LayoutStep::Kind::OutOfFields:
                throw std::logic_error("more targets than fields in the layout");
            case LayoutStep::Kind::Reversion:       // never: input does not revert
            case LayoutStep::Kind::EmptyReversion:  // never
                return;
        }
    }
}

// The field of `width` columns from `column` (blanks beyond the line's end),
// its rightmost characters when it is wider than the target, blank-padded
// when narrower.
void RecordReader::readText(const TextTarget& target, std::size_t width, std::size_t column) const {
    std::string field(width, ' ');
    for (std::size_t k = 0; k < width && column + k < line_.size(); ++k)
        field[k] = line_[column + k];
    // A field of 5 columns holding ABCDE gives CDE to a target of 3; a field of 3 holding ABC
    // fills a target of 5 with ABC and two blanks. No terminating NUL is added.
    auto length = static_cast<std::size_t>(target.length);
    std::string_view kept = field;
    if (width > length) kept = kept.substr(width - length);  // rightmost L
    for (std::size_t k = 0; k < length; ++k) target.data[k] = k < kept.size() ? kept[k] : ' ';
}

void RecordReader::readFree(std::span<const FreeItem> items, std::string_view what) {
    // A read starts on a fresh line, and whatever the previous read left on its line is dropped.
    // This holds even for an empty item list.
    nextRecord(what);
    notes_ = {};
    std::size_t pos = 0;
    std::size_t index = 0;
    bool expectingValue = true;  // no value since the start or the last comma
    const auto leftByNull = [&] {
        if (index < 64) notes_.leftByNull |= std::uint64_t{1} << index;
        ++index;
    };

    // `written` is the whole value as the line holds it, repeat count and all.
    auto assign = [&](std::string_view token, std::string_view written) {
        if (!notes_.values.empty()) notes_.values += ", ";
        notes_.values += token;
        const FreeItem& item = items[index++];
        bool ok = item.kind == FreeItem::Kind::Integer
                      ? convertInteger(token, *static_cast<std::int32_t*>(item.target))
                      : convertReal(token, *static_cast<float*>(item.target));
        if (!ok) fail(FailureKind::Conversion, what, written);
    };

    // Runs until each item is given a value or passed over, across as many lines as that takes.
    // With four real items, 2*0.5,,7 sets items 0 and 1 to 0.5; the first comma only closes that
    // value, the second passes over item 2, and item 3 gets 7.
    while (index < items.size()) {
        if (pos >= line_.size()) {  // the end of a line acts as a blank
            nextRecord(what);
            pos = 0;
            continue;
        }
        char c = line_[pos];
        if (isBlank(c)) {
            ++pos;
        } else if (c == ',') {
            if (expectingValue) leftByNull();  // a null value: the item keeps its value
            expectingValue = true;
            ++pos;
        } else if (c == '/') {
            for (std::size_t i = index; i < items.size() && i < 64; ++i)
                notes_.leftBySlash |= std::uint64_t{1} << i;
            return;
        } else {
            std::size_t end = pos;
            while (end < line_.size() && !endsValue(line_[end])) ++end;
            std::string_view token(line_.data() + pos, end - pos);
            pos = end;
            expectingValue = false;
            std::size_t star = token.find('*');
            if (star == std::string_view::npos) {
                assign(token, token);
                continue;
            }
            std::string_view count = token.substr(0, star);
            std::string_view value = token.substr(star + 1);
            std::int32_t repeat = 0;
            // The count must be unsigned, which convertInteger alone would not insist on, and at
            // least 1. Forms such as *5, 0*5 or 2*3*4 are syntax failures.
            if (!allDigits(count) || !convertInteger(count, repeat) || repeat == 0 ||
                value.find('*') != std::string_view::npos)
                fail(FailureKind::Syntax, what, token);
            // A count larger than the number of items left is no error: the surplus is dropped.
            for (std::int32_t r = 0; r < repeat && index < items.size(); ++r) {
                if (value.empty()) {
                    leftByNull();  // r* alone: r null values
                } else {
                    assign(value, token);
                }
            }
        }
    }
    noteCommaBetweenDigits(pos);
}

// Called only when the items ran out without a slash, with pos where the reading stopped. Taking
// 9,5 1 as two integers leaves 1 unread, and the comma between 9 and 5 may have been meant as a
// decimal comma.
void RecordReader::noteCommaBetweenDigits(std::size_t pos) {
    const std::string_view line(line_);
    std::string_view rest = line.substr(pos);
    const std::size_t first = rest.find_first_not_of(" \t,");
    if (first == std::string_view::npos || rest[first] == '/') return;
    rest = rest.substr(first);
    rest = rest.substr(0, rest.find_last_not_of(" \t") + 1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The whole line is searched, also the part already taken, since the comma in question may
    // have been read as a separator. Starting at 1 and stopping one short gives each comma tested
    // two neighbours.
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        if (line[i] == ',' && digit(line[i - 1]) && digit(line[i + 1])) {
            notes_.commaBetweenDigits = true;
            notes_.unread = std::string(rest);
            return;
        }
    }
}

}  // namespace settle
