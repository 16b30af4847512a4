// The time steps of a consolidation: lengths growing geometrically from a
// small first step, landing exactly on the times where a load starts or ends
// a ramp or a removal, and backward-Euler half-steps at time 0, after every
// sudden change of load and where a load's rate changes, where
// Crank-Nicolson alone would carry the change's ripples along undamped.
#pragma once

#include <cstddef>
#include <vector>

namespace settle {

// Two steps taken as two backward-Euler half-steps each.
inline constexpr int kStartingHalfSteps = 4;

struct TimeSteps {
    std::vector<double> landings;  // increasing; those not after `time` are passed
    double firstStep = 0.0;
    double growth = 1.0;  // ratio of successive steps, above 1

    // Progress.
    double time = 0.0;
    double length = 0.0;  // the length the last step had before any landing cut it
    std::size_t nextLanding = 0;
    int startingSteps = 0;  // backward-Euler half-steps still to take
};

struct Step {
    double start = 0.0;
    double end = 0.0;
    double theta = 0.5;   // 0.5 Crank-Nicolson, 1 backward Euler
    bool landed = false;  // `end` is one of the landings
};

// Steps from time 0, starting as after a sudden change.
TimeSteps startTimeSteps(std::vector<double> landings, double firstStep, double growth);

// Starts again from the first step at the current time, with backward-Euler
// half-steps: after a sudden change of load.
void restartTimeSteps(TimeSteps& steps);

// Takes the next two steps as two backward-Euler half-steps each, at the
// length reached: where a load starts or stops changing, so that the stiff
// ripples the change of rate sets off do not ride along with Crank-Nicolson's
// long steps.
void dampTimeSteps(TimeSteps& steps);

// The next step, and the time moved to its end. A step that would pass a
// landing ends on it; one that would leave less than a step before it is cut
// to half the remaining time, so that no sliver of a step is left.
Step nextStep(TimeSteps& steps);

}  // namespace settle
