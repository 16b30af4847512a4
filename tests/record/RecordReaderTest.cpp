/*
 * Feeds short decks held in string streams to a RecordReader and compares what comes back with
 * values written out by hand. Free-format reads come first, good and bad, then text read by a
 * layout, line ends, limits on a line, and layouts that input refuses. Most checks are tables: a
 * case struct, a PrintTo that shows the case, a fixture tied to the struct, a body run once per
 * row, and the rows. One reader is used for several reads in a row where the point is where the
 * next read starts, so the order of the calls matters there. Failures are caught as exceptions and
 * judged by their kind or by the text of their diagnostic.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "TestNames.h"
#include "record/Failure.h"
#include "record/LineInput.h"
#include "record/RecordReader.h"

namespace settle {
namespace {

// The start values differ from each other and from the values in the inputs' places, so an item
// that the read leaves alone can be told from one it set. With "1.0,,3.0" the second item must
// still be -2.
struct Reals3 {
    float v[3] = {-1.0f, -2.0f, -3.0f};
};

// Reads three reals with one free-format read, then one integer with the next.
struct FreeCase {
    const char* name;
    const char* input;
    // What the three items hold after the read. For an item passed over by a null or a slash this
    // is its start value from Reals3, not a value from the input.
    float a, b, c;
    // Expected from the second read. It fails to match if the first read leaves part of its last
    // line behind.
    std::int32_t next;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const FreeCase& c, std::ostream* os) {
    using testing::shortestReal;
    *os << testing::quoted(c.input) << " -> " << shortestReal(c.a) << ", " << shortestReal(c.b)
        << ", " << shortestReal(c.c) << " then " << c.next;
}

class FreeReadTest : public ::testing::TestWithParam<FreeCase> {};

// Two reads on one reader: the first may span lines, and the second must begin on the line after
// the one where the first stopped. For "1 2 3 4 5\n7 8\n" the first takes 1, 2 and 3, the 4 and 5
// are dropped, and the second takes 7.
TEST_P(FreeReadTest, ReadsListThenNextReadStartsOnNextLine) {
    const FreeCase& t = GetParam();
    std::istringstream in(t.input);
    RecordReader r(in, 5, "deck.dat");
    Reals3 x;
    // No row expects -9, so a second read that sets nothing is noticed.
    std::int32_t next = -9;
    r.readFree({FreeItem::real(x.v[0]), FreeItem::real(x.v[1]), FreeItem::real(x.v[2])}, "");
    r.readFree({FreeItem::integer(next)}, "");
    // Exact comparison is meant: the reader must give the same float as the compiler does for the
    // literal in the row.
    EXPECT_EQ(x.v[0], t.a);
    EXPECT_EQ(x.v[1], t.b);
    EXPECT_EQ(x.v[2], t.c);
    EXPECT_EQ(next, t.next);
}

// Some rows worth tracing: "2*1.0 4*9.0" fills two items with 1, the third with 9, and drops the
// other three nines. "2* 3.0" is two nulls and then 3, giving -1, -2, 3. In "1.0,\n,3.0" the first
// comma closes 1.0 and the one on the next line closes a null, so the second item stays -2. Floats
// near 10 are about 0.00000095 apart, so 10.00000001 must become 10 while 10.000001 becomes the
// next float above it.
INSTANTIATE_TEST_SUITE_P(
    FreeFormat, FreeReadTest,
    ::testing::Values(FreeCase{"blanks", "1.0 2.0 3.0\n7\n", 1.0f, 2.0f, 3.0f, 7},
                      FreeCase{"commas", "1.0,2.0 , 3.0\n7\n", 1.0f, 2.0f, 3.0f, 7},
                      FreeCase{"tabs", "1.0\t2.0\t\t3.0\n7\n", 1.0f, 2.0f, 3.0f, 7},
                      FreeCase{"spansLinesAndSkipsEmpty", "1.0\n\n  \n2.0\n3.0 4.0 5.0\n7\n", 1.0f,
                               2.0f, 3.0f, 7},
                      FreeCase{"restOfLineSkipped", "1 2 3 4 5\n7 8\n", 1.0f, 2.0f, 3.0f, 7},
                      FreeCase{"crlf", "1.0 2.0 3.0\r\n7\r\n", 1.0f, 2.0f, 3.0f, 7},
                      FreeCase{"noFinalLineEnd", "1.0 2.0 3.0\n7", 1.0f, 2.0f, 3.0f, 7},
                      FreeCase{"exponents", "1.5E2 -2.5d-1 +3e+0\n7\n", 150.0f, -0.25f, 3.0f, 7},
                      FreeCase{"pointForms", ".5 5. -.25\n7\n", 0.5f, 5.0f, -0.25f, 7},
                      FreeCase{"nullKeepsValue", "1.0,,3.0\n7\n", 1.0f, -2.0f, 3.0f, 7},
                      FreeCase{"leadingNull", ",2.0,3.0\n7\n", -1.0f, 2.0f, 3.0f, 7},
                      FreeCase{"nullAcrossLineEnd", "1.0,\n,3.0\n7\n", 1.0f, -2.0f, 3.0f, 7},
                      FreeCase{"slashEndsRead", "1.0 2.0/ 9.0\n7\n", 1.0f, 2.0f, -3.0f, 7},
                      FreeCase{"slashRightAfterValue", "1.0/\n7\n", 1.0f, -2.0f, -3.0f, 7},
                      FreeCase{"repeatValue", "3*2.5\n7\n", 2.5f, 2.5f, 2.5f, 7},
                      FreeCase{"repeatBeyondList", "2*1.0 4*9.0\n7\n", 1.0f, 1.0f, 9.0f, 7},
                      FreeCase{"repeatNulls", "2* 3.0\n7\n", -1.0f, -2.0f, 3.0f, 7},
                      FreeCase{"integerFormForReal", "1 -2 +3\n7\n", 1.0f, -2.0f, 3.0f, 7},
                      FreeCase{"nearestFloat", "0.1 10.00000001 10.000001\n7\n", 0.1f, 10.0f,
                               10.000001f, 7},
                      FreeCase{"underflowIsZero", "1e-50 2 3\n7\n", 0.0f, 2.0f, 3.0f, 7}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char* input;
    FailureKind kind;
    // The line the diagnostic must name. At end of file it is the line that was wanted and not
    // there: 1 for an empty deck, 3 for "1\n\n".
    int line;
    const char* read;  // the text the diagnostic quotes; "" for none
};

// Names the three kinds that the rows of BadCase use; the rest share one word, as it is only for
// the printed case.
const char* kindText(FailureKind kind) {
    switch (kind) {
        case FailureKind::EndOfFile:
            return "end of file";
        case FailureKind::Conversion:
            return "conversion error";
        case FailureKind::Syntax:
            return "syntax error";
        default:
            return "failure";
    }
}

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << testing::quoted(c.input, 24) << " -> " << kindText(c.kind) << " on line " << c.line;
    // An empty string marks a case without quoted text, so the pointer must not be null.
    if (*c.read != '\0') *os << " quoting " << testing::quoted(c.read, 24);
}

class FreeReadErrorTest : public ::testing::TestWithParam<BadCase> {};

// The first item is an integer, the second a real.
TEST_P(FreeReadErrorTest, EndsRunWithDiagnostic) {
    const BadCase& t = GetParam();
    std::istringstream in(t.input);
    RecordReader r(in, 5, "deck.dat");
    std::int32_t i = 0;
    float f = 0.0f;
    try {
        r.readFree({FreeItem::integer(i), FreeItem::real(f)}, "soil layer 3");
        // FAIL returns from the test body and does not throw, so the handler below is not entered
        // by it. An exception of another type than Failure leaves the body and is reported by
        // GoogleTest.
        FAIL() << "no failure for " << t.name;
    } catch (const Failure& e) {
        EXPECT_EQ(e.kind(), t.kind);
        EXPECT_EQ(e.unit(), 5);
        std::string where = " (line " + std::to_string(t.line) + ", soil layer 3";
        if (*t.read != '\0') where += std::string(": \"") + t.read + "\"";
        where += ")";
        // Searched for as a part, since the words in front of the unit differ with the kind of
        // failure. The whole message is compared in tests further down.
        EXPECT_NE(e.diagnostic().find(", unit 5, file deck.dat" + where), std::string::npos)
            << e.diagnostic();
    }
}

INSTANTIATE_TEST_SUITE_P(
    FreeFormat, FreeReadErrorTest,
    ::testing::Values(
        BadCase{"emptyFile", "", FailureKind::EndOfFile, 1, ""},
        BadCase{"shortRecord", "1\n\n", FailureKind::EndOfFile, 3, ""},
        BadCase{"lettersInInteger", "1a 2.0\n", FailureKind::Conversion, 1, "1a"},
        BadCase{"lettersInReal", "1 abc\n", FailureKind::Conversion, 1, "abc"},
        BadCase{"pointInInteger", "1.0 2.0\n", FailureKind::Conversion, 1, "1.0"},
        BadCase{"exponentInInteger", "1e2 2.0\n", FailureKind::Conversion, 1, "1e2"},
        BadCase{"integerOverflow", "3000000000 2.0\n", FailureKind::Conversion, 1, "3000000000"},
        BadCase{"realOverflow", "1\n1e39\n", FailureKind::Conversion, 2, "1e39"},
        BadCase{"negativeRealOverflow", "1 -1e39\n", FailureKind::Conversion, 1, "-1e39"},
        BadCase{"infinityText", "1 inf\n", FailureKind::Conversion, 1, "inf"},
        BadCase{"nanText", "1 nan\n", FailureKind::Conversion, 1, "nan"},
        BadCase{"bareSign", "1 -\n", FailureKind::Conversion, 1, "-"},
        BadCase{"exponentWithoutDigits", "1 2.0E\n", FailureKind::Conversion, 1, "2.0E"},
        // A repeated value is quoted with its count.
        BadCase{"repeatedBadValue", "2*x\n", FailureKind::Conversion, 1, "2*x"},
        BadCase{"longTextCut", "1 abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n",
                FailureKind::Conversion, 1, "abcdefghijklmnopqrstuvwxyzabcdefghijklmn..."},
        BadCase{"zeroRepeat", "0*1 2.0\n", FailureKind::Syntax, 1, "0*1"},
        BadCase{"starWithoutCount", "*1 2.0\n", FailureKind::Syntax, 1, "*1"},
        BadCase{"doubleStar", "2*3*4\n", FailureKind::Syntax, 1, "2*3*4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordReaderTest, DiagnosticNamesMessageUnitFileAndPlace) {
    std::istringstream in("1\n");
    RecordReader r(in, 5, "deck.dat");
    std::int32_t a = 0;
    std::int32_t b = 0;
    try {
        r.readFree({FreeItem::integer(a), FreeItem::integer(b)}, "counts");
        FAIL();
    } catch (const Failure& e) {
        EXPECT_EQ(e.diagnostic(),
                  "severe (24): end-of-file during read, unit 5, file deck.dat (line 2, counts)");
    }
}

struct TextCase {
    const char* name;
    const char* layout;
    const char* input;
    // Characters in the target. It is set apart from the width in the layout, because the two may
    // differ and the rows test what happens then.
    int length;
    // Must be exactly as long as the target, because the whole string is compared, padding
    // included.
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.layout << " into " << c.length << " characters of " << testing::quoted(c.input)
        << " -> " << testing::quoted(c.expected);
}

class FormattedReadTest : public ::testing::TestWithParam<TextCase> {};

// The target is filled with question marks first, so a character that the read should have set or
// padded with a blank, but did not, shows up in the comparison.
TEST_P(FormattedReadTest, ReadsTextByWidthAndLength) {
    const TextCase& t = GetParam();
    std::istringstream in(t.input);
    RecordReader r(in, 5, "deck.dat");
    std::string text(static_cast<std::size_t>(t.length), '?');
    // Points into the buffer of the string above, which therefore must not be resized or destroyed
    // before the read is done.
    TextTarget target{text.data(), t.length};
    r.readFormatted(ParsedLayout(t.layout), std::span<const TextTarget>(&target, 1), "");
    EXPECT_EQ(text, t.expected);
}

// Width and length work against each other here. A2 into four characters takes "XY" and pads on
// the right, but A6 into four keeps the last four of the field, so "ABCDEF" gives "CDEF". A line
// that ends before the field does counts as if it went on with blanks, hence "AB  " for A4 and
// four blanks for an empty line.
INSTANTIATE_TEST_SUITE_P(
    Formatted, FormattedReadTest,
    ::testing::Values(TextCase{"shortLinePadded", "A4", "AB\n", 4, "AB  "},
                      TextCase{"longLineCut", "A4", "A12345\n", 4, "A123"},
                      TextCase{"widthBelowLength", "A2", "XYZ\n", 4, "XY  "},
                      TextCase{"widthAboveLength", "A6", "ABCDEF\n", 4, "CDEF"},
                      TextCase{"blanksSkipped", "2X, A3", "abcdef\n", 3, "cde"},
                      TextCase{"slashGoesToNextRecord", "/, A3", "one\ntwo\n", 3, "two"},
                      TextCase{"crBeforeLfDropped", "A4", "AB\r\n", 4, "AB  "},
                      TextCase{"emptyLine", "A4", "\n", 4, "    "}),
    [](const auto& info) { return std::string(info.param.name); });

// Three text records read one after the other, whatever ends their lines.
struct LineEndCase {
    const char* name;
    std::string input;
    // Each expected text is six bytes long, to match the A6 field that reads it; short lines are
    // written out with their blanks.
    const char* first;
    const char* second;
    const char* third;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << testing::quoted(c.input) << " -> " << testing::quoted(c.first) << ", "
        << testing::quoted(c.second) << ", " << testing::quoted(c.third);
}

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

// Reads three records by the same layout, one per call, so a line end that is split in two or
// passed over shifts the texts that follow.
TEST_P(LineEndTest, ReadsOneRecordPerLine) {
    const LineEndCase& t = GetParam();
    std::istringstream in(t.input);
    RecordReader r(in, 5, "deck.dat");
    for (const char* expected : {t.first, t.second, t.third}) {
        std::string text(6, '?');
        TextTarget target{text.data(), 6};
        r.readFormatted("A6"_layout, std::span<const TextTarget>(&target, 1), "");
        EXPECT_EQ(text, expected);
    }
    // A CR LF pair counted as two ends would give a larger number here.
    EXPECT_EQ(r.lineNumber(), 3);
    std::int32_t more = 0;
    // Free-format reading passes over empty lines, so this shows that no value follows the third
    // record; the line count above is what guards the number of records.
    EXPECT_THROW(r.readFree({FreeItem::integer(more)}, ""), Failure);  // nothing after
}

// A CR followed by LF is one end, and a CR followed by anything else is an end by itself. So
// "ONE\r\r\nTHREE\n" is ONE, ended by the first CR, then an empty record ended by the pair, then
// THREE. A byte-order mark on the second line is kept as text: its three bytes and TWO fill the
// six characters.
INSTANTIATE_TEST_SUITE_P(
    Formatted, LineEndTest,
    ::testing::Values(
        LineEndCase{"lf", "ONE\nTWO\nTHREE\n", "ONE   ", "TWO   ", "THREE "},
        LineEndCase{"crlf", "ONE\r\nTWO\r\nTHREE\r\n", "ONE   ", "TWO   ", "THREE "},
        LineEndCase{"crOnly", "ONE\rTWO\rTHREE\r", "ONE   ", "TWO   ", "THREE "},
        LineEndCase{"crOnlyNoFinalEnd", "ONE\rTWO\rTHREE", "ONE   ", "TWO   ", "THREE "},
        LineEndCase{"mixed", "ONE\rTWO\r\nTHREE\n", "ONE   ", "TWO   ", "THREE "},
        LineEndCase{"emptyLineBetweenCrs", "ONE\r\rTHREE\r\n", "ONE   ", "      ", "THREE "},
        LineEndCase{"crBeforeCrlf", "ONE\r\r\nTHREE\n", "ONE   ", "      ", "THREE "},
        LineEndCase{"byteOrderMarkSkipped", "\xEF\xBB\xBFONE\nTWO\nTHREE\n", "ONE   ", "TWO   ",
                    "THREE "},
        // Only at the start of the file is it a byte-order mark.
        LineEndCase{"byteOrderMarkLaterKept", "ONE\n\xEF\xBB\xBFTWO\nTHREE\n", "ONE   ",
                    "\xEF\xBB\xBFTWO", "THREE "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordReaderTest, ByteOrderMarkBeforeNumbers) {
    // The literal is in two pieces because a hex escape takes all the hex digits that follow it:
    // written as one, the 1 and 2 would become part of the last escape.
    std::istringstream in(
        "\xEF\xBB\xBF"
        "12 3.5\n");
    RecordReader r(in, 5, "deck.dat");
    std::int32_t a = 0;
    float b = 0.0f;
    r.readFree({FreeItem::integer(a), FreeItem::real(b)}, "");
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 3.5f);
}

TEST(RecordReaderTest, NulByteEndsRunNamingLineRecordAndColumn) {
    // The length is given because a string made from the literal alone would end at the NUL. It
    // counts 6 characters for the first line and 7 for the second, line ends included.
    std::istringstream in(std::string("1 2.0\n3 4\0.0\n", 13));
    RecordReader r(in, 5, "deck.dat");
    std::int32_t i = 0;
    float f = 0.0f;
    // Succeeds although the bad byte is already in the input: the failure belongs to the record
    // that holds the byte. In "3 4\0.0" that byte is the fourth character, hence column 4 below.
    r.readFree({FreeItem::integer(i), FreeItem::real(f)}, "soil layer 1");
    try {
        r.readFree({FreeItem::integer(i), FreeItem::real(f)}, "soil layer 2");
        FAIL() << "a NUL byte was read as text";
    } catch (const Failure& e) {
        EXPECT_EQ(e.diagnostic(),
                  "severe (39): error during read, unit 5, file deck.dat (line 2, soil layer 2: "
                  "a NUL byte in column 4)");
    }
}

// An endless file of one character, as a device would give it, counting
// what was taken from it.
class EndlessBuffer : public std::streambuf {
  public:
    explicit EndlessBuffer(char c) { block_.fill(c); }
    // Characters handed out in full blocks, less those still waiting in the current one. After one
    // character has been taken this is 4096 - 4095 = 1, and before the first refill it is 0.
    std::size_t taken() const { return refills_ * block_.size() - (egptr() - gptr()); }

  protected:
    // Called when the block is used up. It offers the same block again and never reports end of
    // file, so a reader of this buffer has to stop by its own rule.
    int_type underflow() override {
        ++refills_;
        setg(block_.data(), block_.data(), block_.data() + block_.size());
        return traits_type::to_int_type(block_[0]);
    }

  private:
    std::array<char, 4096> block_{};
    std::size_t refills_ = 0;
};

// The diagnostic of the first record of `in`, read as a free-format integer.
std::string firstRecordFailure(std::istream& in) {
    RecordReader r(in, 5, "deck.dat");
    std::int32_t i = 0;
    try {
        r.readFree({FreeItem::integer(i)}, "counts");
    } catch (const Failure& e) {
        return e.diagnostic();
    }
    // A good read is returned as text too, so that callers compare one string whichever way the
    // read ended.
    return "read " + std::to_string(i);
}

TEST(RecordReaderTest, LineOfAnyLengthUpTo64KiBIsARecord) {
    // The blanks and the 7 together are exactly the limit. The CR and LF come on top, which shows
    // that a line end is not counted.
    std::istringstream in(std::string(kMaxLineLength - 1, ' ') + "7\r\n");
    EXPECT_EQ(firstRecordFailure(in), "read 7");
}

TEST(RecordReaderTest, LongerLineEndsTheRunAsSoonAsTheLimitIsPassed) {
    const std::string diagnostic =
        "severe (603): line too long, unit 5, file deck.dat (line 1, counts: more than 65536 "
        "characters)";
    // One character more than the longest line allowed, with the value in the place just past the
    // limit.
    std::istringstream longLine(std::string(kMaxLineLength, ' ') + "7\n");
    EXPECT_EQ(firstRecordFailure(longLine), diagnostic);
    // There is no line end to find here: a reader that looked for one before checking the length
    // would never return.
    EndlessBuffer blanks(' ');
    std::istream endless(&blanks);
    EXPECT_EQ(firstRecordFailure(endless), diagnostic);
    // One character past the limit is allowed, since the reader has to see it to know that the
    // line is too long.
    EXPECT_LE(blanks.taken(), kMaxLineLength + 1);
}

TEST(RecordReaderTest, NulByteIsFoundAsItIsRead) {
    EndlessBuffer zeros('\0');
    std::istream endless(&zeros);
    EXPECT_EQ(firstRecordFailure(endless),
              "severe (39): error during read, unit 5, file deck.dat (line 1, counts: a NUL byte "
              "in column 1)");
    // The byte must be refused as soon as it is taken, not after the line has been gathered.
    EXPECT_EQ(zeros.taken(), 1u);
}

// Only four characters of each line are asked for. The slash drops the rest of the first line, and
// the end of the read drops the rest of the second, so the next call starts at ID01.
TEST(RecordReaderTest, FormattedReadSkipsRestOfLastRecord) {
    std::istringstream in("TITLE LINE ONE\nSECOND\nID01\n");
    RecordReader r(in, 5, "deck.dat");
    std::string a(4, ' '), b(4, ' '), c(4, ' ');
    TextTarget two[] = {{a.data(), 4}, {b.data(), 4}};
    r.readFormatted("A4, /, A4"_layout, two, "title");
    TextTarget one[] = {{c.data(), 4}};
    r.readFormatted("A4"_layout, one, "id");
    EXPECT_EQ(a, "TITL");
    EXPECT_EQ(b, "SECO");
    EXPECT_EQ(c, "ID01");
    EXPECT_EQ(r.lineNumber(), 3);
}

TEST(RecordReaderTest, FormattedReadPastEndIsEndOfFile) {
    std::istringstream in("only one line\n");
    RecordReader r(in, 5, "deck.dat");
    std::string a(4, ' '), b(4, ' ');
    TextTarget two[] = {{a.data(), 4}, {b.data(), 4}};
    // The inner handler checks the kind and then throws the failure on; without the second throw
    // EXPECT_THROW would see no exception and fail.
    EXPECT_THROW(
        {
            try {
                r.readFormatted("A4, /, A4"_layout, two, "title");
            } catch (const Failure& e) {
                EXPECT_EQ(e.kind(), FailureKind::EndOfFile);
                throw;
            }
        },
        Failure);
}

// Input's own ends: the record ends in front of the first A field with no
// target left are read, and the next read begins after them.
TEST(RecordReaderTest, FormattedReadTakesTheRecordEndsBeforeItsStop) {
    std::istringstream in("AAAA\nBBBB\nCCCC\n");
    RecordReader r(in, 5, "deck.dat");
    std::string a(4, ' '), c(4, ' ');
    TextTarget first[] = {{a.data(), 4}};
    // The first A4 takes AAAA, the slash moves to the second record, and the next A4 finds no
    // target and stops the read there. BBBB is then dropped as the rest of that record, so the
    // following read gets CCCC.
    r.readFormatted("A4, /, A4, A4"_layout, first, "title");
    EXPECT_EQ(r.lineNumber(), 2);
    TextTarget next[] = {{c.data(), 4}};
    r.readFormatted("A4"_layout, next, "id");
    EXPECT_EQ(a, "AAAA");
    EXPECT_EQ(c, "CCCC");
}

struct InputLayoutCase {
    const char* name;
    const char* layout;
    int targets;
    const char* why;
};

void PrintTo(const InputLayoutCase& c, std::ostream* os) {
    *os << testing::quoted(c.layout) << " for " << c.targets << " targets: " << c.why;
}

class InputLayoutTest : public ::testing::TestWithParam<InputLayoutCase> {};

// Input does not revert and reads no number or literal by a layout: a
// programming error, refused whatever the deck holds.
TEST_P(InputLayoutTest, IsAProgrammingError) {
    const InputLayoutCase& c = GetParam();
    // Both lines are long enough for the fields in the rows, so a refusal cannot be mistaken for
    // running out of input.
    std::istringstream in("ABCDEFGH\nIJKLMNOP\n");
    RecordReader r(in, 5, "deck.dat");
    // Room for four targets of four characters; a row may ask for at most four, since the span
    // below is cut from this array.
    std::string text(4 * 4, ' ');
    TextTarget targets[] = {
        {text.data(), 4}, {text.data() + 4, 4}, {text.data() + 8, 4}, {text.data() + 12, 4}};
    try {
        r.readFormatted(ParsedLayout(c.layout),
                        std::span<const TextTarget>(targets, static_cast<std::size_t>(c.targets)),
                        "title");
        FAIL() << "read " << testing::quoted(text);
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), c.why);
    }
}

// "2X, 2(A2)" has two fields once its group is repeated, so a third target is one too many; output
// would go back to the group here. F8.3 is refused even with no target at all, so the kind of
// element is checked before the lack of targets can end the read.
INSTANTIATE_TEST_SUITE_P(
    EndRules, InputLayoutTest,
    ::testing::Values(InputLayoutCase{"moreTargetsThanFields", "A4, A4", 3,
                                      "more targets than fields in the layout"},
                      InputLayoutCase{"noReversionToGroup", "2X, 2(A2)", 3,
                                      "more targets than fields in the layout"},
                      // An I or F field is refused where an A field would end the read.
                      InputLayoutCase{"integerFieldAfterTheLastTarget", "A4, I2", 1,
                                      "formatted input reads only A, X and / elements"},
                      InputLayoutCase{"fixedFieldWithoutTargets", "F8.3", 0,
                                      "formatted input reads only A, X and / elements"},
                      InputLayoutCase{"literal", R"("ID", A4)", 1,
                                      "formatted input reads only A, X and / elements"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace settle
