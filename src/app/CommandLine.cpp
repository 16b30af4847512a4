#include "app/CommandLine.h"

#include <filesystem>
#include <utility>

#include "record/VisibleName.h"

namespace settle {

namespace {

bool isHelpOrVersion(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "--version";
}

std::string quoted(std::string_view arg) {
    return "'" + visibleName(arg) + "'";
}

CommandLine mistake(std::string text) {
    CommandLine commandLine;
    commandLine.request = Request::Mistake;
    commandLine.mistake = std::move(text);
    return commandLine;
}

// A '-' alone, or a word after a single '-', may have been meant as a deck.
std::string unknownOption(std::string_view arg) {
    std::string text = "unknown option " + quoted(arg);
    if (!arg.starts_with("--"))
        text += " (a deck whose name starts with '-' is written ./" + visibleName(arg) + ")";
    return text;
}

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv) {
    if (argc <= 1) return CommandLine{};
    // Positions in argv; 0 for none, as argv[0] is the program's name.
    int requestAt = 0;  // the first --help, -h or --version
    int otherAt = 0;    // the first argument besides it
    int deckAt = 0;
    int prefixAt = 0;
    int csvAt = 0;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (isHelpOrVersion(arg) && requestAt == 0) {
            requestAt = k;
            continue;
        }
        if (otherAt == 0) otherAt = k;
        if (arg == "-o" || arg == "--csv") {
            const bool csv = arg == "--csv";
            const std::string needs = quoted(arg) + " needs a prefix of the " +
                                      (csv ? "CSV files' names" : "outputs' names");
            if (k + 1 == argc) return mistake(needs);
            const std::string_view prefix = argv[++k];
            if (prefix.empty()) return mistake(needs + ", not an empty one");
            if (prefix.starts_with('-'))
                return mistake(needs + ", not the option " + quoted(prefix));
            int& at = csv ? csvAt : prefixAt;
            if (at != 0) return mistake(quoted(arg) + " given twice");
            at = k;
        } else if (isHelpOrVersion(arg)) {
            // A second request: told below as the other argument of the first.
        } else if (arg.starts_with('-')) {
            return mistake(unknownOption(arg));
        } else if (arg.empty()) {
            return mistake("unknown argument " + quoted(arg));
        } else if (deckAt != 0) {
            return mistake("two decks, " + quoted(argv[deckAt]) + " and " + quoted(arg) +
                           ": a run takes one");
        } else {
            deckAt = k;
        }
    }
    if (requestAt != 0) {
        if (otherAt != 0)
            return mistake(quoted(argv[requestAt]) + " takes no other argument, not " +
                           quoted(argv[otherAt]));
        CommandLine request;
        request.request =
            std::string_view(argv[requestAt]) == "--version" ? Request::Version : Request::Help;
        return request;
    }
    CommandLine run;
    if (csvAt != 0) run.csvPrefix = argv[csvAt];
    if (deckAt == 0) {
        if (prefixAt != 0) return mistake("'-o' without a deck: name the deck to run");
        return run;  // --csv alone: the run of names.dat
    }
    run.request = Request::RunDeck;
    run.names = deckRunNames(argv[deckAt], prefixAt != 0 ? argv[prefixAt] : "");
    if (csvAt != 0) addCsvNames(run.names, run.csvPrefix);
    return run;
}

namespace {

// The start of the outputs' names: the prefix, the deck's name in a prefix
// that is a folder, the deck's name without a prefix.
std::string outputBase(std::string_view deck, std::string_view prefix) {
    const std::string stem = std::filesystem::path(deck).stem().string();
    std::string base = prefix.empty() ? stem : std::string(prefix);
    if (base.ends_with('/')) base += stem;
    return base;
}

}  // namespace

FileNames deckRunNames(std::string_view deck, std::string_view prefix) {
    const std::string base = outputBase(deck, prefix);
    FileNames names;
    names.deck = deck;
    names.report = base + "-report.txt";
    names.results = base + "-results.dat";
    names.log = base + "-log.txt";
    names.given = 4;
    names.onCommandLine = true;
    return names;
}

void addCsvNames(FileNames& names, std::string_view prefix) {
    const std::string base = outputBase(names.deck, prefix);
    names.csv = true;
    names.layersCsv = base + "-layers.csv";
    names.pointsCsv = base + "-points.csv";
    names.areasCsv = base + "-areas.csv";
}

}  // namespace settle
