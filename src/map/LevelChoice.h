// Contour levels the user chooses instead of the round ones the map picks:
// levels a fixed interval apart over the map's settlements, or a list of
// levels; the bands, lines, legend and the grid's refinement all use them.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "map/Contours.h"

namespace settle::map {

// At most this many levels, given or a fixed interval apart over the map's
// settlements: 39 bands fill the legend's column at their smallest height.
inline constexpr int kMaxChosenLevels = 40;
// A chosen level or interval, in the settlement unit, is at most this large;
// an interval at least the last digit the sheet prints of a settlement.
inline constexpr double kMaxChosenLevel = 1.0e6;
inline constexpr double kMinInterval = kPrintedSettlementStep;

struct LevelChoice {
    double interval = 0.0;                          // > 0: levels this far apart, at its multiples
    std::array<double, kMaxChosenLevels> levels{};  // increasing
    int levelCount = 0;
};

inline bool choosesLevels(const LevelChoice& c) {
    return c.interval > 0.0 || c.levelCount > 0;
}

// "--interval" and "--levels" values; the mistake in a few words, or empty.
std::string takeInterval(std::string_view text, LevelChoice& choice);
std::string takeLevelList(std::string_view text, LevelChoice& choice);

// The levels of settlements from `low` to `high`, as drawn (drawnSettlement):
// without a choice the round levels (settlementLevels); with an interval its
// multiples from the one at or below the lowest to the one at or above the
// highest; with a list its levels, and beyond them, where the settlements
// reach past the first or last, an edge at the lowest or highest settlement
// rounded outwards to the list's decimals, so that the bands cover the map.
// Nothing when an interval gives more than kMaxChosenLevels levels.
std::optional<ContourLevels> chosenLevels(const LevelChoice& choice, double low, double high);

// An interval too fine for the map's settlements: a bad command line,
// refused with nothing written.
class TooManyLevels : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// chosenLevels, or TooManyLevels naming the interval and the range.
ContourLevels drawnLevels(const LevelChoice& choice, double low, double high);

}  // namespace settle::map
