// settlement-time: the settlement of a deck's points with time, from the
// deck and its consolidation file, as a CSV table, an SVG chart or an HTML
// page.
#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "record/WholeOutputFile.h"
#include "time/TimeProgram.h"

int main(int argc, char** argv) {
    // A console that cannot be written (a closed pipe) is a failed write, not
    // the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    settle::installOutputSignalHandlers();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return settle::timecourse::timeMain(args, std::cout, std::cerr);
}
