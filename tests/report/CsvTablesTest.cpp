// The CSV tables of the shipped examples against the report of the same run:
// every value the report prints (Tables 2, 4, 5, 6 and 7) is read back from
// the report's text and compared with the CSV's, whose value must read back to
// the single-precision number that prints as the report's. The values the
// report does not print follow from those it does by the settlement formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report/CsvTables.h"
#include "settle/settle.h"

namespace settle {
namespace {

using Words = std::vector<std::string>;

// Splits at each whole terminator, without it. A terminator at the very end adds no empty line, so
// "a\r\nb\r\n" gives two lines, while a last line without one is kept and an empty text gives
// none.
std::vector<std::string> linesOf(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
        lines.push_back(text.substr(at, next - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

// With the default blank, runs of white space (a stray CR included) count as one gap and no word
// is empty. With any other separator each one counts, so "a,,b" gives three words, the middle one
// empty.
Words wordsOf(const std::string& line, char separator = ' ') {
    Words words;
    std::string word;
    std::istringstream in(line);
    if (separator == ' ') {
        while (in >> word) words.push_back(word);
    } else {
        while (std::getline(in, word, separator)) words.push_back(word);
        // getline yields nothing after a closing separator: "a,b," would give two words. The empty
        // last field is added here so that the column counts hold.
        if (!line.empty() && line.back() == separator) words.emplace_back();
    }
    return words;
}

// -?[0-9]+(\.[0-9]+)?: digits with an optional sign and decimals.
bool isNumber(const std::string& word) {
    const auto digits = [&](std::size_t from, std::size_t to) {
        // An empty run of digits is refused, which turns down an empty word, "-", ".5" and "5.".
        if (from >= to) return false;
        for (std::size_t k = from; k < to; ++k)
            if (word[k] < '0' || word[k] > '9') return false;
        return true;
    };
    const std::size_t start = word.starts_with('-') ? 1 : 0;
    const std::size_t point = word.find('.', start);
    if (point == std::string::npos) return digits(start, word.size());
    return digits(start, point) && digits(point + 1, word.size());
}

// Starting at 1 lets a row pass whose first word is text, such as an ID or TOTAL. Nothing left to
// look at counts as true.
bool allNumbers(const Words& words, std::size_t from = 0) {
    for (std::size_t k = from; k < words.size(); ++k)
        if (!isNumber(words[k])) return false;
    return true;
}

// The whole text must be one number: an empty field, or a number with something after it, fails
// the test. The failure does not stop the caller, which goes on with whatever value was read, 0 if
// none.
float readBack(const std::string& text) {
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// The CSV's text reads back to a float that the report's format prints as
// the report does, and it is the shortest text of that float.
void expectPrintsAs(const std::string& csv, int decimals, const std::string& report,
                    const std::string& what) {
    const float value = readBack(csv);
    char printed[64];
    // Widening a float to double is exact, so the rounding seen here is that of the
    // single-precision value itself: 12.5 with two decimals prints as 12.50.
    std::snprintf(printed, sizeof printed, "%.*f", decimals, static_cast<double>(value));
    EXPECT_EQ(printed, report) << what << ": CSV " << csv;
    char shortest[64];
    const auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, value);
    // to_chars without a precision writes the shortest text that reads back to the same float, so
    // a CSV holding 12.50 fails here although its value is right.
    EXPECT_EQ(std::string(shortest, end), csv) << what;
}

// Reads in double precision, so that the sums and products recomputed from CSV values add next to
// no rounding of their own. Text that is no number gives 0 without a failure.
double real(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// The report's tables, as printed words.
struct ReportTables {
    // Each entry is a whole row of eight words. The tests use word 0 as the layer number, 1 as the
    // centre, 2 as the thickness, 3 as the factor f, 6 as the initial pressure and 7 as the
    // initial strain.
    std::map<int, Words> layers;  // Table 2 by layer number
    // Word 0 is the point's number, 1 and 2 its x and y, and 3 the number of its first layer,
    // counted from 1. The index in this vector is the point position that keys the maps below.
    std::vector<Words> points;    // Table 4
    // Nine words a row: the ID, the shape, six values in the order of the CSV's x to loading, then
    // the level.
    std::vector<Words> areas;     // Table 5
    // Tables 6 and 7 by point and layer position (0-based, from layer 1).
    std::map<int, std::map<int, std::string>> stress;
    // Keyed by the layer number printed in the row less one, whereas the stress rows are numbered
    // by counting them.
    std::map<int, std::map<int, std::string>> settlement;
    std::map<int, std::string> total;
};

// Walks the report once, keeping the table it is in, and takes a line for a row when its word
// count and its numbers fit that table; headings and units fall through. Tables 6 and 7 print
// their points in blocks side by side, so a value's point is the block's start plus its column.
ReportTables readReport(const std::string& report) {
    ReportTables tables;
    int table = 0;
    Words blockPoints;
    // Position, among all points, of the first point in the current block.
    int blockStart = 0;
    int row = 0;
    for (const std::string& line : linesOf(report, "\r\n")) {
        for (int t = 1; t <= 7; ++t)
            if (line.find("TABLE " + std::to_string(t) + " ") != std::string::npos) {
                // Only a change of table starts the blocks afresh. A title repeated on a further
                // page leaves them alone, so the rows there go on where the page before stopped.
                if (t != table) blockPoints.clear(), blockStart = 0;
                table = t;
            }
        // Ends the last table. A spread area's row on the notes page has ten numbers and would
        // otherwise pass for a Table 7 row of a block of nine points.
        if (line.find("NOTES") != std::string::npos) table = 0;
        const Words words = wordsOf(line);
        if (words.empty()) continue;
        if ((table == 6 || table == 7) && words.size() > 2 && words[0] == "POINT" &&
            words[1] == "NO.") {
            const Words points(words.begin() + 2, words.end());
            if (points != blockPoints) {
                // Moves past the block just finished: after a block of eight points the next
                // starts at 8. For a table's first block nothing has been kept yet, so the start
                // stays 0.
                blockStart += static_cast<int>(blockPoints.size());
                blockPoints = points;
                // Only new points restart the layer count. The same heading repeated, as after a
                // page break, keeps it, or the later layers would overwrite the first ones.
                row = 0;
            }
            continue;
        }
        // The row width expected in Tables 6 and 7 is one leading word and one value for each
        // point of the block.
        const std::size_t blockSize = blockPoints.size();
        if (table == 2 && words.size() == 8 && allNumbers(words))
            tables.layers[std::stoi(words[0])] = words;
        else if (table == 4 && words.size() == 4 && allNumbers(words))
            tables.points.push_back(words);
        else if (table == 5 && words.size() == 9 && allNumbers(words, 1))
            tables.areas.push_back(words);
        else if (table == 6 && words.size() == 1 + blockSize && allNumbers(words)) {
            for (std::size_t k = 0; k < blockSize; ++k)
                tables.stress[blockStart + static_cast<int>(k)][row] = words[1 + k];
            ++row;
        } else if (table == 7 && words.size() == 1 + blockSize && allNumbers(words, 1)) {
            // The leading word tells the total's row from a layer's. It is exempt from the number
            // check above, which would otherwise drop the totals.
            for (std::size_t k = 0; k < blockSize; ++k) {
                const int p = blockStart + static_cast<int>(k);
                if (words[0].starts_with("TOTAL"))
                    tables.total[p] = words[1 + k];
                else
                    tables.settlement[p][std::stoi(words[0]) - 1] = words[1 + k];
            }
        }
    }
    return tables;
}

struct Computed {
    std::unique_ptr<Run> run;
    std::string report, layers, points, areas;
};

// Takes one run through reading, computing and both writers, so the report and the CSV tables
// describe the same results. The echo, the log and the results text are not kept.
Computed computeExample(const std::string& name) {
    Computed c;
    std::ostringstream echo, log, report, results, layers, points, areas;
    c.run = readDeck(std::filesystem::path(SETTLE_EXAMPLES_DIR) / name, echo);
    compute(*c.run, log);
    writeOutputs(*c.run, report, results);
    writeCsv(*c.run, layers, points, areas);
    c.report = report.str();
    c.layers = layers.str();
    c.points = points.str();
    c.areas = areas.str();
    return c;
}

// The rows of a CSV table after its header, each split at its commas; every
// record ends with CR LF.
std::vector<Words> csvRows(const std::string& text, std::size_t columns) {
    EXPECT_TRUE(text.ends_with("\r\n"));
    // Both splits give the same count only if each LF follows a CR: "a\r\nb\nc\r\n" makes two
    // lines at CR LF but three at LF.
    EXPECT_EQ(linesOf(text, "\r\n").size(), linesOf(text, "\n").size()) << "a bare LF";
    std::vector<Words> rows;
    const std::vector<std::string> lines = linesOf(text, "\r\n");
    for (std::size_t k = 1; k < lines.size(); ++k) {
        rows.push_back(wordsOf(lines[k], ','));
        EXPECT_EQ(rows.back().size(), columns) << lines[k];
    }
    return rows;
}

// The parameter is the file name of a deck in the examples directory.
class ExampleCsv : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleCsv, LayerRowsHoldTheReportsValues) {
    const Computed c = computeExample(GetParam());
    const ReportTables report = readReport(c.report);
    const Units units = unitsOf(*c.run);
    const std::vector<Words> rows = csvRows(c.layers, 13);
    std::size_t r = 0;
    // Without points the loop below would compare nothing.
    ASSERT_FALSE(report.points.empty());
    for (std::size_t p = 0; p < report.points.size(); ++p) {
        const Words& point = report.points[p];
        // A point has one CSV row for each layer from its first down to the last, and none for the
        // layers above. A point beginning at layer 3 of 5 has rows for 3, 4 and 5. The loop counts
        // from 0, the report from 1.
        for (int l = std::stoi(point[3]) - 1; l < static_cast<int>(report.layers.size()); ++l) {
            ASSERT_LT(r, rows.size());
            const Words& row = rows[r++];
            const Words& layer = report.layers.at(l + 1);
            const std::string at = "point " + point[0] + " layer " + layer[0];
            EXPECT_EQ(row[0], point[0]) << at;
            expectPrintsAs(row[1], 2, point[1], at + " x");
            expectPrintsAs(row[2], 2, point[2], at + " y");
            EXPECT_EQ(row[3], layer[0]) << at;
            const double top = real(row[4]), bottom = real(row[5]), thickness = real(row[6]);
            char centre[32];
            // The report prints the layer's centre, not its top and bottom, so the two are checked
            // through their mean: 2 and 5 must give 3.50.
            std::snprintf(centre, sizeof centre, "%.2f", (top + bottom) / 2.0);
            EXPECT_EQ(centre, layer[1]) << at << " centre";
            // The margin grows with the value and does not vanish at 0: for a thickness of 9 it is
            // 1e-5 times 10, or 0.0001.
            EXPECT_NEAR(bottom - top, thickness, 1e-5 * (1.0 + thickness)) << at;
            expectPrintsAs(row[6], 2, layer[2], at + " thickness");
            expectPrintsAs(row[7], 3, report.stress.at(static_cast<int>(p)).at(l),
                           at + " stress increase");
            expectPrintsAs(row[8], 3, layer[6], at + " initial pressure");
            // The final pressure is not in the report, so it is checked as the sum of the two
            // pressures that are.
            const double initial = real(row[8]), increase = real(row[7]), final = real(row[9]);
            EXPECT_NEAR(final, initial + increase, 1e-6 * (1.0 + final)) << at;
            expectPrintsAs(row[10], 3, layer[7], at + " initial strain");
            expectPrintsAs(row[12], 3, report.settlement.at(static_cast<int>(p)).at(l),
                           at + " compression");
            // The compression (F1 - F0) / (1 - F0) H f of the strains in
            // percent, a single slope's F0 being 0.
            const double f0 = real(row[10]), f1 = real(row[11]);
            // Strains in percent need only 100 in place of 1, as the hundredths cancel: F0 = 2 and
            // F1 = 5 give 3 / 98, so a thickness of 10 with f = 1 compresses by 0.306 before the
            // change of unit. This is also the one check on the final strain, which the report
            // does not print.
            const double compression =
                (f1 - f0) / (100.0 - f0) * thickness * real(layer[3]) * units.settlementPerLength;
            EXPECT_NEAR(real(row[12]), compression, 1e-5 * (1.0 + std::fabs(compression))) << at;
        }
    }
    // Rows left over would belong to no point and layer of the report.
    EXPECT_EQ(r, rows.size());
}

TEST_P(ExampleCsv, PointRowsHoldTheReportsTotals) {
    const Computed c = computeExample(GetParam());
    const ReportTables report = readReport(c.report);
    const std::vector<Words> rows = csvRows(c.points, 5);
    ASSERT_EQ(rows.size(), report.points.size());
    for (std::size_t p = 0; p < rows.size(); ++p) {
        const Words& point = report.points[p];
        EXPECT_EQ(rows[p][0], point[0]);
        expectPrintsAs(rows[p][1], 2, point[1], "x of point " + point[0]);
        expectPrintsAs(rows[p][2], 2, point[2], "y of point " + point[0]);
        EXPECT_EQ(rows[p][3], point[3]);
        // The totals are keyed by the point's position, not by its printed number.
        expectPrintsAs(rows[p][4], 3, report.total.at(static_cast<int>(p)),
                       "total of point " + point[0]);
    }
}

// The spread areas, which Table 5 does not show, as the deck gives them: its
// last records, after the spread method.
TEST_P(ExampleCsv, AreaRowsHoldTableFiveAndTheDecksSpreadAreas) {
    const Computed c = computeExample(GetParam());
    const ReportTables report = readReport(c.report);
    const std::vector<Words> rows = csvRows(c.areas, 15);
    const int loaded = c.run->problem.control.areaCount;
    const int spread = c.run->problem.control.spreadAreaCount;
    ASSERT_EQ(report.areas.size(), static_cast<std::size_t>(loaded));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(loaded + spread));
    // The position column numbers loaded and spread areas in one sequence, the loaded ones first.
    for (int k = 0; k < loaded; ++k) {
        const Words& row = rows[k];
        const Words& area = report.areas[k];
        EXPECT_EQ(row[0], std::to_string(k + 1));
        EXPECT_EQ(row[1], "loaded");
        EXPECT_EQ(row[2], area[0]);
        EXPECT_EQ(row[3], area[1]);
        // Decimals of x, y, XLEN, YLEN, slope and loading as Table 5 prints them: words 2 to 7
        // there, columns 4 to 9 here.
        const int decimals[] = {2, 2, 2, 2, 3, 3};
        for (int f = 0; f < 6; ++f)
            expectPrintsAs(row[4 + f], decimals[f], area[2 + f], "area " + area[0]);
        // The total load is given for spread areas alone; a loaded area has a loading instead.
        EXPECT_EQ(row[10], "");
        expectPrintsAs(row[11], 2, area[8], "level of area " + area[0]);
        // Joined, the three are empty only if each is: the two depths and the spread method.
        EXPECT_EQ(row[12] + row[13] + row[14], "");
    }
    std::ifstream in(std::filesystem::path(SETTLE_EXAMPLES_DIR) / GetParam(), std::ios::binary);
    std::vector<std::string> deck;
    // Blank lines are dropped because the records are counted from the deck's end, where one would
    // shift them all.
    for (std::string line; std::getline(in, line);)
        if (!wordsOf(line).empty()) deck.push_back(line);
    for (int t = 0; t < spread; ++t) {
        const Words& row = rows[loaded + t];
        // number, x, y, XLEN, YLEN, level, upper depth, lower depth, load
        const Words given = wordsOf(deck[deck.size() - spread + t]);
        ASSERT_EQ(given.size(), 9u);
        EXPECT_EQ(row[0], std::to_string(loaded + t + 1));
        // A spread area has no ID, and its shape is written as 3.
        EXPECT_EQ(row[1] + "|" + row[2] + "|" + row[3], "spread||3");
        // CSV columns in the order of the deck's fields. The load comes last in the deck but
        // stands in column 10, before the level and the depths.
        const int columns[] = {4, 5, 6, 7, 11, 12, 13, 10};
        // Compared as floats, since the deck may write 40.0 where the CSV has 40.
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(readBack(row[columns[f]]), std::strtof(given[1 + f].c_str(), nullptr))
                << "field " << f + 1 << " of spread area " << t + 1;
        EXPECT_EQ(row[8] + row[9], "");
        // The record just before the spread areas holds the method, one for all of them. With 20
        // records and 3 areas, the areas are records 17 to 19, counted from 0, and the method is
        // record 16.
        EXPECT_EQ(row[14], wordsOf(deck[deck.size() - spread - 1])[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleCsv,
                         ::testing::Values("mat-on-layered-clay.dat", "tank-on-soft-clay.dat",
                                           "fill-by-spread-areas.dat"));

TEST(CsvHeaders, NameEachColumnWithItsUnit) {
    struct Case {
        std::int32_t system;
        const char* layers;
        const char* points;
        const char* areas;
    };
    const Case cases[] = {
        {kUSCode,
         "point,x_ft,y_ft,layer,top_ft,bottom_ft,thickness_ft,stress_increase_ksf,"
         "initial_pressure_ksf,final_pressure_ksf,initial_strain_pct,final_strain_pct,"
         "compression_in",
         "point,x_ft,y_ft,first_layer,settlement_in",
         "position,kind,id,shape,x_ft,y_ft,xlen_ft,ylen_ft,slope,loading_ksf,total_load_kips,"
         "level_ft,upper_depth_ft,lower_depth_ft,spread_method"},
        {kSICode,
         "point,x_m,y_m,layer,top_m,bottom_m,thickness_m,stress_increase_kpa,"
         "initial_pressure_kpa,final_pressure_kpa,initial_strain_pct,final_strain_pct,"
         "compression_mm",
         "point,x_m,y_m,first_layer,settlement_mm",
         "position,kind,id,shape,x_m,y_m,xlen_m,ylen_m,slope,loading_kpa,total_load_kn,"
         "level_m,upper_depth_m,lower_depth_m,spread_method"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layerCsvHeader(c.system), c.layers);
        EXPECT_EQ(pointCsvHeader(c.system), c.points);
        EXPECT_EQ(areaCsvHeader(c.system), c.areas);
    }
    // Written as the first record of each table.
    const Computed tank = computeExample("tank-on-soft-clay.dat");
    // The second case is the SI one, the unit system this deck must be in. Including the CR LF
    // shows that the header ends there.
    EXPECT_TRUE(tank.layers.starts_with(std::string(cases[1].layers) + "\r\n"));
    EXPECT_TRUE(tank.points.starts_with(std::string(cases[1].points) + "\r\n"));
    EXPECT_TRUE(tank.areas.starts_with(std::string(cases[1].areas) + "\r\n"));
}

TEST(CsvTables, QuoteAnIdHoldingACommaOrAQuote) {
    Computed mat = computeExample("mat-on-layered-clay.dat");
    // The IDs are changed after the run was computed, so only the writing is repeated. A comma or
    // a quote makes the field quoted, with each inner quote doubled: A,"B is written as "A,""B".
    mat.run->problem.areas[0].id.assign("A,\"B");
    mat.run->problem.areas[1].id.assign("\"");
    std::ostringstream layers, points, areas;
    writeCsv(*mat.run, layers, points, areas);
    const std::vector<std::string> lines = linesOf(areas.str(), "\r\n");
    ASSERT_GE(lines.size(), 3u);
    // Compared as raw text, because wordsOf knows no quoting and would split the ID at its comma.
    EXPECT_TRUE(lines[1].starts_with("1,loaded,\"A,\"\"B\",1,60,30,80,40,0.5,2.2,,4,,,"))
        << lines[1];
    // A lone quote becomes four: the doubled one between the enclosing pair.
    EXPECT_TRUE(lines[2].starts_with("2,loaded,\"\"\"\",1,")) << lines[2];
}

TEST(CsvTables, RunWhoseAreasFailedTheirChecksGivesTheHeadersAlone) {
    std::ostringstream echo;
    const auto run =
        readDeck(std::filesystem::path(SETTLE_DECKS_DIR) / "checks-fail" / "deck.dat", echo);
    // The test means something only while this deck still fails its area checks. The run is then
    // written without having been computed.
    ASSERT_FALSE(passedAreaChecks(*run));
    std::ostringstream layers, points, areas;
    writeCsv(*run, layers, points, areas);
    const std::int32_t system = run->problem.control.unitSystem;
    EXPECT_EQ(layers.str(), layerCsvHeader(system) + "\r\n");
    EXPECT_EQ(points.str(), pointCsvHeader(system) + "\r\n");
    EXPECT_EQ(areas.str(), areaCsvHeader(system) + "\r\n");
}

// The guide's excerpt of the CSV tables of its first deck: every row it
// shows (all but the "..." between them) is a whole row of one of the
// tables the run of that deck writes.
TEST(CsvTables, TheGuidesExcerptIsWhatItsDeckGives) {
    std::ifstream in(std::filesystem::path(SETTLE_DOCS_DIR) / "report.md", std::ios::binary);
    std::ostringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    // Returns what stands between the first fence with this tag, at or after the given place, and
    // the next three backquotes. The 4 skips the opening backquotes and the line feed after the
    // tag.
    const auto fence = [&](std::size_t from, const std::string& tag) {
        const std::size_t start = text.find("```" + tag + "\n", from);
        EXPECT_NE(start, std::string::npos) << tag;
        const std::size_t body = start + 4 + tag.size();
        return text.substr(body, text.find("```", body) - body);
    };
    const std::string deck = fence(0, "deck");
    // The excerpt is found by this sentence of the guide, so rewording it there means changing it
    // here too.
    const std::size_t lead = text.find("The deck at the top of this page gives");
    ASSERT_NE(lead, std::string::npos);
    const std::string excerpt = fence(lead, "text");

    std::istringstream deckIn(deck);
    std::ostringstream echo, log, layers, points, areas;
    const auto run = readDeck(deckIn, "deck.dat", echo);
    ASSERT_TRUE(passedAreaChecks(*run));
    compute(*run, log);
    writeCsv(*run, layers, points, areas);
    std::vector<std::string> rows;
    // The three tables are pooled, headers included: a shown row may come from any of them, and
    // its order is not checked.
    for (const std::string& table : {layers.str(), points.str(), areas.str()})
        for (const std::string& row : linesOf(table, "\r\n")) rows.push_back(row);
    int shown = 0;
    for (const std::string& row : linesOf(excerpt, "\n")) {
        if (row == "...") continue;
        ++shown;
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
    }
    // At least seven rows must be shown, so that an empty or cut excerpt does not pass for want of
    // anything to compare.
    EXPECT_GT(shown, 6);
}

}  // namespace
}  // namespace settle
