// The record layer against gfortran's formatted WRITE and list-directed READ,
// which follow the same field rules: thousands of values through both, every
// character and every bit compared. Skipped where gfortran is not installed.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include "ProgramRunner.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"

namespace settle {
namespace {

using settle::testing::ProgramRun;

// Index 0 is the first line, so index k is the record that pass k of the read loop takes.
std::string lineOf(const std::string& text, int index) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k <= index; ++k) std::getline(in, line);
    return line;
}

bool haveGfortran() {
    return std::system("command -v gfortran >/dev/null 2>&1") == 0;
}

// Runs a Fortran program in `dir` and returns its standard output.
std::string runFortran(const ProgramRun& dir, const std::string& source) {
    dir.write("t.f90", source);
    // The command changes into the directory first, so that the program finds its input by bare
    // file name. The steps are chained with &&, so a failed build or run gives a nonzero status.
    std::string command =
        "cd '" + dir.dir().string() + "' && gfortran -o t t.f90 2>build.log && ./t > out.txt 2>&1";
    // EXPECT and not ASSERT, since gtest's fatal checks can stand only in functions that return
    // void. After a failure the next line still runs.
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("build.log");
    return dir.read("out.txt");
}

// The fixed seed makes a rerun with the same standard library test the same values. Sizes go from
// below 1e-6 up to 1e8, so some values round to zero and others are too wide for fields such as
// F4.1 and I2.
std::vector<float> sampleValues() {
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-6, 8);
    std::vector<float> values;
    for (int i = 0; i < 3000; ++i)
        values.push_back(static_cast<float>(unit(random) * std::pow(10.0, exponent(random))));
    // Values near the halfway points of three decimals.
    std::uniform_int_distribution<int> thousandths(-100000, 100000);
    // 1234 gives 1.2345, between 1.234 and 1.235, and the nearest float lies a little to one side,
    // which decides the rounding. 62 gives 0.0625, which a float holds exactly, so that one is a
    // true tie.
    for (int i = 0; i < 500; ++i)
        values.push_back(static_cast<float>((thousandths(random) + 0.5) / 1000.0));
    return values;
}

TEST(FortranDifferentialTest, FixedAndIntegerFieldsMatchFormattedWrite) {
    if (!haveGfortran()) GTEST_SKIP() << "gfortran is not installed";
    ProgramRun dir;
    const std::vector<float> values = sampleValues();
    std::ostringstream list;
    // Nine significant digits tell any two floats apart, so the Fortran program reads back the
    // very values used here.
    list.precision(9);
    for (float v : values) list << v << "\n";
    dir.write("values.txt", list.str());
    const std::string fortran = runFortran(dir, R"(program t
real :: v
integer :: ios
open(10, file='values.txt')
do
  read(10, *, iostat=ios) v
  if (ios /= 0) exit
  write(*, '(F8.3, "|", F10.2, "|", F7.3, "|", F6.3, "|", F5.0, "|", F4.1, "|", F11.7, "|", I4, "|", I2)') &
    v, v, v, v, v, v, v, int(v), int(v)
end do
end program
)");
    std::ostringstream ours;
    RecordWriter w(ours, 6, "report.txt");
    for (float v : values) {
        // The cast drops the fraction as Fortran's int() does. Sizes stay within 1e8, so the
        // result fits 32 bits.
        const auto i = static_cast<std::int32_t>(v);
        w.write(
            R"(F8.3, "|", F10.2, "|", F7.3, "|", F6.3, "|", F5.0, "|", F4.1, "|", F11.7, "|", I4, "|", I2)"_layout,
            {v, v, v, v, v, v, v, i, i});
    }
    // The writer is expected to end its records with CR LF, so each bare LF of the Fortran output
    // gets a CR in front.
    std::string expected;
    for (char c : fortran) {
        if (c == '\n') expected += '\r';
        expected += c;
    }
    EXPECT_EQ(ours.str(), expected);
}

TEST(FortranDifferentialTest, FreeFormatReadsGiveTheSameNumbers) {
    if (!haveGfortran()) GTEST_SKIP() << "gfortran is not installed";
    ProgramRun dir;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> digits(0, 9);
    std::uniform_int_distribution<int> form(0, 5);
    std::uniform_int_distribution<int> exponent(-30, 20);  // within the float range
    std::string deck;
    const int count = 2000;
    for (int k = 0; k < count; ++k) {
        std::string mantissa;
        // Mantissas have 1 to 12 digits. The longest with E20 stays below 1e32, well under the
        // float limit of about 3.4e38.
        for (int d = 0; d < 1 + k % 12; ++d) mantissa += static_cast<char>('0' + digits(random));
        std::string token = (k % 3 == 0 ? "-" : "") + mantissa;
        switch (form(random)) {
            case 0:
                break;
            case 1:
                // The point lands after at least one digit and within the token: "5" becomes "5."
                // and "-123" becomes "-12.3".
                token.insert(token.size() / 2 + 1, ".");
                break;
            case 2:
                token += ".";
                break;
            case 3:
                token = (k % 2 ? "-." : ".") + mantissa;
                break;
            case 4:
                token += "E" + std::to_string(exponent(random));
                break;
            default:
                // The point goes in before the exponent is added, so it falls inside the mantissa.
                // Exponents here run from -10 to 6.
                token.insert(token.size() / 2 + 1, "."),
                    token += "d" + std::to_string(exponent(random) / 3);
                break;
        }
        // Integers in the same record, separated by blanks, commas or a tab.
        deck += token + (k % 4 == 0 ? " , " : (k % 4 == 1 ? "\t" : "  ")) +
                std::to_string(k - 1000) + "\n";
    }
    dir.write("deck.txt", deck);
    // Z8.8 prints the bits of the real as eight hexadecimal digits, so a difference in the last
    // bit or in the sign of a zero shows.
    const std::string fortran = runFortran(dir, R"(program t
real :: v
integer :: i, ios
open(10, file='deck.txt')
do
  read(10, *, iostat=ios) v, i
  if (ios /= 0) exit
  write(*, '(Z8.8, 1X, I6)') v, i
end do
end program
)");
    std::istringstream in(deck);
    RecordReader reader(in, 5, "deck.txt");
    std::ostringstream ours;
    for (int k = 0; k < count; ++k) {
        float v = 0.0f;
        std::int32_t i = 0;
        ASSERT_NO_THROW(reader.readFree({FreeItem::real(v), FreeItem::integer(i)}, "value"))
            << "record " << k + 1 << ": " << lineOf(deck, k);
        char line[32];
        std::snprintf(line, sizeof line, "%08X %6d\n", std::bit_cast<std::uint32_t>(v), i);
        ours << line;
    }
    EXPECT_EQ(ours.str(), fortran);
}

}  // namespace
}  // namespace settle
