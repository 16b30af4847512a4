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
// an interval at least the finer of the last digits the plan prints of a
// settlement (0.01 IN.; 0.1 MM in S.I. units, checked once the deck is read).
inline constexpr double kMaxChosenLevel = 1.0e6;
inline constexpr double kMinInterval = 0.01;

struct LevelChoice {
    double interval = 0.0;                          // > 0: levels this far apart, at its multiples
    std::array<double, kMaxChosenLevels> levels{};  // increasing
    int levelCount = 0;
    // The last digit the plan prints of a settlement (planSettlementStep),
    // set once the deck's units are known: the round levels are its
    // multiples. 0: any round levels.
    double printedStep = 0.0;
};

inline bool choosesLevels(const LevelChoice& c) {
    return c.interval > 0.0 || c.levelCount > 0;
}

// "--interval" and "--levels" values; the mistake in a few words, or empty.
std::string takeInterval(std::string_view text, LevelChoice& choice);
std::string takeLevelList(std::string_view text, LevelChoice& choice);

// The chosen interval or the first chosen level that the plan could not
// print, being no multiple of `printedStep` (an interval of 0.25 or a level
// of 0.05 MM where the plan prints to 0.1 MM), as the mistake in one line
// naming the unit `settlement`; empty when every one prints.
std::string levelsFinerThanPrinted(const LevelChoice& choice, double printedStep,
                                   std::string_view settlement);

// The levels of settlements from `low` to `high`, as drawn (drawnSettlement):
// without a choice the round levels (settlementLevels, multiples of the
// choice's printedStep); with an interval its
// multiples from the one at or below the lowest to the one at or above the
// highest; with a list its levels, and beyond them, where the settlements
// reach past the first or last, an edge at the lowest or highest settlement
// rounded outwards to the list's decimals, so that the bands cover the map.
// Nothing when an interval gives more than kMaxChosenLevels levels.
std::optional<ContourLevels> chosenLevels(const LevelChoice& choice, double low, double high);

// Chosen levels refused once the deck or the map's settlements are known:
// a bad command line, refused with nothing written.
class RefusedLevels : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An interval too fine for the map's settlements.
class TooManyLevels : public RefusedLevels {
  public:
    using RefusedLevels::RefusedLevels;
};

// chosenLevels, or TooManyLevels naming the interval and the range.
ContourLevels drawnLevels(const LevelChoice& choice, double low, double high);

}  // namespace settle::map
