// settlement-map: a plan view of the total settlement of a deck, as an SVG
// file, a PDF page or PNG image of the sheet, or as an HTML page with the
// depth profiles of the settlement points.
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "map/MapProgram.h"

// Built with AddressSanitizer: fontconfig's font cache, which the lettering
// of a PDF or PNG sheet (pango) keeps for the life of the process, is no leak
// of the map's.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
    settle::map::installMapSignalHandlers();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return settle::map::mapMain(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
