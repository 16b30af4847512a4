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

double secondaryStrainOfPercent(double percent) {
    return percent / 100.0;
}

double ratePerTimeUnit(double rate, std::int32_t unitSystem, TimeUnit timeUnit) {
    // U.S. rates are per day, S.I. rates per year.
    const bool perYear = unitSystemOf(unitSystem) == UnitSystem::SIAbsolute;
    if (perYear == (timeUnit == TimeUnit::Years)) return rate;
    return perYear ? rate / kDaysPerYear : rate * kDaysPerYear;
}

std::string timeUnitName(TimeUnit unit) {
    return unit == TimeUnit::Years ? "YEARS" : "DAYS";
}

std::string drainPatternName(DrainPattern pattern) {
    return pattern == DrainPattern::Triangular ? "TRIANGULAR" : "SQUARE";
}

namespace {

bool inSIUnits(std::int32_t unitSystem) {
    return unitSystemOf(unitSystem) == UnitSystem::SIAbsolute;
}

}  // namespace

std::string_view consolidationRateUnit(std::int32_t unitSystem) {
    return inSIUnits(unitSystem) ? "M**2/YEAR" : "FT**2/DAY";
}

std::string_view dischargeCapacityUnit(std::int32_t unitSystem) {
    return inSIUnits(unitSystem) ? "M**3/YEAR" : "FT**3/DAY";
}

std::string_view permeabilityUnit(std::int32_t unitSystem) {
    return inSIUnits(unitSystem) ? "M/YEAR" : "FT/DAY";
}

double influenceDiameter(const DrainSet& drains) {
    // The circle of the same area as the square or hexagonal cell of a drain.
    const double factor = drains.pattern == DrainPattern::Triangular ? 1.05 : 1.128;
    return factor * drains.spacing;
}

bool holdsPoint(const DrainSet& drains, double x, double y) {
    return x >= drains.xMin && x <= drains.xMax && y >= drains.yMin && y <= drains.yMax;
}

}  // namespace settle
