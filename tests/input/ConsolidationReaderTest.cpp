// The consolidation file read against a small deck's problem: a good file
// into its data, every refusal with its whole diagnostic line, the warnings,
// and the same rules applied to data built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestNames.h"
#include "input/ConsolidationReader.h"
#include "model/ConsolidationRules.h"
#include "model/ConsolidationWarnings.h"
#include "record/Failure.h"
#include "settle/settle.h"

namespace settle {
namespace {

// Three layers to 10, 20 and 30 FT; points at (0, 0) and (50, 0); loaded
// areas T1, T2 and a second T1, then one spread area: four areas in all.
std::unique_ptr<Problem> testProblem(std::int32_t unitSystem = 1) {
    // Each caller gets a problem of its own and owns it, so a test may change its copy without
    // touching another's. Members not set below keep what make_unique gives them, so a rule that
    // reads a further member of the deck needs it set here.
    auto p = std::make_unique<Problem>();
    p->control.unitSystem = unitSystem;
    p->control.layerCount = 3;
    // The depths are whole numbers that a float holds exactly, so the messages built from them
    // read "30 FT" with no stray digits.
    const float bottoms[] = {10.0f, 20.0f, 30.0f};
    // Layer numbers count from 1 and the array from 0. The boundary depths run one entry ahead of
    // the layers: boundaryDepths[1] is the bottom of layers[0], 10 FT, and boundaryDepths[3] that
    // of the last layer, 30 FT. Entry 0 is not set here.
    for (int i = 0; i < 3; ++i) {
        p->layers[i].number = i + 1;
        p->layers[i].bottomDepth = bottoms[i];
        p->boundaryDepths[i + 1] = bottoms[i];
    }
    p->control.pointCount = 2;
    // Each entry starts with the point's number, then its x and y. Point 1 lies inside the good
    // file's drain rectangle, -10 to 10 both ways, which keeps that file free of the warning about
    // drains at no point. Point 2 lies outside it.
    p->points[0] = {1, 0.0f, 0.0f, 1, 0};
    p->points[1] = {2, 50.0f, 0.0f, 1, 0};
    // The spread area is counted apart from the three loaded ones but follows them in the same
    // array, at index 3. A LOAD record reaches it as position 4, and the messages speak of 4
    // loaded and spread areas.
    p->control.areaCount = 3;
    p->control.spreadAreaCount = 1;
    // T2 is unique, so a LOAD record can name it. T1 is there twice, at positions 1 and 3, for the
    // refusal of an ID that two areas share.
    const char* ids[] = {"T1", "T2", "T1"};
    for (int n = 0; n < 3; ++n) p->areas[n].id.assign(ids[n]);
    p->areas[3].shape = Spread;
    return p;
}

// The good file, one line per entry: line N of the file is kGoodFile[N - 1].
const std::vector<std::string> kGoodFile = {
    "* Consolidation of the test deck",                  // 1
    "UNITS 1",                                           // 2
    "time days",                                         // 3
    "TIMES 1 10, 100",                                   // 4
    "TIMES 1000",                                        // 5
    "BOTTOM UNDRAINED",                                  // 6
    "LAYER 1 FREE",                                      // 7
    "LAYER 2 CLAY 0.5 1.5 200",                          // 8
    "layer 3 clay 0.05",                                 // 9
    "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 1",  // 10
    "LOAD 'T2' 0 30 REMOVE 60 10",                       // 11
    "LOAD 4 5 0",                                        // 12
};

// Every line gets its end, the last one too. A file with no final line end is tried in
// ReadsTheFileHoweverItIsWritten, which writes its text out itself.
std::string joined(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// The good file with line `line` (1-based) replaced by `text` (which may hold
// several lines), or, for a null text, ending before that line.
std::string goodFileWith(int line, const std::optional<std::string>& text) {
    std::vector<std::string> lines(kGoodFile.begin(), kGoodFile.begin() + (line - 1));
    if (!text) return joined(lines);
    lines.push_back(*text);
    lines.insert(lines.end(), kGoodFile.begin() + line, kGoodFile.end());
    return joined(lines);
}

// The outcome of one reading. The reader returns the data but adds its warnings to a vector passed
// in, so the two are gathered here and a test can check them together.
struct Reading {
    ConsolidationData data;
    std::vector<std::string> warnings;
};

// The name clay.con is also spelled out in the AT and ON_LINE macros and in the file-wide warnings
// below; change all of them together. The warnings start empty on each call, so those of one
// reading cannot show up in the next.
Reading read(const std::string& text, const Problem& problem) {
    std::istringstream in(text);
    Reading r;
    r.data = readConsolidation(in, "clay.con", problem, r.warnings);
    return r;
}

// The diagnostic line of the failure reading `text`, or a note that it was
// read.
std::string diagnosticOf(const std::string& text, const Problem& problem) {
    // A Failure alone is turned into text. An exception of another type passes through to gtest
    // and fails the test, instead of being mistaken for a refusal.
    try {
        read(text, problem);
    } catch (const Failure& f) {
        return f.diagnostic();
    }
    // SmearZoneMustBeNarrowerThanTheInfluenceDiameter compares with these exact words to tell
    // acceptance from refusal, so both places must change together.
    return "(read without a failure)";
}

// Every field of the good file is checked here because the refusal and warning tests start from
// the same text. Should this test fail, look at it first: theirs may fail for the same reason.
TEST(ConsolidationReaderTest, ReadsTheGoodFileIntoItsData) {
    const auto problem = testProblem();
    const Reading r = read(joined(kGoodFile), *problem);
    const ConsolidationData& d = r.data;
    // The streamed message is evaluated just when the check fails, that is when there is a
    // warning, so front() is not called on an empty vector. The same holds for the other checks of
    // this form.
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();

    EXPECT_EQ(d.unitSystem, 1);
    EXPECT_EQ(d.timeUnit, TimeUnit::Days);
    ASSERT_EQ(d.timeCount, 4);
    EXPECT_EQ(d.times[0], 1.0);
    EXPECT_EQ(d.times[1], 10.0);
    EXPECT_EQ(d.times[2], 100.0);
    EXPECT_EQ(d.times[3], 1000.0);
    EXPECT_FALSE(d.bottomDrains);

    ASSERT_EQ(d.layerCount, 3);
    EXPECT_FALSE(d.layers[0].consolidates);
    EXPECT_EQ(d.layers[0].fileLine, 7);
    EXPECT_TRUE(d.layers[1].consolidates);
    // The exact comparison holds because the reader keeps the value as a double: 0.5 would survive
    // a float, but the 0.05 of layer 3 would not.
    EXPECT_EQ(d.layers[1].cv, 0.5);
    // The stored fraction comes from a calculation on the 1.5 in the file, so the last bits may
    // differ from the literal 0.015. EXPECT_DOUBLE_EQ allows for that, where EXPECT_EQ would not.
    EXPECT_DOUBLE_EQ(d.layers[1].secondaryStrain, 0.015);  // 1.5 % as a fraction
    EXPECT_EQ(d.layers[1].secondaryStart, 200.0);
    EXPECT_EQ(d.layers[1].fileLine, 8);
    EXPECT_TRUE(d.layers[2].consolidates);
    EXPECT_EQ(d.layers[2].cv, 0.05);
    EXPECT_EQ(d.layers[2].secondaryStrain, 0.0);
    EXPECT_EQ(d.layers[2].secondaryStart, 0.0);

    ASSERT_EQ(d.drainSetCount, 1);
    const DrainSet& s = d.drains[0];
    EXPECT_EQ(s.xMin, -10.0);
    EXPECT_EQ(s.yMin, -10.0);
    EXPECT_EQ(s.xMax, 10.0);
    EXPECT_EQ(s.yMax, 10.0);
    EXPECT_EQ(s.depth, 25.0);
    EXPECT_EQ(s.spacing, 5.0);
    EXPECT_EQ(s.pattern, DrainPattern::Triangular);
    EXPECT_EQ(s.drainDiameter, 0.2);
    EXPECT_EQ(s.smearDiameter, 0.5);
    EXPECT_EQ(s.permeabilityRatio, 2.0);
    EXPECT_EQ(s.ch, 1.0);
    EXPECT_EQ(s.dischargeCapacity, 0.0);  // no well resistance
    EXPECT_EQ(s.fileLine, 10);

    ASSERT_EQ(d.stageCount, 2);
    // The file counts areas from 1 and the data from 0: the ID 'T2' becomes index 1 here, and
    // position 4 in the second LOAD record becomes index 3.
    EXPECT_EQ(d.stages[0].area, 1);  // T2, the second area
    EXPECT_EQ(d.stages[0].start, 0.0);
    EXPECT_EQ(d.stages[0].duration, 30.0);
    EXPECT_TRUE(d.stages[0].removed);
    EXPECT_EQ(d.stages[0].removalStart, 60.0);
    EXPECT_EQ(d.stages[0].removalDuration, 10.0);
    EXPECT_EQ(d.stages[0].fileLine, 11);
    EXPECT_EQ(d.stages[1].area, 3);  // the spread area, by its position
    EXPECT_FALSE(d.stages[1].removed);
    EXPECT_EQ(d.stages[1].fileLine, 12);

    // The reader has already applied the rules while reading. Running them again on the finished
    // data shows that the stored form, with its fractions and indices from 0, passes as well; an
    // empty result means that no rule is broken.
    EXPECT_FALSE(checkConsolidationRules(*problem, d));
}

// Line ends, a byte-order mark, tabs, commas, case and the optional fields:
// a file written otherwise reads the same.
TEST(ConsolidationReaderTest, ReadsTheFileHoweverItIsWritten) {
    const auto problem = testProblem();
    // A hex escape takes in as many hex digits as follow it. It ends correctly here because the u
    // of "units" is not one; a word starting with a letter from a to f would need a literal of its
    // own.
    const std::string text =
        "\xEF\xBB\xBFunits\t1\r\n"
        "\r\n"
        "   * a comment after blanks\r"
        "TIME YEARS\r\n"
        "TIMES 0.5,2.5e1\t, +30\n"
        "BOTTOM Drained\n"
        "LAYER 1 CLAY 0.01 0 0\n"
        "LAYER 2 FREE\n"
        "LAYER 3 FREE\n"
        "DRAINS 0 0 0 0 30 1.5 square 0.05 0.15 3 0.02 100 0.001\n"
        "DRAINS 0,0 , 60,10 , 5, 2 TRIANGULAR 0.05 0.1 1 0.02\n"
        "Load \"T2\" 0 0 remove 0 0";  // no line end
    const Reading r = read(text, *problem);
    const ConsolidationData& d = r.data;
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    EXPECT_EQ(d.timeUnit, TimeUnit::Years);
    // A comma with blanks or tabs around it is one separator, not an empty field, so "0.5,2.5e1\t,
    // +30" holds three times. The exponent and the plus sign are read as part of the numbers.
    ASSERT_EQ(d.timeCount, 3);
    EXPECT_EQ(d.times[1], 25.0);
    EXPECT_EQ(d.times[2], 30.0);
    EXPECT_TRUE(d.bottomDrains);
    EXPECT_TRUE(d.layers[0].consolidates);
    EXPECT_EQ(d.layers[0].fileLine, 7);  // lines end at CR LF, LF and a lone CR
    EXPECT_FALSE(d.layers[2].consolidates);
    // The first rectangle has shrunk to the single point (0, 0), which is allowed as its corners
    // are not reversed. Settlement point 1 lies there and the depth of 30 just meets the last
    // layer's bottom, so neither drain warning appears.
    ASSERT_EQ(d.drainSetCount, 2);
    EXPECT_EQ(d.drains[0].pattern, DrainPattern::Square);
    EXPECT_EQ(d.drains[0].dischargeCapacity, 100.0);
    EXPECT_EQ(d.drains[0].horizontalPermeability, 0.001);
    EXPECT_EQ(d.drains[1].xMax, 60.0);
    EXPECT_EQ(d.drains[1].yMax, 10.0);
    ASSERT_EQ(d.stageCount, 1);
    EXPECT_EQ(d.stages[0].area, 1);
    // This load is applied at once at time 0 and removed at once at time 0. A removal may start at
    // the very moment the loading ends, so the rules accept it.
    EXPECT_TRUE(d.stages[0].removed);
    EXPECT_EQ(d.stages[0].fileLine, 12);
}

// The influence diameter D_e, 1.128 x the spacing (square) or 1.05 x
// (triangular), must exceed the smear diameter of 0.5: a square spacing of
// 0.45 gives 0.5076, of 0.44 gives 0.49632; a triangular 0.48 gives 0.504,
// 0.47 gives 0.4935.
TEST(ConsolidationReaderTest, SmearZoneMustBeNarrowerThanTheInfluenceDiameter) {
    const auto problem = testProblem();
    // The cases lie close to the limit on both sides for each pattern. Swapping the two factors
    // would show: a triangular 0.47 with 1.128 gives 0.53 and would be accepted.
    const struct {
        const char* spacingAndPattern;
        bool accepted;
    } cases[] = {
        {"0.45 SQUARE", true},
        {"0.44 SQUARE", false},
        {"0.48 TRIANGULAR", true},
        {"0.47 TRIANGULAR", false},
    };
    for (const auto& c : cases) {
        // The spacing and its pattern go between the depth, 25, and the drain diameter, 0.2. The
        // smear diameter is the 0.5 after that, the value the influence diameter has to exceed.
        const std::string drains =
            std::string("DRAINS -10 -10 10 10 25 ") + c.spacingAndPattern + " 0.2 0.5 2 1";
        const std::string diagnostic = diagnosticOf(goodFileWith(10, drains.c_str()), *problem);
        // Only acceptance or refusal is compared here. The words of the refusal are checked by the
        // SmearFillsTheCell row of kBadFiles.
        EXPECT_EQ(diagnostic == "(read without a failure)", c.accepted)
            << c.spacingAndPattern << ": " << diagnostic;
    }
}

// One way to spoil the good file, with the line the failure must print. The name becomes part of
// the gtest name, so it must be unique in its table and made of letters and digits.
struct BadFile {
    const char* name;
    int line;                         // the line of the good file replaced
    std::optional<std::string> text;  // its replacement; none: the file ends before it
    const char* diagnostic;
};

// gtest finds this function by its argument's type, so it has to stay in the namespace of BadFile.
// Without it gtest would print a parameter as raw bytes, which says nothing about the row that
// failed.
void PrintTo(const BadFile& b, std::ostream* os) {
    *os << b.name << ": line " << b.line << " "
        << (b.text ? testing::quoted(*b.text, 40) : std::string("cut"));
}

// The fixture has no state. It exists to carry the parameter type and to tie the test below to its
// table.
class BadConsolidationFileTest : public ::testing::TestWithParam<BadFile> {};

// Each row changes one place in a file that is otherwise good, so the first failure met must be
// the row's own. The whole line is compared: severity number, words, unit, file, line, the record
// being read and the quoted text.
TEST_P(BadConsolidationFileTest, EndsWithItsDiagnostic) {
    const BadFile& b = GetParam();
    const auto problem = testProblem();
    EXPECT_EQ(diagnosticOf(goodFileWith(b.line, b.text), *problem), b.diagnostic);
}

// Long lines built once: 98 more times after the first three (101 in all),
// eleven drain sets, five load stages for the four areas.
const std::string kTooManyTimes = [] {
    std::string line = "TIMES";
    for (int t = 1001; t <= 1098; ++t) line += " " + std::to_string(t);
    return line;
}();
const std::string kElevenDrainSets = [] {
    std::string lines;
    for (int d = 0; d < 11; ++d)
        lines += std::string(d ? "\n" : "") + "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 1";
    return lines;
}();
// The line is 70006 characters long, above the 65536 a line may have. It is refused for its length
// before its digits are taken as a unit code.
const std::string kLongLine = "UNITS " + std::string(70000, '1');
// The length is given because a string made from the bare literal would stop at the NUL, after 7
// characters. The 11 are "TIMES 1", the NUL in column 8, and " 10".
const std::string kNulLine = std::string("TIMES 1\0 10", 11);

// These macros are string literals so that the compiler joins them to the text beside them, which
// lets a row hold a plain const char*. SYNTAX opens refusals of a record's form, CONVERSION those
// of a field that does not convert, and LIMIT those of a value or count that breaks a rule.
#define SYNTAX "severe (59): list-directed I/O syntax error: "
#define CONVERSION "severe (64): input conversion error: "
#define LIMIT "severe (601): "
// This opens a parenthesis that the row must close, after the line number, the name of the record
// and, in most rows, the quoted text.
#define AT ", unit 11, file clay.con (line "

const BadFile kBadFiles[] = {
    // Records that are not records, or out of order.
    {"UnknownRecord", 2, "UNIT 1",
     SYNTAX "unknown record UNIT: expected the UNITS record first" AT "2, units: \"UNIT 1\")"},
    {"TimeBeforeUnits", 2, "TIME DAYS",
     SYNTAX "TIME is out of order: expected the UNITS record first" AT "2, units: \"TIME DAYS\")"},
    {"BottomWithoutTimes", 4, "BOTTOM UNDRAINED",
     SYNTAX "BOTTOM is out of order: expected a TIMES record" AT "4, times: \"BOTTOM UNDRAINED\")"},
    {"LayerBeforeBottom", 6, "LAYER 1 FREE",
     SYNTAX "LAYER is out of order: expected another TIMES record or the BOTTOM record" AT
            "6, bottom drainage: \"LAYER 1 FREE\")"},
    {"TimesAmongLayers", 8, "TIMES 2000",
     SYNTAX "TIMES is out of order: expected LAYER 2" AT "8, layer 2: \"TIMES 2000\")"},
    {"DrainsAfterLoads", 12, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 1",
     SYNTAX "DRAINS after a LOAD record: every DRAINS record comes before the first LOAD" AT
            "12, drain set 2: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"QuotedKeyword", 2, "'UNITS' 1",
     SYNTAX "unknown record 'UNITS': expected the UNITS record first" AT
            "2, units: \"'UNITS' 1\")"},
    // Fields missing, left over or malformed.
    {"UnitsWithoutCode", 2, "UNITS",
     SYNTAX "the record ends before the unit system code (UNITS 1 or UNITS 2)" AT
            "2, units: \"UNITS\")"},
    {"UnitsWithTwoCodes", 2, "UNITS 1 2",
     SYNTAX "more fields than the record takes (UNITS 1 or UNITS 2)" AT "2, units: \"2\")"},
    {"TimeInWeeks", 3, "TIME WEEKS",
     SYNTAX "the time unit is DAYS or YEARS" AT "3, time unit: \"WEEKS\")"},
    {"TimesWithoutTimes", 4, "TIMES",
     SYNTAX "the record ends before a time (TIMES t1 t2 ...)" AT "4, times: \"TIMES\")"},
    {"EmptyFieldBetweenCommas", 4, "TIMES 1,,10",
     SYNTAX "an empty field before a comma" AT "4, times: \"TIMES 1,,10\")"},
    {"CommaEndsTheRecord", 4, "TIMES 1, 10,",
     SYNTAX "an empty field after the last comma" AT "4, times: \"TIMES 1, 10,\")"},
    {"BottomOpen", 6, "BOTTOM OPEN",
     SYNTAX "the bottom is DRAINED or UNDRAINED" AT "6, bottom drainage: \"OPEN\")"},
    {"LayerOfSand", 7, "LAYER 1 SAND", SYNTAX "a layer is FREE or CLAY" AT "7, layer 1: \"SAND\")"},
    {"FreeLayerWithCv", 7, "LAYER 1 FREE 0.5",
     SYNTAX "more fields than the record takes (LAYER n FREE)" AT "7, layer 1: \"0.5\")"},
    {"ClayWithoutCv", 8, "LAYER 2 CLAY",
     SYNTAX "the record ends before c_v (LAYER n CLAY cv [cae [start]])" AT
            "8, layer 2: \"LAYER 2 CLAY\")"},
    {"DecimalComma", 9, "LAYER 3 CLAY 0,05 1 2 3",
     SYNTAX "more fields than the record takes (LAYER n CLAY cv [cae [start]]): a comma between "
            "digits separates two values; write decimals with a point" AT "9, layer 3: \"2 3\")"},
    {"CapacityWithoutPermeability", 10, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 1 1000",
     SYNTAX "q_w is given without k_h: the well resistance takes both" AT
            "10, drain set 1: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"HexagonalPattern", 10, "DRAINS -10 -10 10 10 25 5 HEX 0.2 0.5 2 1",
     SYNTAX "the drain pattern is SQUARE or TRIANGULAR" AT "10, drain set 1: \"HEX\")"},
    {"RemovalWithoutDuration", 11, "LOAD 'T2' 0 30 REMOVE 60",
     SYNTAX "the record ends before the removal's duration (LOAD area start duration [REMOVE "
            "rstart rduration])" AT "11, load 1: \"LOAD 'T2' 0 30 REMOVE 60\")"},
    {"LoadWithAnExtraValue", 11, "LOAD 'T2' 0 30 60",
     SYNTAX "more fields than the record takes (LOAD area start duration [REMOVE rstart "
            "rduration])" AT "11, load 1: \"60\")"},
    {"QuoteNotClosed", 11, "LOAD 'T2 0 30",
     SYNTAX "the quote ' is not closed on its line" AT "11, load 1: \"'T2 0 30\")"},
    {"TextAfterQuote", 11, "LOAD 'T2'x 0 30",
     SYNTAX "text runs on after the closing quote" AT "11, load 1: \"'T2'x 0 30\")"},
    // Numbers that are not numbers.
    {"UnitsWithDecimalPoint", 2, "UNITS 1.0",
     CONVERSION "the unit system code is not an integer (write it without a decimal point or "
                "exponent)" AT "2, units: \"1.0\")"},
    {"LetterForDigit", 4, "TIMES 1 l0 100",
     CONVERSION "time 2 is not a number" AT "4, times: \"l0\")"},
    {"TimeBeyondRange", 4, "TIMES 1 1e999",
     CONVERSION "time 2 is not a finite number" AT "4, times: \"1e999\")"},
    {"TimeNotANumber", 5, "TIMES nan",
     CONVERSION "time 4 is not a finite number" AT "5, times: \"nan\")"},
    {"CvInQuotes", 9, "LAYER 3 CLAY '0.05'",
     CONVERSION "c_v is not a number" AT "9, layer 3: \"'0.05'\")"},
    {"IdWithoutQuotes", 11, "LOAD T2 0 30",
     CONVERSION "the area is given by its position (1, 2, ...) or by its ID in quotes ('T2')" AT
                "11, load 1: \"T2\")"},
    // Values the rules refuse.
    {"UnitsCode3", 2, "UNITS 3",
     LIMIT "unit system code 3 is neither 1 (U.S.) nor 2 (S.I.)" AT "2, units: \"UNITS 3\")"},
    {"SIFileUSDeck", 2, "UNITS 2",
     LIMIT "the file is in S.I. units (UNITS 2) but the deck in U.S. units (its unit system 1)" AT
           "2, units: \"UNITS 2\")"},
    {"TimeZero", 4, "TIMES 0 10 100",
     LIMIT "time 1 is 0 DAYS: it must be after time 0" AT "4, times: \"TIMES 0 10 100\")"},
    {"TimesNotIncreasingAcrossRecords", 5, "TIMES 100",
     LIMIT "time 4 is 100 DAYS: it must be after time 3, 100 DAYS" AT "5, times: \"TIMES 100\")"},
    {"TooManyTimes", 5, kTooManyTimes,
     LIMIT "101 wanted times exceed the limit of 100" AT
           "5, times: \"TIMES 1001 1002 1003 1004 1005 1006 1007...\")"},
    {"LayerOutOfTurn", 8, "LAYER 3 CLAY 0.5",
     LIMIT "LAYER 3 where LAYER 2 is next: one record per soil layer, in the deck's order" AT
           "8, layer 2: \"LAYER 3 CLAY 0.5\")"},
    {"LayerBeyondTheDeck", 10, "LAYER 4 FREE",
     LIMIT "LAYER 4 is beyond the deck's 3 soil layers" AT "10, layer 4: \"LAYER 4 FREE\")"},
    {"CvZero", 9, "LAYER 3 CLAY 0",
     LIMIT "layer 3 has c_v 0 FT**2/DAY: it must be above 0" AT "9, layer 3: \"LAYER 3 CLAY 0\")"},
    {"SecondaryStrain100", 8, "LAYER 2 CLAY 0.5 100",
     LIMIT "layer 2 has C_alpha_eps 100 %: it must be 0 or more and below 100 %" AT
           "8, layer 2: \"LAYER 2 CLAY 0.5 100\")"},
    {"SecondaryStrainNegative", 8, "LAYER 2 CLAY 0.5 -0.5",
     LIMIT "layer 2 has C_alpha_eps -0.5 %: it must be 0 or more and below 100 %" AT
           "8, layer 2: \"LAYER 2 CLAY 0.5 -0.5\")"},
    {"SecondaryStartNegative", 8, "LAYER 2 CLAY 0.5 1.5 -1",
     LIMIT "layer 2 starts secondary compression at -1 DAYS: it must be 0 (at 95 % "
           "consolidation) or later" AT "8, layer 2: \"LAYER 2 CLAY 0.5 1.5 -1\")"},
    {"DrainsBeforeTheLastLayer", 9, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 1",
     LIMIT "the deck has 3 soil layers, drainage is given for 2: layer 3 is missing" AT
           "9, layer 3: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"CornersReversed", 10, "DRAINS 10 -10 -10 10 25 5 TRIANGULAR 0.2 0.5 2 1",
     LIMIT "drain set 1 has x1 10 FT beyond x2 -10 FT: the rectangle is given by its corner of "
           "least x and y, then its corner of greatest x and y" AT
           "10, drain set 1: \"DRAINS 10 -10 -10 10 25 5 TRIANGULAR 0.2...\")"},
    {"DrainDepthZero", 10, "DRAINS -10 -10 10 10 0 5 TRIANGULAR 0.2 0.5 2 1",
     LIMIT "drain set 1 has depth 0 FT: it must be above 0" AT
           "10, drain set 1: \"DRAINS -10 -10 10 10 0 5 TRIANGULAR 0.2 ...\")"},
    {"SmearNarrowerThanDrain", 10, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.1 2 1",
     LIMIT "drain set 1 has smear diameter d_s 0.1 FT: it must be at least the drain diameter "
           "d_w, 0.2 FT" AT "10, drain set 1: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"PermeabilityRatioBelow1", 10, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 0.5 1",
     LIMIT "drain set 1 has permeability ratio k_h/k_s 0.5: it must be 1 or more" AT
           "10, drain set 1: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"ChZero", 10, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 0",
     LIMIT "drain set 1 has c_h 0 FT**2/DAY: it must be above 0" AT
           "10, drain set 1: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"CapacityZero", 10, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 1 0 0.01",
     LIMIT "drain set 1 has discharge capacity q_w 0 FT**3/DAY: it must be above 0" AT
           "10, drain set 1: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"PermeabilityNegative", 10, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 1 1000 -1",
     LIMIT "drain set 1 has permeability k_h -1 FT/DAY: it must be above 0" AT
           "10, drain set 1: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"SmearFillsTheCell", 10, "DRAINS -10 -10 10 10 25 0.4 TRIANGULAR 0.2 0.5 2 1",
     LIMIT "drain set 1 has smear diameter d_s 0.5 FT, not less than the influence diameter D_e "
           "0.42 FT of its TRIANGULAR spacing 0.4 FT: the smear zone would fill the soil each "
           "drain drains" AT "10, drain set 1: \"DRAINS -10 -10 10 10 25 0.4 TRIANGULAR 0...\")"},
    {"ElevenDrainSets", 10, kElevenDrainSets,
     LIMIT "11 drain sets exceed the limit of 10" AT
           "20, drain set 11: \"DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2...\")"},
    {"AreaBeyondTheDeck", 12, "LOAD 5 0 0",
     LIMIT "load 2 is for area 5, outside the deck's 4 loaded and spread areas" AT
           "12, load 2: \"LOAD 5 0 0\")"},
    {"AreaZero", 12, "LOAD 0 0 0",
     LIMIT "load 2 is for area 0, outside the deck's 4 loaded and spread areas" AT
           "12, load 2: \"LOAD 0 0 0\")"},
    {"IdNoAreaHas", 12, "LOAD 'T9' 0 0",
     LIMIT "no area of the deck has the ID 'T9'" AT "12, load 2: \"LOAD 'T9' 0 0\")"},
    {"IdTwoAreasShare", 12, "LOAD \"T1\" 0 0",
     LIMIT "the ID 'T1' is shared by areas 1 and 3: name the area by its position" AT
           "12, load 2: \"LOAD \"T1\" 0 0\")"},
    {"EmptyId", 12, "LOAD '' 0 0",
     LIMIT "an empty area ID names no area: give its ID or its position" AT
           "12, load 2: \"LOAD '' 0 0\")"},
    {"AreaStagedTwice", 12, "LOAD 2 5 0",
     LIMIT "load 2 is for area 2 (T2), which load 1 (line 11) already stages: an area takes one "
           "LOAD record" AT "12, load 2: \"LOAD 2 5 0\")"},
    {"StartBeforeTimeZero", 12, "LOAD 4 -1 0",
     LIMIT "load 2 starts at -1 DAYS: it must be at time 0 or later" AT
           "12, load 2: \"LOAD 4 -1 0\")"},
    {"DurationNegative", 12, "LOAD 4 0 -2",
     LIMIT "load 2 takes -2 DAYS: it must take 0 (applied at once) or more" AT
           "12, load 2: \"LOAD 4 0 -2\")"},
    {"RemovedBeforeLoaded", 11, "LOAD 'T2' 0 30 REMOVE 20 10",
     LIMIT "load 1 is removed from 20 DAYS: it must be once the loading ends, at 30 DAYS, or "
           "later" AT "11, load 1: \"LOAD 'T2' 0 30 REMOVE 20 10\")"},
    {"RemovalDurationNegative", 11, "LOAD 'T2' 0 30 REMOVE 60 -1",
     LIMIT "load 1 is removed over -1 DAYS: it must be 0 (at once) or more" AT
           "11, load 1: \"LOAD 'T2' 0 30 REMOVE 60 -1\")"},
    {"FiveStagesFourAreas", 12, "LOAD 1 0 0\nLOAD 3 0 0\nLOAD 4 0 0\nLOAD 1 0 0",
     LIMIT "5 load stages, but the deck has 4 loaded and spread areas: each area takes at most "
           "one" AT "15, load 5: \"LOAD 1 0 0\")"},
    // Files that end early, or are not text.
    {"EmptyFile", 1, std::nullopt,
     "severe (24): end-of-file during read: the file ends before the UNITS record" AT "1, units)"},
    {"OnlyComments", 2, std::nullopt,
     "severe (24): end-of-file during read: the file ends before the UNITS record" AT "2, units)"},
    {"EndsBeforeBottom", 6, std::nullopt,
     "severe (24): end-of-file during read: the file ends before the BOTTOM record" AT
     "6, bottom drainage)"},
    {"EndsBeforeTheLastLayer", 9, std::nullopt,
     LIMIT "the deck has 3 soil layers, drainage is given for 2: layer 3 is missing" AT
           "9, layer 3)"},
    {"NulByte", 4, kNulLine,
     "severe (39): error during read" AT "4, times: a NUL byte in column 8)"},
    {"LineTooLong", 2, kLongLine,
     "severe (603): line too long" AT "2, units: more than 65536 characters)"},
};

// The last argument names each test after its row instead of its index, so a failure can be found
// in the table and run alone by name, and adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Refusals, BadConsolidationFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// One change to the good file that is still read, with the warning it must give. Rows without a
// warning mostly sit exactly on a limit, next to a row just past it.
struct WarnedFile {
    const char* name;
    int line;             // the first line of the good file replaced
    int count;            // how many lines are replaced
    const char* text;     // the replacement
    const char* warning;  // the one warning, as its console line; null: none
};

// Prints a row by its name when a check fails, in the same way as the one for BadFile.
void PrintTo(const WarnedFile& w, std::ostream* os) {
    *os << w.name << ": line " << w.line << " " << testing::quoted(w.text, 40);
}

std::string goodFileWith(const WarnedFile& w) {
    std::vector<std::string> lines(kGoodFile.begin(), kGoodFile.begin() + (w.line - 1));
    lines.emplace_back(w.text);
    lines.insert(lines.end(), kGoodFile.begin() + (w.line - 1 + w.count), kGoodFile.end());
    return joined(lines);
}

class WarnedConsolidationFileTest : public ::testing::TestWithParam<WarnedFile> {};

// The warnings are worked out twice, once by the reader and once from the data it returned, and
// both lists must equal the row's.
TEST_P(WarnedConsolidationFileTest, ReadsWithItsWarning) {
    const WarnedFile& w = GetParam();
    const auto problem = testProblem();
    const Reading r = read(goodFileWith(w), *problem);
    // A null warning stands for an empty list, so such a row passes only if there is no warning at
    // all. As whole lists are compared, a second, unexpected warning fails a row too.
    const std::vector<std::string> expected =
        w.warning ? std::vector<std::string>{w.warning} : std::vector<std::string>{};
    EXPECT_EQ(r.warnings, expected);
    // The warnings of the data held whole are the reader's.
    std::vector<std::string> whole;
    // consolidationWarnings gives the bare texts, and warningLine turns each into its console
    // line. Line numbers can still appear in them because the data keeps the file line of every
    // layer, drain set and stage.
    for (const std::string& text : consolidationWarnings(*problem, r.data, "clay.con"))
        whole.push_back(warningLine(text));
    EXPECT_EQ(whole, expected);
}

#define WARNING "warning: "
#define ON_LINE(n) " (line " #n " of clay.con): "

const WarnedFile kWarnedFiles[] = {
    {"CvAboveTheRange", 9, 1, "LAYER 3 CLAY 100.5",
     WARNING "layer 3" ON_LINE(9) "c_v 100.5 FT**2/DAY is outside the 0.0001 to 100 FT**2/DAY "
                                  "of soils: a value per year? U.S. files give it in FT**2/DAY"},
    {"CvAtTheTopOfTheRange", 9, 1, "LAYER 3 CLAY 100", nullptr},
    {"CvBelowTheRange", 9, 1, "LAYER 3 CLAY 0.00009",
     WARNING "layer 3" ON_LINE(9) "c_v 9e-05 FT**2/DAY is outside the 0.0001 to 100 FT**2/DAY "
                                  "of soils"},
    {"CvAtTheFootOfTheRange", 9, 1, "LAYER 3 CLAY 0.0001", nullptr},
    {"ChAboveTheRange", 10, 1, "DRAINS -10 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 150",
     WARNING "drain set 1" ON_LINE(10) "c_h 150 FT**2/DAY is outside the 0.0001 to 100 "
                                       "FT**2/DAY of soils: a value per year? U.S. files give it "
                                       "in FT**2/DAY"},
    {"DrainsAtNoPoint", 10, 1, "DRAINS 1 -10 10 10 25 5 TRIANGULAR 0.2 0.5 2 1",
     WARNING "drain set 1" ON_LINE(10) "no settlement point lies in its rectangle, x 1 to 10 and "
                                       "y -10 to 10 FT, so these drains change no result: "
                                       "corners in the deck's plan coordinates?"},
    {"PointOnTheRectanglesCorner", 10, 1, "DRAINS 0 0 10 10 25 5 TRIANGULAR 0.2 0.5 2 1", nullptr},
    {"DrainsBelowTheLayers", 10, 1, "DRAINS -10 -10 10 10 30.5 5 TRIANGULAR 0.2 0.5 2 1",
     WARNING "drain set 1" ON_LINE(10) "the drains reach depth 30.5 FT, below the bottom of the "
                                       "last layer at 30 FT: they act down to that bottom"},
    {"DrainsToTheBottom", 10, 1, "DRAINS -10 -10 10 10 30 5 TRIANGULAR 0.2 0.5 2 1", nullptr},
    {"LastTimeBeforeTheRemovalEnds", 11, 1, "LOAD 'T2' 0 30 REMOVE 995 10",
     WARNING "clay.con: the last wanted time, 1000 DAYS, comes before load 1 (line 11) is "
             "removed, at 1005 DAYS: the results end while the load still changes"},
    {"LastTimeAtTheRemovalsEnd", 11, 1, "LOAD 'T2' 0 30 REMOVE 990 10", nullptr},
    {"LastTimeBeforeTheLoadIsOn", 12, 1, "LOAD 4 0 2000",
     WARNING "clay.con: the last wanted time, 1000 DAYS, comes before load 2 (line 12) is fully "
             "applied, at 2000 DAYS: the results end while the load still changes"},
    {"EveryLayerFree", 8, 2, "LAYER 2 FREE\nLAYER 3 FREE",
     WARNING "clay.con: no layer consolidates (every layer drains freely), so every settlement "
             "is reached as its load is applied"},
};

INSTANTIATE_TEST_SUITE_P(Warnings, WarnedConsolidationFileTest, ::testing::ValuesIn(kWarnedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The file's units against the deck's: a deck's code 2 is S.I., any other
// U.S.; and the range of c_v in S.I. units, 0.01 to 3000 M**2/YEAR.
TEST(ConsolidationReaderTest, UnitsAgreeWithTheDeck) {
    const std::string rest =
        "\nTIME YEARS\nTIMES 1\nBOTTOM DRAINED\nLAYER 1 CLAY 0.01\nLAYER 2 CLAY 3000\n"
        "LAYER 3 CLAY 0.005\n";
    // Deck codes 0 and 3 show that anything but 2 counts as U.S. units. The refusal still prints
    // the deck's own code, 0 in the last case, not the 1 it is treated as.
    const struct {
        std::int32_t deckCode;
        const char* units;
        const char* refusal;  // null: read
    } cases[] = {
        {2, "UNITS 2", nullptr},
        {0, "UNITS 1", nullptr},
        {3, "UNITS 1", nullptr},
        {2, "UNITS 1",
         "the file is in U.S. units (UNITS 1) but the deck in S.I. units (its unit system 2)"},
        {0, "UNITS 2",
         "the file is in S.I. units (UNITS 2) but the deck in U.S. units (its unit system 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.deckCode) + " " + c.units);
        const auto problem = testProblem(c.deckCode);
        const std::string text = c.units + rest;
        if (c.refusal) {
            EXPECT_EQ(diagnosticOf(text, *problem), std::string("severe (601): ") + c.refusal +
                                                        AT "1, units: \"" + c.units + "\")");
            continue;
        }
        // The same values warn by the range of each unit system.
        const char* warning =
            c.deckCode == 2
                ? WARNING "layer 3" ON_LINE(7) "c_v 0.005 M**2/YEAR is outside the 0.01 to 3000 "
                                               "M**2/YEAR of soils: a value per day? S.I. files "
                                               "give it in M**2/YEAR"
                : WARNING "layer 2" ON_LINE(6) "c_v 3000 FT**2/DAY is outside the 0.0001 to 100 "
                                               "FT**2/DAY of soils: a value per year? U.S. files "
                                               "give it in FT**2/DAY";
        // Each system finds fault with a different layer. In S.I. units 0.01 and 3000 are the ends
        // of the range and pass, and 0.005 is below it. In U.S. units 0.01 and 0.005 are well
        // inside and 3000 is above 100. Exactly one warning is expected either way.
        EXPECT_EQ(read(text, *problem).warnings, std::vector<std::string>{warning});
    }
}

// Data built in code meets the same rules, in the reader's order: the first
// broken one is the failure, named after the data.
TEST(ConsolidationReaderTest, DataBuiltInCodeMeetsTheRulesInOrder) {
    // The qualifier is needed: within a TEST body the plain name Run finds gtest's own member
    // function Test::Run first.
    auto run = std::make_unique<settle::Run>();
    run->problem = *testProblem();
    const ConsolidationData good = read(joined(kGoodFile), run->problem).data;
    // checkConsolidation reports a broken rule by throwing Error, where diagnosticOf above catches
    // Failure. Other exceptions are left to gtest.
    const auto diagnostic = [&](const ConsolidationData& data) -> std::string {
        try {
            checkConsolidation(*run, data);
        } catch (const Error& e) {
            return e.diagnostic();
        }
        return "(accepted)";
    };
    // The unchanged data must pass first. Otherwise a failure below could come from the starting
    // data and not from the change.
    EXPECT_EQ(diagnostic(good), "(accepted)");

    // Data has no file name, so "consolidation data" takes its place, and there is no record to
    // quote. A line number follows where the item keeps one; the times and the time unit do not.
    const std::string at = ", unit 11, file consolidation data (";
    ConsolidationData d = good;
    // Two rules are broken at once. The time is reported first, and once it is put right the layer
    // is, which shows that the order of the checks decides and that one failure is given at a
    // time.
    d.times[1] = 1.0;      // not after time 1
    d.layers[1].cv = 0.0;  // and a broken layer, later in the order
    EXPECT_EQ(diagnostic(d),
              LIMIT "time 2 is 1 DAYS: it must be after time 1, 1 DAYS" + at + "times)");
    d.times[1] = 10.0;
    EXPECT_EQ(diagnostic(d),
              LIMIT "layer 2 has c_v 0 FT**2/DAY: it must be above 0" + at + "line 8, layer 2)");

    // Several of these states cannot come from a file, such as a time unit code of 7.
    // StageWithoutArea prints area 0 for the index -1, since messages give the position, one above
    // the index. In PermeabilityWithoutCapacity a k_h above 0 asks for well resistance, so the q_w
    // left at 0 is refused.
    const struct {
        const char* name;
        void (*change)(ConsolidationData&);
        std::string diagnostic;
    } cases[] = {
        {"NoTimes", [](ConsolidationData& c) { c.timeCount = 0; },
         LIMIT "no time is wanted: give at least one time" + at + "times)"},
        {"TimeUnitCode", [](ConsolidationData& c) { c.timeUnit = static_cast<TimeUnit>(7); },
         LIMIT "time unit code 7 is neither 1 (DAYS) nor 2 (YEARS)" + at + "time unit)"},
        {"CvNotFinite", [](ConsolidationData& c) { c.layers[2].cv = std::nan(""); },
         LIMIT "layer 3 has c_v nan FT**2/DAY: it must be a finite number" + at +
             "line 9, layer 3)"},
        {"LayerMissing", [](ConsolidationData& c) { c.layerCount = 2; },
         LIMIT "the deck has 3 soil layers, drainage is given for 2: layer 3 is missing" + at +
             "layer 3)"},
        {"PermeabilityWithoutCapacity",
         [](ConsolidationData& c) { c.drains[0].horizontalPermeability = 0.01; },
         LIMIT "drain set 1 has discharge capacity q_w 0 FT**3/DAY: it must be above 0" + at +
             "line 10, drain set 1)"},
        {"PatternCode", [](ConsolidationData& c) { c.drains[0].pattern = DrainPattern{0}; },
         LIMIT "drain set 1 has pattern code 0: it must be 1 (SQUARE) or 2 (TRIANGULAR)" + at +
             "line 10, drain set 1)"},
        {"StageWithoutArea", [](ConsolidationData& c) { c.stages[1].area = -1; },
         LIMIT "load 2 is for area 0, outside the deck's 4 loaded and spread areas" + at +
             "line 12, load 2)"},
        {"TooManyDrainSets", [](ConsolidationData& c) { c.drainSetCount = kMaxDrainSets + 1; },
         LIMIT "11 drain sets exceed the limit of 10" + at + "drain set 11)"},
    };
    for (const auto& c : cases) {
        // A fresh copy for every case keeps one change from adding to the next, which would let an
        // earlier rule hide the one being tried.
        ConsolidationData changed = good;
        c.change(changed);
        EXPECT_EQ(diagnostic(changed), c.diagnostic) << c.name;
    }
}

// The body of the first fence tagged `tag` after `heading` in a page of the
// guide.
std::string guideFence(const char* page, const char* heading, const char* tag) {
    // Opened as binary so that the bytes reach the reader as the page holds them, with no change
    // of line ends on Windows.
    std::ifstream in(std::filesystem::path(SETTLE_DOCS_DIR) / page, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function. A page that does not open gives an empty text and so an empty
    // result.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find(heading);
    // The tag must be followed at once by a line feed, so neither a longer tag nor a CR before the
    // line feed matches. When the heading is not found, the search starts at npos and finds
    // nothing either, which is why both results can be tested together afterwards.
    const std::size_t open = text.find(std::string("```") + tag + "\n", at);
    if (at == std::string::npos || open == std::string::npos) return {};
    const std::size_t body = text.find('\n', open) + 1;
    // The body keeps its last line end and stops before the closing fence. Without a closing fence
    // the count is still large enough to reach the end, and substr stops there.
    return text.substr(body, text.find("```", body) - body);
}

// The guide's annotated consolidation file reads against the deck it is
// written for, the guide's annotated deck, as the guide explains it.
TEST(ConsolidationReaderTest, TheGuidesExampleReadsAsTheGuideSays) {
    // Both examples are taken from the guide's pages when the test runs, not copied here, so a
    // change to either page that breaks the pair shows up as a failure.
    std::istringstream deck(guideFence("deck.md", "## An annotated example", "deck"));
    std::ostringstream echo;
    const auto run = readDeck(deck, "deck.dat", echo);
    std::istringstream file(guideFence("consolidation.md", "## An annotated example", "text"));
    std::vector<std::string> warnings;
    const ConsolidationData d = readConsolidationFile(file, "office.con", *run, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(d.timeCount, 8);
    EXPECT_EQ(d.times[7], 3650.0);
    EXPECT_FALSE(d.layers[0].consolidates);
    EXPECT_EQ(d.layers[1].cv, 0.08);
    // Stored as a fraction, so 0.004 stands for 0.4 %.
    EXPECT_DOUBLE_EQ(d.layers[1].secondaryStrain, 0.004);
    EXPECT_FALSE(d.layers[2].consolidates);
    // 5.25 is what a triangular spacing of 5 gives, 1.05 x 5. The product is rounded, hence the
    // comparison that allows for the last bits.
    EXPECT_DOUBLE_EQ(influenceDiameter(d.drains[0]), 5.25);  // as the guide works it out
    ASSERT_EQ(d.stageCount, 3);
    EXPECT_EQ(d.stages[0].area, 0);  // F1
    EXPECT_EQ(d.stages[1].area, 1);  // F2
    EXPECT_EQ(d.stages[2].area, 3);  // the pile group, after the tank
    // Points 3 and 4 are under the drains, points 1 and 2 are not.
    const bool held[] = {false, false, true, true};
    // The drains act on a point by its plan position alone, whatever its number. The message adds
    // 1 because points are numbered from 1.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(holdsPoint(d.drains[0], run->problem.points[p].x, run->problem.points[p].y),
                  held[p])
            << "point " << p + 1;
}

// Covers both public forms of readConsolidationFile, the one that opens a path and the one that
// takes an open stream.
TEST(ConsolidationReaderTest, PublicReaderOpensTheFileOnUnit11) {
    auto run = std::make_unique<settle::Run>();
    run->problem = *testProblem();
    std::vector<std::string> warnings;
    try {
        readConsolidationFile(std::filesystem::path("no-such-folder/clay.con"), *run, warnings);
        // Reached only when nothing was thrown. Without it the test would pass on a missing file
        // that was read in silence.
        ADD_FAILURE() << "a missing file was read";
    } catch (const Error& e) {
        // The diagnostic stops at the file name: nothing was read, so there is no line or record
        // to give.
        EXPECT_EQ(e.diagnostic(),
                  "severe (29): file not found, unit 11, file no-such-folder/clay.con");
    }
    std::istringstream in(joined(kGoodFile));
    // The same vector is used again after the failed call. The check that follows therefore shows
    // that neither the refusal nor the good reading added a warning.
    EXPECT_EQ(readConsolidationFile(in, "clay.con", *run, warnings).stageCount, 2);
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace settle
