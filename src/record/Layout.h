// Record layouts in the field notation (Iw, Fw.d, Aw, nX, /, literals, repeat
// counts and groups), parsed from their text into a flat list of elements.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace settle {

enum class ElementKind { Integer, Fixed, Text, Blanks, Literal, RecordEnd };

struct LayoutElement {
    ElementKind kind;
    int width;     // Iw, Fw.d, Aw, nX (n)
    int decimals;  // Fw.d
    std::string_view literal;

    bool isValueField() const {
        return kind == ElementKind::Integer || kind == ElementKind::Fixed ||
               kind == ElementKind::Text;
    }
};

// Repeat counts and groups are expanded when parsed; `reversionIndex` is the
// first element of the last top-level group (0 when there is none), where
// processing resumes when values remain at the end of the layout.
class Layout {
  public:
    static constexpr int kMaxElements = 160;

    // The text must outlive the layout (literals point into it). A malformed
    // layout is a programming error and throws std::logic_error.
    explicit Layout(std::string_view text);

    int size() const { return count_; }
    const LayoutElement& operator[](int i) const { return elements_[i]; }
    int reversionIndex() const { return reversionIndex_; }
    bool hasValueField() const { return hasValueField_; }

  private:
    // Only the first count_ elements are ever set or read.
    std::array<LayoutElement, kMaxElements> elements_;
    int count_ = 0;
    int reversionIndex_ = 0;
    bool hasValueField_ = false;

    void parseList(std::string_view text, std::size_t& pos, int depth);
    void add(const LayoutElement& e);
};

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

}  // namespace settle
