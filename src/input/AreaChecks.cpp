/*
 * Tests one loaded area at a time, collecting failures by 1-based position instead of stopping,
 * and tells whether any were collected.
 */
#include "input/AreaChecks.h"

namespace settle {

void checkLoadedArea(Problem& problem, int area) {
    const LoadedArea& a = problem.areas[area];
    const int position = area + 1;
    if (a.shape != Rectangle && a.shape != Circle) problem.shapeErrorAreas.append(position);

    // The level must equal a boundary depth exactly: no tolerance.
    bool atBoundary = false;
    // One more boundary than layers, hence <=; depths must already be filled in.
    for (int j = 0; j <= problem.control.layerCount && !atBoundary; ++j)
        atBoundary = a.elevation == problem.boundaryDepths[j];
    if (!atBoundary) problem.boundaryErrorAreas.append(position);
}

bool hasAreaErrors(const Problem& problem) {
    return !problem.shapeErrorAreas.empty() || !problem.boundaryErrorAreas.empty();
}

}  // namespace settle
