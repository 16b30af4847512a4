#include "map/GridCsv.h"

#include <charconv>

namespace settle::map {

namespace {

// The shortest text that reads back to the value, never "-0".
template <typename T>
void appendValue(std::string& out, T value) {
    if (value == T(0)) value = T(0);
    char text[64];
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
    constexpr std::string_view tail = ".csv";
    if (name.size() < tail.size()) return false;
    for (std::size_t k = 0; k < tail.size(); ++k) {
        const char c = name[name.size() - tail.size() + k];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != tail[k]) return false;
    }
    return true;
}

std::string gridCsv(const SettlementGrid& grid, const Units& u) {
    std::string out = "x (" + std::string(u.length) + "),y (" + std::string(u.length) +
                      "),settlement (" + std::string(u.settlement) + "),point\r\n";
    for (int j = 0; j < grid.size; ++j)
        for (int i = 0; i < grid.size; ++i) {
            const std::size_t k =
                static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.size) +
                static_cast<std::size_t>(i);
            appendValue(out, grid.x(i));
            out += ',';
            appendValue(out, grid.y(j));
            out += ',';
            appendValue(out, grid.total[k]);
            out += !grid.blended.empty() && grid.blended[k] != 0 ? ",blended\r\n" : ",computed\r\n";
        }
    return out;
}

}  // namespace settle::map
