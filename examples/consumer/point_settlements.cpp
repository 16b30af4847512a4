// Reads a deck and prints the total settlement of each of its points, through
// the settlement library alone: point-settlements DECK
#include <settle/settle.h>

#include <cstdio>
#include <iostream>
#include <sstream>

// Returns 0 once the settlements are printed, 1 when the deck fails its area checks or the library
// throws its Error, and 2 on a wrong argument count.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: point-settlements DECK\n";
        return 2;
    }
    try {
        // Both texts stay in memory and are dropped, which leaves standard output to the point
        // lines.
        std::ostringstream echo, log;
        auto run = settle::readDeck(std::filesystem::path(argv[1]), echo);
        // Stops before anything is computed; the listing goes to standard error.
        if (!settle::passedAreaChecks(*run)) {
            settle::writeAreaCheckListing(*run, std::cerr);
            return 1;
        }
        settle::compute(*run, log);
        const auto& problem = run->problem;
        const settle::Units units = settle::unitsOf(*run);
        for (int p = 0; p < problem.control.pointCount; ++p)
            std::printf("point %2d  %10.3f %s\n", problem.points[p].number,
                        static_cast<double>(run->settlement.totalSettlement[p]),
                        units.system == settle::UnitSystem::SIAbsolute ? "mm" : "in.");
    } catch (const settle::Error& e) {
        std::cerr << e.diagnostic() << '\n';
        return 1;
    }
    return 0;
}
