// The settlement-map program: its command line, and one run from the deck to
// the SVG file, with the main program's diagnostics and exit statuses.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace settle::map {

struct MapOptions {
    std::string deck;
    std::string output = "map.svg";
    int gridSize = 101;
    std::optional<double> margin;  // default: see defaultMargin
    int threads = 0;               // 0: all processor cores
    bool help = false;
};

inline constexpr int kMinGridSize = 2;
inline constexpr int kMaxGridSize = 1001;
inline constexpr int kUsageStatus = 2;

struct ParsedArguments {
    MapOptions options;
    std::string error;  // empty when the command line is good
};

// The arguments after the program name.
ParsedArguments parseMapArguments(std::span<const std::string_view> args);

std::string_view mapUsage();

// Reads the deck, checks it, computes the deck's points and the grid and
// writes the map. Diagnostics go to the console; returns the exit status: 0
// for the map and for a deck whose loaded areas failed their checks (listed on
// the console, no map), 1 after a fatal diagnostic.
int runMap(const MapOptions& options, std::ostream& console, bool showProgress);

// The whole program; `terminal` tells whether the console is a terminal.
int mapMain(std::span<const std::string_view> args, std::ostream& out, std::ostream& console,
            bool terminal);

}  // namespace settle::map
