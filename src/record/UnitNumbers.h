// The unit numbers by which diagnostics know the files of a run, and what
// each is called.
#pragma once

#include <string>

namespace settle {

inline constexpr int kConsoleUnit = 0;
inline constexpr int kNamesUnit = 2;
inline constexpr int kResultsUnit = 4;
inline constexpr int kDeckUnit = 5;
inline constexpr int kReportUnit = 6;
inline constexpr int kLogUnit = 7;
// The CSV tables, after the program's own files.
inline constexpr int kLayersCsvUnit = 8;
inline constexpr int kPointsCsvUnit = 9;
inline constexpr int kAreasCsvUnit = 10;
// The consolidation file beside a deck, for settlement with time.
inline constexpr int kConsolidationUnit = 11;

// What a unit is called in a diagnostic that names another unit: "the input
// deck, unit 5".
std::string unitTitle(int unit);

}  // namespace settle
