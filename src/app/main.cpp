// The foundation settlement program. It takes no arguments for a run: the
// files are named in names.dat in the working directory.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <string_view>

#include "app/RunDriver.h"
#include "app/VisibleName.h"
#include "settle/settle.h"

namespace {

constexpr int kUsageStatus = 2;

constexpr std::string_view kHelp =
    R"(usage: foundation-settlement            run the deck named in names.dat
       foundation-settlement --help     this text
       foundation-settlement --version  the program's version

Computes the consolidation settlement of foundations and fills on a layered
soil profile. The program reads names.dat in the working directory: four
lines naming

  1. the input deck (read; it must exist),
  2. the report file (Tables 1 to 7),
  3. the results data file (loaded areas and total settlements, for other
     programs),
  4. the computation log.

The three outputs are written from their start; none of them may be the
deck, names.dat or another output. Trailing blanks of a name are ignored;
a name may have up to 255 characters. The console (standard error) shows
the progress line, the echo of the deck, warnings and diagnostics.

Exit status: 0 after a normal run, and after a run whose loaded areas failed
their checks (listed in the report); 1 after a fatal diagnostic (every output
is then empty, or, when the run was refused before it started, every file is
as it was); 2 for a bad command line; 130, 143 or 129 after an interruption
by SIGINT, SIGTERM or SIGHUP (every output is then empty).

Documentation: README.md and docs/ in the program's source.
)";

bool isOption(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "--version";
}

// What is wrong with the command line, in a few words; empty when it asks for
// the help or the version alone.
std::string commandLineMistake(int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (isOption(arg)) continue;
        const bool option = arg.size() > 1 && arg[0] == '-';
        return std::string(option ? "unknown option '" : "unknown argument '") +
               settle::visibleName(arg) + "'";
    }
    if (argc > 2)
        return "'" + std::string(argv[1]) + "' takes no other argument, not '" + argv[2] + "'";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // A console that cannot be written (a closed pipe) is a failed write, not
    // the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1) {
        if (const std::string mistake = commandLineMistake(argc, argv); !mistake.empty()) {
            std::cerr << "foundation-settlement: " << mistake << "; try --help\n" << std::flush;
            return kUsageStatus;
        }
        if (std::string_view(argv[1]) == "--version") {
            std::cout << "foundation-settlement " << settle::version() << '\n' << std::flush;
            return std::cout ? 0 : 1;
        }
        std::cout << kHelp << std::flush;
        return std::cout ? 0 : 1;
    }
    // The console is written a block at a time, not a record at a time; the
    // run passes it on at the end of each step.
    static settle::ConsoleBuffer consoleBuffer(STDERR_FILENO);
    std::ostream console(&consoleBuffer);
    settle::installInterruptHandlers(&consoleBuffer);
    const int status = settle::runProgram(console);
    console.flush();
    return status;
}
