#include "map/MapProgram.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>

#include "map/DiscardingStream.h"
#include "map/SettlementGrid.h"
#include "map/SvgMap.h"
#include "record/Failure.h"
#include "record/RecordWriter.h"
#include "report/AreaErrorListing.h"
#include "settle/settle.h"

namespace settle::map {

namespace {

template <typename T>
bool parseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

void openDeck(std::ifstream& in, const std::string& name) {
    errno = 0;
    in.open(name, std::ios::binary);
    if (!in.is_open()) throw Failure(openFailureKind(errno), kDeckUnit, name);
}

void writeMapFile(const std::string& name, const std::string& svg) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        throw Failure(FailureKind::Open,
                      std::string(standardMessage(FailureKind::Open)) + ", map file " + name);
    out << svg;
    out.flush();
    if (!out)
        throw Failure(FailureKind::Write,
                      std::string(standardMessage(FailureKind::Write)) + ", map file " + name);
}

class ProgressLine {
  public:
    explicit ProgressLine(std::ostream& console) : console_(console) {}
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    void operator()(int done, int total) {
        const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
        if (percent == last_) return;
        last_ = percent;
        console_ << "\rCOMPUTING SETTLEMENT MAP " << percent << "% (" << done << " of " << total
                 << " grid points)" << std::flush;
    }
    // Ends the progress line, also when a failure cuts the grid short, so
    // that a diagnostic starts on a line of its own.
    ~ProgressLine() { finish(); }
    void finish() {
        if (last_ >= 0) console_ << '\n' << std::flush;
        last_ = -1;
    }

  private:
    std::ostream& console_;
    int last_ = -1;
};

int computeAndWrite(const MapOptions& options, std::ostream& consoleStream, bool showProgress) {
    RecordWriter console(consoleStream, kConsoleUnit, "console");
    std::ifstream deckFile;
    openDeck(deckFile, options.deck);
    // The echo of the deck's records is the main program's; the map keeps
    // its console for diagnostics.
    DiscardingStream echoStream;
    const std::unique_ptr<Run> run = readDeck(deckFile, options.deck, echoStream);
    const Problem* problem = &run->problem;
    if (!passedAreaChecks(*run)) {
        writeAreaErrorListing(console, *problem);
        console.writeRecord("settlement-map: loaded areas failed their checks; no map written");
        return 0;
    }

    // The deck's own points first, exactly as the run computes them, so a
    // value that cannot be computed gives the main program's diagnostic.
    const SettlementResults deckResults = computeDeckSettlements(*problem);
    const PlanExtent loaded = planExtent(*problem);
    const double margin = options.margin ? *options.margin : defaultMargin(*problem, loaded);
    ProgressLine progress(consoleStream);
    ProgressReport report;
    if (showProgress) report = [&progress](int done, int total) { progress(done, total); };
    const SettlementGrid grid = computeSettlementGrid(*problem, withMargin(loaded, margin),
                                                      options.gridSize, options.threads, report);
    if (showProgress) progress.finish();
    writeMapFile(options.output, renderMapSvg(*problem, grid, deckResults));
    console.writeRecord("settlement-map: map written to " + options.output);
    return 0;
}

}  // namespace

std::string_view mapUsage() {
    return "usage: settlement-map DECK [-o MAP.svg] [--grid N] [--margin M] [--threads T]\n"
           "       settlement-map --help\n"
           "\n"
           "Reads the input deck DECK, computes the total settlement at the deck's\n"
           "settlement points and on an N x N grid of points (first layer 1) over the\n"
           "loaded areas and settlement points plus a margin, and writes a plan view\n"
           "with settlement contours as one self-contained SVG file.\n"
           "\n"
           "  -o MAP.svg     the map file to write (default map.svg)\n"
           "  --grid N       grid points along each side, 2 to 1001 (default 101)\n"
           "  --margin M     margin around the loaded areas, in the deck's length unit\n"
           "                 (default: a quarter of the larger side of the plan or half\n"
           "                 the depth of the soil profile, the larger)\n"
           "  --threads T    threads for the grid (default 0: all processor cores)\n"
           "  --help         this text\n"
           "\n"
           "Exit status: 0 map written, or loaded areas listed as failing their checks;\n"
           "1 fatal error in the deck or a file; 2 bad command line.\n";
}

ParsedArguments parseMapArguments(std::span<const std::string_view> args) {
    ParsedArguments parsed;
    MapOptions& o = parsed.options;
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    bool haveDeck = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return parsed;
        }
        const bool takesValue =
            arg == "-o" || arg == "--grid" || arg == "--margin" || arg == "--threads";
        if (takesValue) {
            if (k + 1 >= args.size()) return fail(std::string(arg) + " needs a value");
            const std::string_view value = args[++k];
            if (arg == "-o") {
                if (value.empty()) return fail("-o needs a file name");
                o.output = value;
            } else if (arg == "--grid") {
                if (!parseNumber(value, o.gridSize) || o.gridSize < kMinGridSize ||
                    o.gridSize > kMaxGridSize)
                    return fail("--grid needs a whole number from 2 to 1001, not '" +
                                std::string(value) + "'");
            } else if (arg == "--margin") {
                double m = 0.0;
                if (!parseNumber(value, m) || !std::isfinite(m) || m < 0.0)
                    return fail("--margin needs a length of 0 or more, not '" + std::string(value) +
                                "'");
                o.margin = m;
            } else {
                if (!parseNumber(value, o.threads) || o.threads < 0)
                    return fail("--threads needs a whole number of 0 or more, not '" +
                                std::string(value) + "'");
            }
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-')
            return fail("unknown option '" + std::string(arg) + "'");
        if (haveDeck) return fail("only one deck, please: '" + std::string(arg) + "'");
        o.deck = arg;
        haveDeck = true;
    }
    if (!haveDeck) return fail("no input deck given");
    return parsed;
}

int runMap(const MapOptions& options, std::ostream& console, bool showProgress) {
    try {
        return computeAndWrite(options, console, showProgress);
    } catch (const Failure& failure) {
        try {
            RecordWriter writer(console, kConsoleUnit, "console");
            writer.writeRecord(failure.diagnostic());
        } catch (const Failure&) {
        }
        return 1;
    }
}

int mapMain(std::span<const std::string_view> args, std::ostream& out, std::ostream& console,
            bool terminal) {
    const ParsedArguments parsed = parseMapArguments(args);
    if (!parsed.error.empty()) {
        console << "settlement-map: " << parsed.error << "\n\n" << mapUsage() << std::flush;
        return kUsageStatus;
    }
    if (parsed.options.help) {
        out << mapUsage() << std::flush;
        return 0;
    }
    return runMap(parsed.options, console, terminal);
}

}  // namespace settle::map
