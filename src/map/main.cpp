// settlement-map: a plan view of the total settlement of a deck, as an SVG
// file, or as an HTML page with the depth profiles of the settlement points.
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "map/MapProgram.h"

int main(int argc, char** argv) {
    settle::map::installMapSignalHandlers();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return settle::map::mapMain(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
