// The foundation settlement program. It runs the deck named on the command
// line, or, given no argument, the files named in names.dat in the working
// directory.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string_view>

#include "app/CommandLine.h"
#include "app/RunDriver.h"
#include "record/GuidePlace.h"
#include "settle/settle.h"

namespace {

constexpr int kUsageStatus = 2;

constexpr std::string_view kHelp =
    R"(usage: foundation-settlement DECK [-o PREFIX]  run DECK
       foundation-settlement                   run the deck named in names.dat
       foundation-settlement ... --csv PREFIX  either, writing the CSV tables too
       foundation-settlement --help            this text
       foundation-settlement --version         the program's version

Computes the consolidation settlement of foundations and fills on a layered
soil profile, writing three outputs: the report file (Tables 1 to 7), the
results data file (loaded areas and total settlements, for other programs)
and the computation log.

A run of DECK writes them to PREFIX-report.txt, PREFIX-results.dat and
PREFIX-log.txt. PREFIX is the deck's name without its folder and extension,
in the working directory (site/tank.dat: tank-report.txt ...); -o PREFIX
names it, and a PREFIX ending in / is a folder that takes the deck's name
(-o out/: out/tank-report.txt). A name starting with - is an option: write
./-deck.dat.

--csv PREFIX also writes the run's tables for a spreadsheet, in either form:
PREFIX-layers.csv (a row per point and layer: point, x, y, layer, top,
bottom, thickness, average stress increase, initial and final pressure,
initial and final strain in %, compression), PREFIX-points.csv (a row per
point: point, x, y, first layer, total settlement) and PREFIX-areas.csv (a row
per loaded or spread area, as Table 5 and the deck give it). CSV by RFC 4180:
commas, CR LF line ends, a header row naming each column with its unit
(top_ft, settlement_mm). A PREFIX ending in / is a folder that takes the
deck's name. The CSV files follow the rules of the other outputs; after a
run whose loaded areas failed their checks they hold their header rows
alone.

Without arguments the program reads names.dat in the working directory: four
lines naming

  1. the input deck (read; it must exist),
  2. the report file,
  3. the results data file,
  4. the computation log.

Trailing blanks of a name in names.dat are ignored. The three outputs are
written from their start; none of them may be the deck, names.dat or another
output. A name may have up to 255 characters. The console (standard error)
shows the progress line, the echo of the deck, warnings and diagnostics.

Exit status: 0 after a normal run, and after a run whose loaded areas failed
their checks (listed in the report); 1 after a fatal diagnostic (every output
is then empty, or, when the run was refused before it started, every file is
as it was); 2 for a bad command line; 130, 143 or 129 after an interruption
by SIGINT, SIGTERM or SIGHUP (every output is then empty).
)";

}  // namespace

int main(int argc, char** argv) {
    // A console that cannot be written (a closed pipe) is a failed write, not
    // the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    const settle::CommandLine commandLine = settle::readCommandLine(argc, argv);
    switch (commandLine.request) {
        case settle::Request::Mistake:
            std::cerr << "foundation-settlement: " << commandLine.mistake << "; try --help\n"
                      << std::flush;
            return kUsageStatus;
        case settle::Request::Version:
            std::cout << "foundation-settlement " << settle::version() << '\n' << std::flush;
            return std::cout ? 0 : 1;
        case settle::Request::Help:
            // The guide where it is installed beside the program, or in the
            // program's source.
            std::cout << kHelp << "\nDocumentation: " << settle::guidePlace() << ".\n"
                      << std::flush;
            return std::cout ? 0 : 1;
        case settle::Request::RunNamesFile:
        case settle::Request::RunDeck:
            break;
    }
    // The console is written a block at a time, not a record at a time; the
    // run passes it on at the end of each step.
    static settle::ConsoleBuffer consoleBuffer(STDERR_FILENO);
    std::ostream console(&consoleBuffer);
    settle::installInterruptHandlers(&consoleBuffer);
    const int status = commandLine.request == settle::Request::RunDeck
                           ? settle::runProgram(console, commandLine.names)
                           : settle::runProgram(console, commandLine.csvPrefix);
    console.flush();
    return status;
}
