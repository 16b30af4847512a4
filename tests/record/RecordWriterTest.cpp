/*
 * Writes values by layouts into a string stream and compares the bytes, blanks and CR LF line ends
 * included. The tables and tests go from single fields to whole records: how a layout ends, where
 * it starts again when values are left over, and how it stops when they run out. Then come refused
 * values, the search for values that overflow their fields, and free-format output. Layouts in the
 * tables are parsed at run time, while single tests mostly use layout literals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "TestNames.h"
#include "record/Failure.h"
#include "record/RecordWriter.h"

namespace settle {
namespace {

struct FieldCase {
    const char* layout;
    Value value;
    // The record without its line end, which the test body adds.
    const char* expected;
};

// A value as a deck or a program gives it: an integer, a real, a quoted text.
std::string valueText(const Value& v) {
    // Text leaves the switch for the return below, so the function has a return on the path past
    // the switch as well.
    switch (v.kind) {
        case Value::Kind::Integer:
            return std::to_string(v.integer);
        case Value::Kind::Real:
            return testing::shortestReal(v.real);
        case Value::Kind::Text:
            break;
    }
    return testing::quoted(v.text);
}

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.layout << " of " << valueText(c.value) << " -> " << testing::quoted(c.expected);
}

// "F8_3_of_minus0_5"; a text of blanks only is "blanks".
std::string fieldName(const FieldCase& c) {
    // GoogleTest needs names that are unique within a suite and made of plain identifier
    // characters. A row with the same layout and value as another would give the same name twice
    // and could not be registered.
    std::string value = testing::identifier(valueText(c.value));
    if (c.value.kind == Value::Kind::Text && value == "empty") value = "blanks";
    return testing::identifier(c.layout) + "_of_" + value;
}

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

// One value and one field give one record, ended by CR LF even where nothing else follows.
TEST_P(FieldTest, WritesFieldExactly) {
    std::ostringstream out;
    RecordWriter w(out, 6, "report.txt");
    const FieldCase& c = GetParam();
    w.write(ParsedLayout(c.layout), {c.value});
    EXPECT_EQ(out.str(), std::string(c.expected) + "\r\n");
}

// A number too wide for its field becomes asterisks, but the zero before the point is given up
// first: 0.5 by F4.3 is ".500", while -0.5 needs five characters even then and gives "****". The
// minus sign stays when the digits round to zero, as for -0.0004. Texts do not overflow: a short
// one is set to the right of its field, and a long one keeps its first characters.
INSTANTIATE_TEST_SUITE_P(
    OutputFields, FieldTest,
    ::testing::Values(FieldCase{"I2", 100, "**"}, FieldCase{"I4", 0, "   0"},
                      FieldCase{"I4", -12, " -12"}, FieldCase{"I3", -100, "***"},
                      FieldCase{"I2", 99, "99"}, FieldCase{"F7.2", 12345.678, "*******"},
                      FieldCase{"F8.3", -0.5, "  -0.500"}, FieldCase{"F6.3", 0.5, " 0.500"},
                      FieldCase{"F5.3", 0.5, "0.500"}, FieldCase{"F4.3", 0.5, ".500"},
                      FieldCase{"F5.3", -0.5, "-.500"}, FieldCase{"F4.3", -0.5, "****"},
                      FieldCase{"F3.3", 0.5, "***"}, FieldCase{"F8.3", -0.0004, "  -0.000"},
                      FieldCase{"F10.2", 1835.496f, "   1835.50"}, FieldCase{"F5.0", 12.3, "  12."},
                      FieldCase{"F7.3", 1000.0, "*******"}, FieldCase{"F7.3", 999.999, "999.999"},
                      FieldCase{"F8.3", 0.0125f * 100.0, "   1.250"},
                      FieldCase{"A6", "      ", "      "},
                      FieldCase{"A11", "INCHES     ", "INCHES     "},
                      FieldCase{"A6", "AB", "    AB"}, FieldCase{"A2", "ABCD", "AB"},
                      FieldCase{"5X, \"COMPUTING AREA\", I3", 1, "     COMPUTING AREA  1"}),
    [](const auto& info) { return fieldName(info.param); });

TEST(RecordWriterTest, LayoutEndingInSlashWritesEmptyRecordAfterLastValue) {
    std::ostringstream out;
    RecordWriter w(out, 6, "r");
    // The slash ends the record that holds the value, and the end of the layout ends another,
    // still empty, which makes the second CR LF.
    w.write(R"(13X, "IS ", F6.3, /)"_layout, {0.5});
    EXPECT_EQ(out.str(), "             IS  0.500\r\n\r\n");
}

TEST(RecordWriterTest, LiteralsAndRecordEndsWithoutValues) {
    std::ostringstream out;
    RecordWriter w(out, 6, "r");
    // Three slashes end three empty records, the fourth ends the title's record, and the end of
    // the layout adds one more empty record: five line ends in all.
    w.write(R"(/, /, /, 6X, "TABLE 2", /)"_layout, {});
    EXPECT_EQ(out.str(), "\r\n\r\n\r\n      TABLE 2\r\n\r\n");
}

TEST(RecordWriterTest, StopsAtFirstValueFieldWithoutValue) {
    std::ostringstream out;
    RecordWriter w(out, 6, "r");
    // A block of three points: three fields, the group's blanks before the
    // fourth field, nothing of the later literal.
    w.write(R"(7X, "NO.", 7(6X, I2), "END")"_layout, {1, 2, 3});
    EXPECT_EQ(out.str(), "       NO.       1       2       3      \r\n");
}

// Ten of the thirteen names fill the first record. The three left over go on a new record that
// starts at the group, so the 10X in front of it is not written again. After A13 the blanks of 2X
// are still written, and the next A4 stops the output because it has no value.
TEST(RecordWriterTest, RevertsToLastTopLevelGroup) {
    std::ostringstream out;
    RecordWriter w(out, 6, "r");
    std::vector<Value> ids;
    const char* names[] = {"A1  ", "A2  ", "A3  ", "A4  ", "A5  ", "A6  ", "A7  ",
                           "A8  ", "A9  ", "A10 ", "A11 ", "A12 ", "A13 "};
    for (const char* n : names) ids.emplace_back(n);
    w.write("10X, 10(A4, 2X)"_layout, ids);
    EXPECT_EQ(out.str(),
              "          A1    A2    A3    A4    A5    A6    A7    A8    A9    A10   \r\n"
              "A11   A12   A13   \r\n");
}

// With no group to go back to, the whole layout is repeated for the third value, its 1X included.
TEST(RecordWriterTest, RevertsToStartWithoutGroup) {
    std::ostringstream out;
    RecordWriter w(out, 6, "r");
    w.write("1X, I2, I2"_layout, {1, 2, 3});
    EXPECT_EQ(out.str(), "  1 2\r\n  3\r\n");
}

// The values run out just as the group does, so the layout must not start again: that would leave
// an extra record at the end.
TEST(RecordWriterTest, ExactlyFullGroupWritesOneRecord) {
    std::ostringstream out;
    RecordWriter w(out, 6, "r");
    w.write("2X, 2(A1, 1X)"_layout, {"a", "b"});
    EXPECT_EQ(out.str(), "  a b \r\n");
}

TEST(RecordWriterTest, RepeatedFieldsAndNestedGroups) {
    std::ostringstream out;
    RecordWriter w(out, 6, "r");
    // The outer group runs twice and the inner one twice within each run, so the values go real,
    // integer, integer and over again, all in one record without reversion.
    w.write("2(F5.1, 2(I2))"_layout, {1.0, 1, 2, 2.5, 3, 4});
    EXPECT_EQ(out.str(), "  1.0 1 2  2.5 3 4\r\n");
}

TEST(RecordWriterTest, FailedWriteEndsRunNamingUnitAndFile) {
    std::ostringstream out;
    // Makes the stream fail before anything is written, so the first write has to notice it.
    out.setstate(std::ios::badbit);
    RecordWriter w(out, 4, "results.dat");
    try {
        w.writeRecord("END");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.diagnostic(), "severe (38): error during write, unit 4, file results.dat");
    }
}

// A layout built at run time is checked when written: the writer refuses what
// the compiler refuses of a layout literal's braced values, in the same words,
// after the records completed before the refusal.
struct RefusalCase {
    const char* name;
    const char* layout;
    std::vector<Value> values;
    const char* written;
    const char* why;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << testing::quoted(c.layout) << " with " << c.values.size() << " values: " << c.why;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, IsAProgrammingError) {
    const RefusalCase& c = GetParam();
    std::ostringstream out;
    RecordWriter w(out, 6, "r");
    try {
        w.write(ParsedLayout(c.layout), c.values);
        FAIL() << "wrote " << testing::quoted(out.str());
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), c.why);
    }
    // Checked after the refusal: completed records stay, and the record under way leaves nothing
    // behind. In the row "I2, /, I2" the first record is out before 1.5 is refused.
    EXPECT_EQ(out.str(), c.written);
}

// In the last row I2 writes 1, the group adds two blanks and the record ends with a value still
// left. Going back to 2(1X) would use up no value however often it was repeated, so the writer
// refuses.
INSTANTIATE_TEST_SUITE_P(
    RunTimeLayouts, RefusalTest,
    ::testing::Values(
        RefusalCase{"realForInteger", "5X, I3", {1.5}, "", "I field needs an integer"},
        RefusalCase{"textForReal", "I2, F8.3", {1, "A"}, "", "F field needs a real"},
        RefusalCase{"integerForText", "A2", {1}, "", "A field needs a text"},
        RefusalCase{
            "wrongKindInSecondRecord", "I2, /, I2", {1, 1.5}, " 1\r\n", "I field needs an integer"},
        RefusalCase{"valuesWithoutFields",
                    R"(/, "TEXT")",
                    {1},
                    "",
                    "values given to a layout without value fields"},
        RefusalCase{"reversionToPartWithoutFields",
                    "I2, 2(1X)",
                    {1, 2},
                    " 1  \r\n",
                    "layout reverts to a part without value fields"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which values the writer fills with asterisks, one bit per value.
struct AsteriskCase {
    const char* name;
    const char* layout;
    std::vector<Value> values;
    // The lowest bit stands for the first value, so 0b10 means that the second one overflows.
    std::uint64_t bits;
};

void PrintTo(const AsteriskCase& c, std::ostream* os) {
    *os << testing::quoted(c.layout) << " with " << c.values.size() << " values -> bits 0x"
        << std::hex << c.bits << std::dec;
}

class AsteriskedValuesTest : public ::testing::TestWithParam<AsteriskCase> {};

TEST_P(AsteriskedValuesTest, AreFoundAsTheWriterWritesThem) {
    const AsteriskCase& c = GetParam();
    EXPECT_EQ(asteriskedValues(ParsedLayout(c.layout), c.values), c.bits);
}

// With "1X, I2" each value gets a record of its own, and 100 as the second of three gives 0b010.
// In the table row 123456.00 needs nine characters of F7.2 and 10000.000 needs nine of F8.3, so
// the first and third bits are set. Seventy values that all overflow give 64 set bits, as many as
// the result can hold.
INSTANTIATE_TEST_SUITE_P(
    Overflow, AsteriskedValuesTest,
    ::testing::Values(
        AsteriskCase{"integerTooWide", "I2, F5.1", {100, 1.5}, 0b01},
        AsteriskCase{"fixedTooWide", "I2, F5.1", {99, 1000.0}, 0b10},
        AsteriskCase{"fitsWithoutLeadingZero", "F4.3, F4.3", {0.5, -0.5}, 0b10},
        AsteriskCase{"afterReversion", "1X, I2", {1, 100, 5}, 0b010},
        // A text is cut to its field.
        AsteriskCase{"textNeverAsterisked", "A2, I2", {"ABCD", 100}, 0b10},
        // The writer refuses a value of another kind; the values after it
        // are still found.
        AsteriskCase{"wrongKindPassedOver", "I2, I2", {1.5, 100}, 0b10},
        // Values past a reversion to a part without value fields meet no field.
        AsteriskCase{"stopsWhereTheWriterRefusesToRevert", "I2, 2(1X)", {100, 100}, 0b01},
        AsteriskCase{"valuesWithoutFields", R"("TEXT")", {100}, 0},
        // Table 6's row of a block of two points.
        AsteriskCase{"blockOfTable6", "/, 8X, F7.2, 5X, 7F8.3", {123456.0, 1.0, 10000.0}, 0b101},
        AsteriskCase{"first64Only", "I2", std::vector<Value>(70, Value(100)), ~std::uint64_t{0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Shares its name with a struct in the reader's tests; both are in unnamed namespaces, so the two
// do not clash if linked into one program.
struct FreeCase {
    double value;
    const char* expected;
};

void PrintTo(const FreeCase& c, std::ostream* os) {
    *os << testing::shortestReal(c.value) << " -> " << testing::quoted(c.expected);
}

class FreeRealTest : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreeRealTest, FifteenCharactersSevenDigits) {
    EXPECT_EQ(freeFormatReal(GetParam().value), GetParam().expected);
    EXPECT_EQ(std::string(GetParam().expected).size(), 15u);
}

// Values from 0.1 up to below ten million are written with seven digits and four blanks where the
// exponent would stand; zero and values outside that range get an exponent. The form is chosen by
// the rounded value: 0.09999999995 rounds to 0.1000000 and so needs none.
INSTANTIATE_TEST_SUITE_P(
    FreeFormat, FreeRealTest,
    ::testing::Values(FreeCase{1.0, "   1.000000    "}, FreeCase{0.0, "  0.0000000E+00"},
                      FreeCase{0.01f, "  1.0000000E-02"}, FreeCase{0.5, "  0.5000000    "},
                      FreeCase{-0.5, " -0.5000000    "}, FreeCase{0.1f, "  0.1000000    "},
                      FreeCase{1835.496f, "   1835.496    "},
                      FreeCase{1234567.0, "   1234567.    "},
                      FreeCase{10000000.0, "  1.0000000E+07"}, FreeCase{-2.5e-5, " -2.5000000E-05"},
                      FreeCase{0.09999999995, "  0.1000000    "},
                      FreeCase{12.0, "   12.00000    "}),
    [](const auto& info) {
        return "real_" + testing::identifier(testing::shortestReal(info.param.value));
    });

TEST(RecordWriterTest, FreeFormatLineBeginsWithBlankAndBreaksAt80) {
    std::ostringstream out;
    RecordWriter w(out, 0, "console");
    // A line begins with one blank and each real takes 15 characters, so five reals make 76. A
    // sixth would make 91, past 80, and goes on a new line with a blank of its own.
    std::vector<Value> depths(6, Value(0.0f));
    depths[1] = Value(10.0f);
    w.writeFree(depths);
    EXPECT_EQ(out.str(),
              "   0.0000000E+00   10.00000      0.0000000E+00  0.0000000E+00  0.0000000E+00\r\n"
              "   0.0000000E+00\r\n");
}

TEST(RecordWriterTest, FreeFormatIntegersAndTexts) {
    std::ostringstream out;
    RecordWriter w(out, 0, "console");
    // The three kinds mix in one line: the text goes out as it is, the integer is padded on its
    // left, and the real keeps its 15 characters with the trailing blanks.
    w.writeFree({"A123", 1, 2.0f});
    EXPECT_EQ(out.str(), " A123           1   2.000000    \r\n");
}

}  // namespace
}  // namespace settle
