/*
 * One state holds the time, the step length and the landings still ahead; taking a step moves it
 * on, and a restart or damping between steps resets just the length and the count of half-steps.
 */
#include "consolidation/TimeSteps.h"

#include <cmath>
#include <utility>

namespace settle {

TimeSteps startTimeSteps(std::vector<double> landings, double firstStep, double growth) {
    TimeSteps steps;
    steps.landings = std::move(landings);
    steps.firstStep = firstStep;
    steps.growth = growth;
    restartTimeSteps(steps);
    return steps;
}

void restartTimeSteps(TimeSteps& steps) {
    // Never so short that the time could not tell the step's end from its start.
    steps.length = std::fmax(0.5 * steps.firstStep, 1e-12 * steps.time);
    steps.startingSteps = kStartingHalfSteps;
}

void dampTimeSteps(TimeSteps& steps) {
    if (steps.startingSteps > 0) return;  // half-steps already under way
    steps.length = std::fmax(0.5 * steps.firstStep, steps.length / 16.0);
    steps.startingSteps = kStartingHalfSteps;
}

Step nextStep(TimeSteps& steps) {
    Step step;
    step.start = steps.time;
    if (steps.startingSteps > 0) {
        --steps.startingSteps;
        step.theta = 1.0;
    } else {
        // Growth comes before use: with a first step of 1 and growth 1.2, four half-steps of 0.5
        // are followed by one of 0.6.
        steps.length *= steps.growth;
        step.theta = 0.5;
    }
    const double length = steps.length;
    // Passes landings at or before the current time, which would give a step of no length.
    while (steps.nextLanding < steps.landings.size() &&
           !(steps.landings[steps.nextLanding] > steps.time))
        ++steps.nextLanding;
    step.end = steps.time + length;
    if (steps.nextLanding < steps.landings.size()) {
        const double landing = steps.landings[steps.nextLanding];
        const double remaining = landing - steps.time;
        if (remaining <= length * (1.0 + 1e-9)) {
            step.end = landing;
            step.landed = true;
            ++steps.nextLanding;
        } else if (remaining < 2.0 * length) {
            step.end = steps.time + 0.5 * remaining;
        }
    }
    steps.time = step.end;
    return step;
}

}  // namespace settle
