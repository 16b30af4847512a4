// Record layouts in the field notation (Iw, Fw.d, Aw, nX, /, literals, repeat
// counts and groups), parsed into a flat list of elements. A layout written in
// the code as R"(...)"_layout is parsed once, by the compiler: a malformed one
// does not compile.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settle {

enum class ElementKind { Integer, Fixed, Text, Blanks, Literal, RecordEnd };

struct LayoutElement {
    ElementKind kind = ElementKind::Blanks;
    int width = 0;     // Iw, Fw.d, Aw, nX (n)
    int decimals = 0;  // Fw.d
    std::string_view literal;

    constexpr bool isValueField() const {
        return kind == ElementKind::Integer || kind == ElementKind::Fixed ||
               kind == ElementKind::Text;
    }
};

// A parsed layout, as the writer and the reader walk it. Repeat counts and
// groups are expanded; `reversionIndex` is the first element of the last
// top-level group (0 when there is none), where processing resumes when values
// remain at the end of the layout. It refers to elements stored elsewhere.
class Layout {
  public:
    constexpr Layout(const LayoutElement* elements, int count, int reversionIndex)
        : elements_(elements), count_(count), reversionIndex_(reversionIndex) {
        for (int i = 0; i < count; ++i)
            hasValueField_ = hasValueField_ || elements[i].isValueField();
    }

    constexpr int size() const { return count_; }
    constexpr const LayoutElement& operator[](int i) const { return elements_[i]; }
    constexpr int reversionIndex() const { return reversionIndex_; }
    constexpr bool hasValueField() const { return hasValueField_; }

  private:
    const LayoutElement* elements_;
    int count_;
    int reversionIndex_;
    bool hasValueField_ = false;
};

// A layout parsed from a text at run time (the text must outlive it: literals
// point into it). A malformed text throws std::logic_error; evaluated by the
// compiler, it is a compile error.
class ParsedLayout {
  public:
    static constexpr int kMaxElements = 160;

    constexpr explicit ParsedLayout(std::string_view text) : text_(text) {
        std::size_t pos = 0;
        parseList(pos, 0);
        if (pos != text_.size()) malformed("unexpected ')'");
    }

    constexpr int size() const { return count_; }
    constexpr const LayoutElement& operator[](int i) const { return elements_[i]; }
    constexpr int reversionIndex() const { return reversionIndex_; }
    constexpr operator Layout() const { return Layout(elements_.data(), count_, reversionIndex_); }

  private:
    std::string_view text_;
    std::array<LayoutElement, kMaxElements> elements_{};
    int count_ = 0;
    int reversionIndex_ = 0;

    // Not constexpr: reached by the compiler, it makes the layout fail to
    // compile, which is how a malformed layout in the code is caught.
    [[noreturn]] void malformed(const char* why) const {
        throw std::logic_error(std::string(why) + ": " + std::string(text_));
    }
    static constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

    constexpr void skipBlanks(std::size_t& pos) const {
        while (pos < text_.size() && text_[pos] == ' ') ++pos;
    }

    constexpr int readNumber(std::size_t& pos) const {
        int n = 0;
        bool any = false;
        while (pos < text_.size() && isDigit(text_[pos])) {
            n = n * 10 + (text_[pos] - '0');
            if (n > 100000) malformed("malformed layout, number too large");
            ++pos;
            any = true;
        }
        if (!any) malformed("malformed layout, number expected");
        return n;
    }

    constexpr void add(const LayoutElement& e) {
        if (count_ >= kMaxElements) malformed("malformed layout, too many elements");
        elements_[count_++] = e;
    }

    constexpr void parseList(std::size_t& pos, int depth) {
        for (;;) {
            skipBlanks(pos);
            if (pos >= text_.size() || text_[pos] == ')') {
                if (depth > 0 && pos >= text_.size()) malformed("malformed layout, missing ')'");
                return;
            }
            parseElement(pos, depth);
            skipBlanks(pos);
            if (pos < text_.size() && text_[pos] == ',') {
                ++pos;
            } else if (pos < text_.size() && text_[pos] != ')') {
                malformed("malformed layout, ',' expected");
            }
        }
    }

