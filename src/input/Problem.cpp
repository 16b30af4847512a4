/*
 * Maps the unit-system code to matching factors and labels, and words the deck lines and area
 * names that diagnostics quote.
 */
#include "input/Problem.h"

namespace settle {

UnitFactors unitFactors(std::int32_t unitSystem) {
    if (unitSystem == SIAbsolute) return {9.80665f, 1000.0f, 101.972f};
    return {1.0f, 12.0f, 1.0f};
}

// Blanks pad the labels so that both systems fill equal widths.
UnitLabels unitLabels(std::int32_t unitSystem) {
    if (unitSystem == SIAbsolute)
        return {"KPA", "M ", "MASS", "DENSITY", " KG/M**3", "TOTAL(mm) ", "MILLIMETRES"};
    return {"KSF", "FT", "UNIT", "WEIGHT ", "LB/FT**3", "TOTAL(In.)", "INCHES     "};
}

std::string deckLineText(std::int32_t deckLine) {
    if (deckLine <= 0) return {};
    return " (line " + std::to_string(deckLine) + ")";
}

std::string diagnosticAreaName(const Problem& problem, int area) {
    const LoadedArea& a = problem.areas[area];
    std::string name = "area " + std::to_string(area + 1);
    if (a.id.view().find_first_not_of(' ') != std::string_view::npos) {
        name += " (";
        name += a.id.view();
        name += ")";
    }
    return name + deckLineText(a.deckLine);
}

}  // namespace settle
