#include "model/Consolidation.h"

#include "model/Units.h"

namespace settle {

namespace {

// The part of a ramp from `start` over `duration` reached at time t: nothing
// before it begins, all of it from its end on (at once when it takes no time).
double rampFraction(double start, double duration, double t) {
    if (t < start) return 0.0;
    if (t >= start + duration) return 1.0;
    return (t - start) / duration;
}

}  // namespace

double loadFraction(const LoadStage& stage, double t) {
    const double on = rampFraction(stage.start, stage.duration, t);
    if (!stage.removed) return on;
    return on - rampFraction(stage.removalStart, stage.removalDuration, t);
}

double ratePerTimeUnit(double rate, std::int32_t unitSystem, TimeUnit timeUnit) {
    // U.S. rates are per day, S.I. rates per year.
    const bool perYear = unitSystemOf(unitSystem) == UnitSystem::SIAbsolute;
    if (perYear == (timeUnit == TimeUnit::Years)) return rate;
    return perYear ? rate / kDaysPerYear : rate * kDaysPerYear;
}

}  // namespace settle
