// The values of a write by a layout literal, checked by the compiler: it walks
// the layout with the values' types as the record writer walks it with the
// values, and refuses what the writer would refuse at run time (a value of
// another kind than its field, values for a layout without value fields, a
// reversion to a part without value fields), in the writer's words.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "record/Layout.h"
#include "record/LayoutCursor.h"

namespace settle {

// What the compiler knows of a value given to a write, from its type: an
// integer, a real or a text; of a Value, only that it is one (its kind is
// checked when it is written). None: not a value.
enum class ValueType { Integer, Real, Text, AnyKind, None };

template <typename T>
constexpr ValueType valueTypeOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (!std::is_constructible_v<Value, const U&>) {
        return ValueType::None;
    } else if constexpr (std::is_same_v<U, Value>) {
        return ValueType::AnyKind;
    } else if constexpr (std::is_integral_v<U>) {
        return ValueType::Integer;
    } else if constexpr (std::is_floating_point_v<U>) {
        return ValueType::Real;
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return ValueType::Text;
    } else {
        return ValueType::None;
    }
}

// A type of value a write takes.
template <typename T>
concept FieldValue = (valueTypeOf<T>() != ValueType::None);

// How values of the given types suit a layout, walked as write() walks it.
struct LiteralFit {
    enum class Problem { None, NoValueFields, WrongKind, EmptyReversion };
    Problem problem = Problem::None;
    ElementKind field = ElementKind::Blanks;  // the field of a value of another kind

    constexpr bool wrongKindFor(ElementKind kind) const {
        return problem == Problem::WrongKind && field == kind;
    }
};

constexpr LiteralFit literalFit(const Layout& layout, std::span<const ValueType> types) {
    using Problem = LiteralFit::Problem;
    if (!types.empty() && !layout.hasValueField()) return {Problem::NoValueFields};
    constexpr Value::Kind kKinds[] = {Value::Kind::Integer, Value::Kind::Real, Value::Kind::Text};
    LayoutCursor cursor(layout, types.size(), LayoutEnd::Reverts);
    LayoutStep step = cursor.next();
    for (; !step.ended(); step = cursor.next()) {
        if (step.kind != LayoutStep::Kind::Field) continue;
        const ValueType type = types[step.value];
        if (type == ValueType::AnyKind) continue;
        if (!fieldTakes(step.element->kind, kKinds[static_cast<int>(type)]))
            return {Problem::WrongKind, step.element->kind};
    }
    if (step.kind == LayoutStep::Kind::EmptyReversion) return {Problem::EmptyReversion};
    return {};
}

template <typename... A>
inline constexpr std::array<ValueType, sizeof...(A)> kValueTypes{valueTypeOf<A>()...};

// Refuses to compile values that write() would refuse at run time, with its
// words.
template <LayoutText Text, typename... A>
constexpr void checkLiteralValues() {
    constexpr LiteralFit fit = literalFit(CompiledLayout<Text>::layout, kValueTypes<A...>);
    static_assert(fit.problem != LiteralFit::Problem::NoValueFields,
                  "values given to a layout without value fields");
    static_assert(!fit.wrongKindFor(ElementKind::Integer), "I field needs an integer");
    static_assert(!fit.wrongKindFor(ElementKind::Fixed), "F field needs a real");
    static_assert(!fit.wrongKindFor(ElementKind::Text), "A field needs a text");
    static_assert(fit.problem != LiteralFit::Problem::EmptyReversion,
                  "layout reverts to a part without value fields");
}

// The values of one write by a layout literal, given in braces:
// report.write(R"(11X, "TOTAL", F8.3)"_layout, {total}). The compiler walks the
// layout with the values' types, as write() walks it with the values.
template <LayoutText Text>
class LiteralValues {
  public:
    static constexpr std::size_t kCapacity = 64;

    template <FieldValue... A>
    LiteralValues(const A&... values) : values_{Value(values)...}, count_(sizeof...(A)) {
        static_assert(sizeof...(A) <= kCapacity,
                      "more values in braces than a write takes: give them as a span");
        checkLiteralValues<Text, A...>();
    }

    std::span<const Value> span() const { return {values_.data(), count_}; }

  private:
    std::array<Value, kCapacity> values_;
    std::size_t count_;
};

// The values of a record by a layout literal, checked as a braced write's are:
// for a table's rows, built in one place and written or inspected elsewhere.
template <LayoutText Text, FieldValue... A>
std::array<Value, sizeof...(A)> literalValues(const LayoutLiteral<Text>&, const A&... values) {
    checkLiteralValues<Text, A...>();
    return {Value(values)...};
}

template <typename L>
inline constexpr bool kIsLayoutLiteral = false;
template <LayoutText Text>
inline constexpr bool kIsLayoutLiteral<LayoutLiteral<Text>> = true;

// A layout whose values the compiler does not check: one held as a Layout, or
// parsed at run time.
template <typename L>
concept UncheckedLayout = std::is_convertible_v<const L&, Layout> && !kIsLayoutLiteral<L>;

}  // namespace settle
