// Layouts as their elements: what each text expands to, where it reverts, and
// the texts that are no layout. How fields are rendered is the writer's test.
#include <gtest/gtest.h>

#include <string>

#include "TestNames.h"
#include "record/EditText.h"
#include "record/Layout.h"

namespace settle {
namespace {

// The elements in a short notation: I4 F8.3 A2 3X 'text' /, then "@n" for
// the reversion point when it is not the start.
std::string edits(const ParsedLayout& layout) {
    std::string out;
    for (int i = 0; i < layout.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += testing::editText(layout[i]);
    }
    // A reversion to the start gets no mark, so an expected text without "@" also asserts that the
    // index is 0.
    if (layout.reversionIndex() != 0) out += " @" + std::to_string(layout.reversionIndex());
    return out;
}

struct EditCase {
    const char* layout;
    const char* edits;
};

// An empty layout is a valid case with no elements, and its empty expected text would be invisible
// in a failure report.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << testing::quoted(c.layout) << " -> " << (*c.edits == '\0' ? "no edits" : c.edits);
}

class LayoutEditsTest : public ::testing::TestWithParam<EditCase> {};

// Comparing one string checks the number, order, widths and reversion point of the elements
// together.
TEST_P(LayoutEditsTest, ExpandsToItsEdits) {
    EXPECT_EQ(edits(ParsedLayout(GetParam().layout)), GetParam().edits);
}

// In "I2, 2(I3), 2(F4.1, 1X), A1" the elements before the last group are I2, I3 and I3, so it
// starts at index 3. A nested group does not count, and neither does a repeated field such as
// 7F8.3, which has no parentheses: both of those cases revert to the start and carry no mark.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutEditsTest,
    ::testing::Values(EditCase{"I4", "I4"}, EditCase{"F8.3", "F8.3"}, EditCase{"A255", "A255"},
                      EditCase{"10X", "10X"}, EditCase{"/", "/"}, EditCase{"", ""},
                      EditCase{"3I2", "I2 I2 I2"}, EditCase{"2(F9.2)", "F9.2 F9.2"},
                      EditCase{R"(" A, B ", I3)", "' A, B ' I3"},
                      EditCase{R"(5X, "COMPUTING AREA", I3, " AT POINT", I3)",
                               "5X 'COMPUTING AREA' I3 ' AT POINT' I3"},
                      // Reversion is to the last top-level group, past what stands in front.
                      EditCase{"10X, 10(A4, 2X)",
                               "10X A4 2X A4 2X A4 2X A4 2X A4 2X A4 2X A4 2X A4 2X A4 2X "
                               "A4 2X @1"},
                      EditCase{"I2, 2(I3), 2(F4.1, 1X), A1", "I2 I3 I3 F4.1 1X F4.1 1X A1 @3"},
                      EditCase{"2(I1, 2(A1))", "I1 A1 A1 I1 A1 A1"},
                      EditCase{"/, 8X, F7.2, 5X, 7F8.3",
                               "/ 8X F7.2 5X F8.3 F8.3 F8.3 F8.3 F8.3 F8.3 F8.3"},
                      EditCase{"  I2 ,  /  , 1X  ", "I2 / 1X"}),
    [](const auto& info) { return testing::identifier(info.param.layout); });

struct MalformedCase {
    const char* title;
    const char* layout;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << testing::quoted(c.layout) << " refused";
}

class MalformedLayoutTest : public ::testing::TestWithParam<MalformedCase> {};

// The refusal has to be a logic_error whose text quotes the layout, so that the faulty one can be
// found among many.
TEST_P(MalformedLayoutTest, IsRefused) {
    try {
        ParsedLayout layout(GetParam().layout);
        // Reached only if the constructor accepted the text; the elements it made of it show how
        // it was misread.
        FAIL() << "parsed as " << edits(layout);
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().layout), std::string::npos) << e.what();
    }
}

// The last two are refused for their size, not their form: 100(I1, I1) is well formed but expands
// to 200 elements, while the 21 elements of 10X, 10(A4, 2X) are accepted above.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MalformedLayoutTest,
    ::testing::Values(
        MalformedCase{"UnknownElement", "E12.4"}, MalformedCase{"BlanksWithoutCount", "X"},
        MalformedCase{"FixedWithoutDecimals", "F8"}, MalformedCase{"ZeroWidth", "I0"},
        MalformedCase{"MissingWidth", "A"}, MalformedCase{"UnterminatedLiteral", R"("TABLE)"},
        MalformedCase{"UnclosedGroup", "2(I2"}, MalformedCase{"StrayClosingParenthesis", "I2)"},
        MalformedCase{"MissingComma", "I2 I3"}, MalformedCase{"CountWithoutElement", "12"},
        MalformedCase{"HugeCount", "1000000X"}, MalformedCase{"TooManyElements", "100(I1, I1)"}),
    [](const auto& info) { return std::string(info.param.title); });

// The layouts of the code are parsed by the compiler: these hold before the
// program runs.
static_assert(R"(7X, "NO.", 7(6X, I2), "END")"_layout.size() == 17);
// 7X and "NO." are elements 0 and 1, so the group starts at 2. Its 7 times 2 elements and the
// closing literal bring the size to the 17 asserted above.
static_assert(R"(7X, "NO.", 7(6X, I2), "END")"_layout.reversionIndex() == 2);
// A layout without value fields has nowhere to put a value, however often it reverts.
static_assert(!R"(/, /, 6X, "TABLE 2", /)"_layout.hasValueField());

TEST(CompiledLayoutTest, IsTheSameAsParsedAtRunTime) {
    // The text stands twice because the _layout suffix works on a literal, while ParsedLayout
    // takes the text at run time. Both copies have to be changed together.
    const char* text = R"(6X, A4, 1X, I3, 2X, 2(F9.2), F7.2, /)";
    const Layout& compiled = R"(6X, A4, 1X, I3, 2X, 2(F9.2), F7.2, /)"_layout;
    const ParsedLayout parsed(text);
    // Fatal, since the loop below indexes both layouts up to the size of the first.
    ASSERT_EQ(compiled.size(), parsed.size());
    EXPECT_EQ(compiled.reversionIndex(), parsed.reversionIndex());
    for (int i = 0; i < compiled.size(); ++i) {
        EXPECT_EQ(compiled[i].kind, parsed[i].kind) << i;
        EXPECT_EQ(compiled[i].width, parsed[i].width) << i;
        EXPECT_EQ(compiled[i].decimals, parsed[i].decimals) << i;
        EXPECT_EQ(compiled[i].literal, parsed[i].literal) << i;
    }
}

}  // namespace
}  // namespace settle
