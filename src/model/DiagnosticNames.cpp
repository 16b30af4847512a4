/*
 * Builds the names by which diagnostics point to a record, from its kind or ID, its 1-based
 * position and its deck line.
 */
#include "model/DiagnosticNames.h"

namespace settle {

std::string recordName(std::string_view what, int n) {
    return std::string(what) + " " + std::to_string(n);
}

std::string deckLineText(std::int32_t deckLine) {
    if (deckLine <= 0) return {};
    return " (line " + std::to_string(deckLine) + ")";
}

std::string diagnosticAreaName(const Problem& problem, int area) {
    const LoadedArea& a = problem.areas[area];
    std::string name = "area " + std::to_string(area + 1);
    // An ID made only of blanks counts as none; any other is printed whole, trailing blanks
    // included.
    if (a.id.view().find_first_not_of(' ') != std::string_view::npos) {
        name += " (";
        name += a.id.view();
        name += ")";
    }
    return name + deckLineText(a.deckLine);
}

}  // namespace settle
