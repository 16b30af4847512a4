// The walk over a layout's edits: each value field with the edits before it,
// reversion to the last top-level group, record ends, and the ways a walk
// ends, for output (which reverts) and for input (which does not). The
// expected walks are worked out by hand from the notation's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestNames.h"
#include "record/EditText.h"
#include "record/LayoutCursor.h"
#include "record/RecordWriter.h"

namespace settle {
namespace {

// The steps of a whole walk: an edit as its element (5X 'NO.' /), a field
// as its element and value (I2#0), "revert", and the end: "done" (the layout's
// end, no value left), "stop@I2" (a value field with no value left),
// "out-of-fields" or "empty-reversion".
std::string walk(const Layout& layout, std::size_t values, LayoutEnd atEnd) {
    LayoutCursor cursor(layout, values, atEnd);
    std::string out;
    for (int guard = 0; guard < 1000; ++guard) {
        const LayoutStep step = cursor.next();
        if (!out.empty()) out += ' ';
        switch (step.kind) {
            case LayoutStep::Kind::Edit:
                out += testing::editText(*step.element);
                break;
            case LayoutStep::Kind::Field:
                out += testing::editText(*step.element) + "#" + std::to_string(step.value);
                break;
            case LayoutStep::Kind::Reversion:
                out += "revert";
                break;
            case LayoutStep::Kind::OutOfValues:
                return out + (step.element ? "stop@" + testing::editText(*step.element) : "done");
            case LayoutStep::Kind::OutOfFields:
                return out + "out-of-fields";
            case LayoutStep::Kind::EmptyReversion:
                return out + "empty-reversion";
        }
    }
    return out + "...";
}

struct WalkCase {
    const char* name;
    const char* layout;
    std::size_t values;
    LayoutEnd atEnd;
    const char* steps;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << testing::quoted(c.layout) << " with " << c.values
        << (c.atEnd == LayoutEnd::Reverts ? " values" : " targets") << " -> " << c.steps;
}

class LayoutWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(LayoutWalkTest, TakesTheEditsInOrder) {
    const WalkCase& c = GetParam();
    EXPECT_EQ(walk(ParsedLayout(c.layout), c.values, c.atEnd), c.steps);
}

constexpr LayoutEnd kOut = LayoutEnd::Reverts;
constexpr LayoutEnd kIn = LayoutEnd::Ends;

INSTANTIATE_TEST_SUITE_P(
    Walks, LayoutWalkTest,
    ::testing::Values(
        // The walk stops at the first value field with no value left: the
        // group's blanks in front of it are taken, the later literal is not.
        WalkCase{"stopsAtFieldWithoutValue", R"(7X, "NO.", 7(6X, I2), "END")", 3, kOut,
                 "7X 'NO.' 6X I2#0 6X I2#1 6X I2#2 6X stop@I2"},
        WalkCase{"lastValueAtLayoutEnd", "2X, 2(A1, 1X)", 2, kOut, "2X A1#0 1X A1#1 1X done"},
        // Edits after the last value are taken up to the next value field or
        // the layout's end.
        WalkCase{"recordEndAfterLastValue", R"(13X, "IS ", F6.3, /)", 1, kOut,
                 "13X 'IS ' F6.3#0 / done"},
        WalkCase{"noValuesOnlyEdits", R"(/, /, 6X, "TABLE 2", /)", 0, kOut,
                 "/ / 6X 'TABLE 2' / done"},
        WalkCase{"noValuesStopsAtFirstField", R"("A", I2, "B")", 0, kOut, "'A' stop@I2"},
        // Reversion to the last top-level group, past what stands in front.
        WalkCase{"revertsToLastGroup", "10X, 2(A4, 2X)", 3, kOut,
                 "10X A4#0 2X A4#1 2X revert A4#2 2X stop@A4"},
        WalkCase{"revertsToStartWithoutGroup", "1X, I2, I2", 3, kOut,
                 "1X I2#0 I2#1 revert 1X I2#2 stop@I2"},
        WalkCase{"revertsToLastOfSeveralGroups", "I2, 2(I3), 2(F4.1, 1X), A1", 9, kOut,
                 "I2#0 I3#1 I3#2 F4.1#3 1X F4.1#4 1X A1#5 revert F4.1#6 1X F4.1#7 1X A1#8 "
                 "done"},
        // A nested group is not a top-level group: reversion is to the outer
        // one, and a record end inside the layout is taken on every pass.
        WalkCase{"revertsToOuterOfNestedGroups", "I1, 2(A1, 2(I2)), /", 9, kOut,
                 "I1#0 A1#1 I2#2 I2#3 A1#4 I2#5 I2#6 / revert A1#7 I2#8 stop@I2"},
        WalkCase{"revertsTwice", "2(F5.1, 2(I2))", 7, kOut,
                 "F5.1#0 I2#1 I2#2 F5.1#3 I2#4 I2#5 revert F5.1#6 stop@I2"},
        WalkCase{"revertsTwiceToOneField", "1X, I1", 3, kOut,
                 "1X I1#0 revert 1X I1#1 revert 1X I1#2 done"},
        // Reverting to a part without value fields would loop for ever.
        WalkCase{"reversionToPartWithoutFields", "I2, 2(1X)", 2, kOut,
                 "I2#0 1X 1X revert 1X 1X empty-reversion"},
        WalkCase{"valuesForLayoutWithoutFields", R"(/, "TEXT")", 1, kOut,
                 "/ 'TEXT' empty-reversion"},
        WalkCase{"valueForEmptyLayout", "", 1, kOut, "empty-reversion"},
        WalkCase{"nothingForEmptyLayout", "", 0, kOut, "done"},
        // Input does not revert: targets beyond the layout's fields end it.
        WalkCase{"inputFillsEveryField", "A4, /, A4", 2, kIn, "A4#0 / A4#1 done"},
        WalkCase{"inputTakesRecordEndBeforeStop", "A4, /, A4", 1, kIn, "A4#0 / stop@A4"},
        WalkCase{"inputDoesNotRevert", "10X, 2(A4, 2X)", 3, kIn,
                 "10X A4#0 2X A4#1 2X out-of-fields"},
        WalkCase{"inputWithoutFields", "5X, /", 1, kIn, "5X / out-of-fields"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutCursorTest, AWalkStaysAtItsEnd) {
    for (const LayoutEnd atEnd : {LayoutEnd::Reverts, LayoutEnd::Ends}) {
        for (const char* text : {"I2, 3X", "I2, I2"}) {
            const ParsedLayout parsed(text);
            const Layout layout = parsed;
            LayoutCursor cursor(layout, 1, atEnd);
            LayoutStep step = cursor.next();
            while (!step.ended()) step = cursor.next();
            const LayoutStep again = cursor.next();
            EXPECT_EQ(again.kind, step.kind) << text;
            EXPECT_EQ(again.element, step.element) << text;
            EXPECT_EQ(again.value, 1u) << text;
        }
    }
}

// The compiler's check of a braced write walks the layout with the values'
// types as the writer walks it with the values; evaluated here at run time.
struct FitCase {
    const char* name;
    const char* layout;
    std::vector<ValueType> types;
    LiteralFit::Problem problem;
    ElementKind field;  // of a value of another kind
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << testing::quoted(c.layout) << " with " << c.types.size() << " values";
}

class LiteralFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(LiteralFitTest, RefusesWhatTheWriterRefuses) {
    const FitCase& c = GetParam();
    const LiteralFit fit = literalFit(ParsedLayout(c.layout), c.types);
    EXPECT_EQ(fit.problem, c.problem);
    if (c.problem == LiteralFit::Problem::WrongKind) {
        EXPECT_EQ(fit.field, c.field);
    }
}

using P = LiteralFit::Problem;
using T = ValueType;
constexpr ElementKind kNone = ElementKind::Blanks;

INSTANTIATE_TEST_SUITE_P(
    Fits, LiteralFitTest,
    ::testing::Values(
        FitCase{"suits", "A4, I3, F8.3", {T::Text, T::Integer, T::Real, T::Text}, P::None, kNone},
        FitCase{
            "realForInteger", R"(5X, "AREA", I3)", {T::Real}, P::WrongKind, ElementKind::Integer},
        FitCase{"textForReal", "I2, F8.3", {T::Integer, T::Text}, P::WrongKind, ElementKind::Fixed},
        FitCase{
            "integerForText", "A2, I2", {T::Integer, T::Integer}, P::WrongKind, ElementKind::Text},
        // The fourth value meets the group's first field again.
        FitCase{"integerAfterReversion",
                "I2, 2(F5.1)",
                {T::Integer, T::Real, T::Real, T::Integer},
                P::WrongKind,
                ElementKind::Fixed},
        FitCase{"realAfterReversion",
                "I2, 2(F5.1)",
                {T::Integer, T::Real, T::Real, T::Real},
                P::None,
                kNone},
        // A Value's kind is known only when it is written.
        FitCase{"valueOfAnyKind", "I2, F8.3", {T::AnyKind, T::AnyKind}, P::None, kNone},
        FitCase{"valuesWithoutFields", R"("TEXT", /)", {T::Integer}, P::NoValueFields, kNone},
        FitCase{"noValuesWithoutFields", R"("TEXT", /)", {}, P::None, kNone},
        FitCase{"emptyReversion", "I2, 2(1X)", {T::Integer, T::Integer}, P::EmptyReversion, kNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace settle
