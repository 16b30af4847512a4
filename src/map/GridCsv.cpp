/*
 * Builds the whole table in one string, the header first and then a line per grid point. Both
 * number overloads go through one template, so a float gets the digits a float needs and not the
 * longer ones of its widening to double.
 */
#include "map/GridCsv.h"

#include <charconv>

#include "record/NameEnding.h"
#include "report/CsvTables.h"

namespace settle::map {

namespace {

// The shortest text that reads back to the value, never "-0".
template <typename T>
void appendValue(std::string& out, T value) {
    // Negative zero compares equal to zero, so this assignment drops its sign.
    if (value == T(0)) value = T(0);
    char text[64];
    // to_chars ignores the locale, so the decimal mark is never a comma, which would split a
    // column.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, ec == std::errc() ? end : text);
}

}  // namespace

void appendCsvValue(std::string& out, double value) {
    appendValue(out, value);
}

void appendCsvValue(std::string& out, float value) {
    appendValue(out, value);
}

bool isGridTableName(std::string_view name) {
    return endsWithInAnyCase(name, ".csv");
}

std::string gridCsv(const SettlementGrid& grid, const Units& u) {
    std::string out = "x (" + std::string(u.length) + "),y (" + std::string(u.length) +
                      "),settlement (" + std::string(u.settlement) + "),point" +
                      std::string(kCsvLineEnd);
    for (int j = 0; j < grid.size; ++j)
        for (int i = 0; i < grid.size; ++i) {
            // Widened before multiplying so that a large grid cannot overflow int. With 101 points
            // a side, i = 2 and j = 1 give 103.
            const std::size_t k =
                static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.size) +
                static_cast<std::size_t>(i);
            appendValue(out, grid.x(i));
            out += ',';
            appendValue(out, grid.y(j));
            out += ',';
            appendValue(out, grid.total[k]);
            // An empty blended list marks every point as computed.
            out += !grid.blended.empty() && grid.blended[k] != 0 ? ",blended" : ",computed";
            out += kCsvLineEnd;
        }
    return out;
}

}  // namespace settle::map