    constexpr void parseElement(std::size_t& pos, int depth) {
        const char c = text_[pos];
        if (c == '/') {
            ++pos;
            add({ElementKind::RecordEnd, 0, 0, {}});
            return;
        }
        if (c == '"') {
            // A plain search: the library's find does not evaluate at compile
            // time under the undefined-behaviour sanitizer.
            std::size_t end = pos + 1;
            while (end < text_.size() && text_[end] != '"') ++end;
            if (end == text_.size()) malformed("malformed layout, unterminated literal");
            add({ElementKind::Literal, 0, 0, text_.substr(pos + 1, end - pos - 1)});
            pos = end + 1;
            return;
        }
        int repeat = 1;
        const bool counted = isDigit(c);
        if (counted) {
            repeat = readNumber(pos);
            if (pos >= text_.size()) malformed("malformed layout, element expected after count");
        }
        const char k = text_[pos];
        if (k == '(') {
            ++pos;
            const int groupStart = count_;
            parseList(pos, depth + 1);
            if (pos >= text_.size() || text_[pos] != ')')
                malformed("malformed layout, missing ')'");
            ++pos;
            const int groupEnd = count_;
            for (int r = 1; r < repeat; ++r)
                for (int i = groupStart; i < groupEnd; ++i) add(elements_[i]);
            if (depth == 0) reversionIndex_ = groupStart;
        } else if (k == 'X') {
            if (!counted) malformed("malformed layout, X needs a count");
            ++pos;
            add({ElementKind::Blanks, repeat, 0, {}});
        } else if (k == 'I' || k == 'A' || k == 'F') {
            ++pos;
            LayoutElement e{k == 'I'   ? ElementKind::Integer
                            : k == 'A' ? ElementKind::Text
                                       : ElementKind::Fixed,
                            0,
                            0,
                            {}};
            e.width = readNumber(pos);
            if (e.width == 0) malformed("malformed layout, zero width");
            if (k == 'F') {
                if (pos >= text_.size() || text_[pos] != '.')
                    malformed("malformed layout, F needs w.d");
                ++pos;
                e.decimals = readNumber(pos);
            }
            for (int r = 0; r < repeat; ++r) add(e);
        } else {
            malformed("malformed layout, unknown element");
        }
    }
};

// A layout text as a template argument.
template <std::size_t N>
struct LayoutText {
    char chars[N]{};
    constexpr LayoutText(const char (&text)[N]) { std::copy_n(text, N, chars); }
    constexpr std::string_view view() const { return {chars, N - 1}; }
};

// A layout written in the code as R"(...)"_layout: a Layout that also names
// its text in its type, so that the compiler can walk it with the types of the
// values written by it (see RecordWriter.h).
template <LayoutText Text>
struct LayoutLiteral : Layout {
    constexpr LayoutLiteral(const LayoutElement* elements, int count, int reversionIndex)
        : Layout(elements, count, reversionIndex) {}
};

// The elements of one layout text, parsed by the compiler and stored once.
template <LayoutText Text>
struct CompiledLayout {
    static constexpr ParsedLayout parsed{Text.view()};
    static constexpr std::array<LayoutElement, static_cast<std::size_t>(parsed.size())> elements =
        [] {
            std::array<LayoutElement, static_cast<std::size_t>(parsed.size())> e{};
            for (int i = 0; i < parsed.size(); ++i) e[static_cast<std::size_t>(i)] = parsed[i];
            return e;
        }();
    static constexpr LayoutLiteral<Text> layout{elements.data(), parsed.size(),
                                                parsed.reversionIndex()};
};

inline namespace layouts {
template <LayoutText Text>
constexpr const LayoutLiteral<Text>& operator""_layout() {
    return CompiledLayout<Text>::layout;
}
}  // namespace layouts

// A value of a record: an integer, a real (a stored float or a product formed
// in double) or a text.
struct Value {
    enum class Kind { Integer, Real, Text };
    Kind kind;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string_view text;

    Value() : kind(Kind::Integer) {}
    Value(std::int32_t v) : kind(Kind::Integer), integer(v) {}
    Value(int64_t v) : kind(Kind::Integer), integer(v) {}
    Value(float v) : kind(Kind::Real), real(v) {}
    Value(double v) : kind(Kind::Real), real(v) {}
    Value(std::string_view v) : kind(Kind::Text), text(v) {}
    Value(const char* v) : kind(Kind::Text), text(v) {}
};

// The kind of value a field takes: I an integer, F a real, A a text.
constexpr bool fieldTakes(ElementKind field, Value::Kind value) {
    switch (field) {
        case ElementKind::Integer:
            return value == Value::Kind::Integer;
        case ElementKind::Fixed:
            return value == Value::Kind::Real;
        case ElementKind::Text:
            return value == Value::Kind::Text;
        default:
            return false;
    }
}

}  // namespace settle
