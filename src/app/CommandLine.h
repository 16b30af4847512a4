// What the main program's command line asks for: a run of the files named in
// names.dat (no argument), a run of a deck named on it, whose outputs take
// their names from the deck or from -o PREFIX, either with the CSV tables of
// --csv PREFIX, the help or the version; or a mistake, told in one line.
#pragma once

#include <string>
#include <string_view>

#include "app/FileUnits.h"

namespace settle {

enum class Request { RunNamesFile, RunDeck, Help, Version, Mistake };

struct CommandLine {
    Request request = Request::RunNamesFile;
    FileNames names;        // of a RunDeck
    std::string csvPrefix;  // of a run: --csv PREFIX, empty without it
    std::string mistake;    // of a Mistake: what is wrong, in a few words
};

// Reads the arguments after the program's name: DECK [-o PREFIX] [--csv
// PREFIX] in any order, --csv PREFIX alone (the names.dat form), --help, -h
// or --version alone, or none. An argument starting with
// '-' is an option, never a deck.
CommandLine readCommandLine(int argc, const char* const* argv);

// The names of a run of the deck: PREFIX-report.txt, PREFIX-results.dat and
// PREFIX-log.txt. Without a prefix PREFIX is the deck's name without its folder
// and extension (site/tank.dat: tank), in the working directory; a prefix
// ending in '/' is a folder, and that name is put in it.
FileNames deckRunNames(std::string_view deck, std::string_view prefix);

// Adds the names of the CSV tables to a run's names: PREFIX-layers.csv,
// PREFIX-points.csv and PREFIX-areas.csv, a prefix ending in '/' a folder
// that takes the deck's name as -o does.
void addCsvNames(FileNames& names, std::string_view prefix);

}  // namespace settle
