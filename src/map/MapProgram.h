// The settlement-map program: its command line, and one run from the deck to
// the map (an SVG drawing) or the page of map and profiles (HTML), with the
// main program's diagnostics and exit statuses.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "map/BandPalette.h"
#include "map/LevelChoice.h"
#include "map/SectionLine.h"
#include "record/WholeOutputFile.h"

namespace settle::map {

struct MapOptions {
    std::string deck;
    std::string output = "map.svg";
    int gridSize = 101;
    std::optional<double> margin;  // default: see fadedMargin
    std::optional<double> span;    // of the grid's distortion; default: see defaultSpan
    int threads = 0;               // 0: all processor cores
    bool fullGrid = false;         // every grid point computed, none blended
    std::optional<int> dpi;        // of a PNG sheet; default kDefaultDpi (map/SheetRendering.h)
    // The settlement at `time` (in the file's time unit) by a consolidation
    // file, instead of the final settlement: both given, or neither.
    std::string consolidation;
    std::optional<double> time;
    LevelChoice levels;  // --interval or --levels; none: round levels
    Palette palette = Palette::Default;
    // The sheet's size, "A4", "A3" or "A1", and the file of the title
    // block's fields (empty: the fields drawn empty).
    std::string sheet = "A3";
    std::string sheetInfo;
    // Sections through the plan (--section), in the order given.
    std::vector<SectionLine> sections;
    // The limit of the angular distortion over the span as 1/N: N, for the
    // plan of distortion (--distortion-limit 1/N); none: no such plan.
    std::optional<double> distortionLimit;
    bool help = false;
    bool version = false;
};

// An output whose name ends in .html or .htm is the page of map and
// profiles, one that ends in .csv the grid's table (map/GridCsv.h); any other
// is the map alone.
bool isPageName(std::string_view name);

// An output whose name ends in .dxf, in any case, is the map as a DXF
// drawing for CAD (map/DxfExport.h).
bool isDxfName(std::string_view name);

// The extension of a name that asks for a drawing the map does not write
// (".jpg", ".dwg" ...), in any case; empty for any other name.
std::string_view otherDrawingKind(std::string_view name);

// The date of the run, YYYY-MM-DD in UTC: from SOURCE_DATE_EPOCH (seconds
// since 1970) when that is set, else from the clock. Empty, with the reason
// in `error`, when SOURCE_DATE_EPOCH is not a whole number of seconds.
std::string runDate(const char* sourceDateEpoch, std::string& error);

// The ranges of the options, which --help states; a value outside them is a
// bad command line, refused before the deck is read.
//
// The grid's capacity: 1001 points a side, a quarter of a millimetre apart
// across the A3 sheet's plan space (245 by 198 mm), little more than the width
// of a contour line (0.18 mm): a finer grid would draw nothing finer.
inline constexpr int kMinGridSize = 2;
inline constexpr int kMaxGridSize = 1001;
// Threads: no more than there are points on the grid at its capacity, since
// a thread beyond those would have no point to compute (and no more than
// kMaxThreads are ever started).
inline constexpr int kMaxThreadOption = kMaxGridSize * kMaxGridSize;
// Lengths, in the deck's length unit (feet or metres). The sheet states the
// span to a hundredth ("over a span of 10.00 FT"), so a span below 0.01
// would read 0.00. A margin of 100 000 reaches beyond any site: the plan is
// then at least 200 000 units across, which the plan space shows at
// 1:1 000 000 in metres (1:300 000 in feet), where the grid at its capacity
// is 200 units a spacing and a footing of 10 units a hundredth of a
// millimetre, the finest the sheet draws. A span, a distance on that plan,
// has the same bound, half the plan's width.
inline constexpr double kMaxMargin = 100000.0;
inline constexpr double kMinSpan = 0.01;
inline constexpr double kMaxSpan = 100000.0;
// A time after time 0 of the consolidation file, in its unit: more than 0
// and at most a thousand million, which the sheet states in ten digits.
inline constexpr double kMaxMapTime = 1.0e9;

inline constexpr int kUsageStatus = 2;

struct ParsedArguments {
    MapOptions options;
    // Empty when the command line is good; else the mistake, the first one
    // met, in a few words: "unknown option '--colour'".
    std::string error;
};

// The arguments after the program name.
ParsedArguments parseMapArguments(std::span<const std::string_view> args);

std::string_view mapUsage();

// "settlement-map VERSION", the project's version.
std::string versionLine();

// Called with the name of the temporary map file once the map is complete
// in it, before it is renamed over the output: where a test can stop the
// program.
using BeforeReplace = settle::BeforeReplace;

// Reads the deck, checks it (and for a time reads the consolidation file,
// its warnings on the console), computes the deck's points and the grid and
// writes the map. The map goes to a temporary file in the folder of the file
// the output names (the end of its symbolic links, which stay links), renamed
// over that file once complete and keeping its permissions; a device or a
// pipe is written directly. An output that is the deck (or the consolidation
// file) is refused, and after any failure neither the temporary file nor an
// earlier map is left (a link's file is removed, the link kept). Diagnostics
// go to the console; returns the exit status: 0 for the map, 1 after a fatal
// diagnostic and for a deck whose loaded areas failed their checks (named in
// one line, no map), and 2, nothing written nor removed, for an --interval
// that gives more contour levels over the map's settlements than it may.
int runMap(const MapOptions& options, std::ostream& console, bool showProgress,
           const std::string& date = "1970-01-01", const BeforeReplace& beforeReplace = {});

// The signal handling of the program, for its main alone (never for a test
// or another program that runs the map in its own process): SIGXFSZ is
// ignored, so a map over the file size limit is a failed write with its
// diagnostic; SIGTERM, SIGINT and SIGHUP remove the temporary map file and
// then end the program as they would have (129, 130 or 143 in the shell).
// A signal the program was started ignoring (SIGHUP under nohup) stays so.
void installMapSignalHandlers();

// The whole program; `terminal` tells whether the console is a terminal.
int mapMain(std::span<const std::string_view> args, std::ostream& out, std::ostream& console,
            bool terminal);

}  // namespace settle::map
