// One walk over a layout's edits, as a format-control engine takes them: value
// field after value field, with the blanks, literals and record ends between,
// back to the last top-level group when values remain at the layout's end. The
// record writer, the formatted reader, the check of which values print as
// asterisks and the compiler's check of a write's values all walk a layout
// with it; each says what the ends of the walk mean to it.
#pragma once

#include <cstddef>

#include "record/Layout.h"

namespace settle {

// What the end of the layout does while values remain: output reverts to the
// last top-level group (to the start without one) in a new record; formatted
// input does not revert, its layout ends there.
enum class LayoutEnd { Reverts, Ends };

// One step of the walk. The last three kinds end it; a walk that has ended
// stays at its end.
struct LayoutStep {
    enum class Kind {
        Edit,            // blanks, a literal or a record end: `element`
        Field,           // the value field `element` takes value number `value`
        Reversion,       // the layout's end with values left: the record ends and
                         // the walk resumes at the reversion point
        OutOfValues,     // a value field with no value left (`element`), or the
                         // layout's end with none left (no element)
        OutOfFields,     // the layout's end with values left, in a walk that
                         // does not revert
        EmptyReversion,  // the layout's end with values left and no value field
                         // since the start or the last reversion: reverting would
                         // loop without taking a value
    };

    Kind kind;
    const LayoutElement* element = nullptr;
    std::size_t value = 0;  // a field's value; at an end, the values taken

    constexpr bool ended() const { return kind >= Kind::OutOfValues; }
};

class LayoutCursor {
  public:
    // A walk giving `valueCount` values (or reading as many targets) to the
    // layout's fields in order.
    constexpr LayoutCursor(const Layout& layout, std::size_t valueCount, LayoutEnd atEnd)
        : layout_(&layout), valueCount_(valueCount), atEnd_(atEnd) {}
    // The layout must outlive the walk (a ParsedLayout's conversion does not).
    LayoutCursor(const Layout&& layout, std::size_t valueCount, LayoutEnd atEnd) = delete;

    constexpr LayoutStep next() {
        using Kind = LayoutStep::Kind;
        if (position_ == layout_->size()) {
            if (taken_ == valueCount_) return {Kind::OutOfValues, nullptr, taken_};
            if (atEnd_ == LayoutEnd::Ends) return {Kind::OutOfFields, nullptr, taken_};
            if (!fieldSinceReversion_) return {Kind::EmptyReversion, nullptr, taken_};
            position_ = layout_->reversionIndex();
            fieldSinceReversion_ = false;
            return {Kind::Reversion, nullptr, taken_};
        }
        const LayoutElement& e = (*layout_)[position_];
        if (!e.isValueField()) {
            ++position_;
            return {Kind::Edit, &e, taken_};
        }
        if (taken_ == valueCount_) return {Kind::OutOfValues, &e, taken_};
        ++position_;
        fieldSinceReversion_ = true;
        return {Kind::Field, &e, taken_++};
    }

  private:
    const Layout* layout_;
    std::size_t valueCount_;
    LayoutEnd atEnd_;
    int position_ = 0;
    std::size_t taken_ = 0;
    bool fieldSinceReversion_ = false;
};

}  // namespace settle
