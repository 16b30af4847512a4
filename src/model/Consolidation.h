// Settlement with time as a consolidation file describes it: the times at
// which results are wanted, how each soil layer drains and how fast it
// consolidates, vertical drains, and when each load is applied and removed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Problem.h"

namespace settle {

inline constexpr int kMaxTimes = 100;
inline constexpr int kMaxDrainSets = 10;
inline constexpr double kDaysPerYear = 365.25;

enum class TimeUnit : std::int32_t { Days = 1, Years = 2 };
enum class DrainPattern : std::int32_t { Square = 1, Triangular = 2 };

// How one soil layer (in the deck's order) takes its load with time.
struct LayerDrainage {
    bool consolidates = false;     // false: drains freely (sand, gravel), settles at once
    double cv = 0.0;               // FT**2/DAY (U.S.) or M**2/YEAR (S.I.)
    double secondaryStrain = 0.0;  // C_alpha_eps, a fraction per log cycle of time; 0: none
    double secondaryStart = 0.0;  // in the file's time unit; 0: when the layer is 95 % consolidated
    std::int32_t fileLine = 0;    // for diagnostics; 0 when not read from a file
};

// Vertical drains installed from the top of the profile down to `depth`
// below every settlement point inside a plan rectangle (edges included).
struct DrainSet {
    double xMin = 0.0, yMin = 0.0, xMax = 0.0, yMax = 0.0;  // deck length unit
    double depth = 0.0;
    double spacing = 0.0;
    DrainPattern pattern = DrainPattern::Square;
    double drainDiameter = 0.0;      // equivalent diameter d_w
    double smearDiameter = 0.0;      // d_s >= d_w
    double permeabilityRatio = 1.0;  // k_h / k_s >= 1
    double ch = 0.0;                 // the unit of c_v
    // Well resistance: the drain's discharge capacity q_w (FT**3/DAY or
    // M**3/YEAR) and the clay's horizontal permeability k_h (FT/DAY or
    // M/YEAR); a capacity of 0 leaves well resistance out.
    double dischargeCapacity = 0.0;
    double horizontalPermeability = 0.0;
    std::int32_t fileLine = 0;
};

// When one loaded or spread area is applied: a linear ramp from `start` over
// `duration`, and for a surcharge its removal, a ramp down from
// `removalStart` over `removalDuration`. Times in the file's unit.
struct LoadStage {
    std::int32_t area = -1;  // 0-based position among the deck's loaded and spread areas
    double start = 0.0;
    double duration = 0.0;
    bool removed = false;
    double removalStart = 0.0;
    double removalDuration = 0.0;
    std::int32_t fileLine = 0;
};

struct ConsolidationData {
    std::int32_t unitSystem = 0;  // as the file states it: 1 U.S., 2 S.I.; the deck's
    TimeUnit timeUnit = TimeUnit::Days;
    std::array<double, kMaxTimes> times{};  // increasing, positive
    std::int32_t timeCount = 0;
    std::array<LayerDrainage, kMaxLayers> layers{};  // one per deck layer
    std::int32_t layerCount = 0;
    bool bottomDrains = false;  // the bottom of the last layer is a drainage face
    std::array<DrainSet, kMaxDrainSets> drains{};
    std::int32_t drainSetCount = 0;
    // At most one stage per area; an area without a stage is applied at time
    // 0 and stays.
    std::array<LoadStage, kMaxAreas> stages{};
    std::int32_t stageCount = 0;
};

// The part of an area's load that is on at time t (0 to 1): the rule of
// every stage, written once.
double loadFraction(const LoadStage& stage, double t);

// A coefficient of consolidation (or any rate given per the file's unit
// system's time, FT**2/DAY or M**2/YEAR) in length squared per the file's
// time unit.
double ratePerTimeUnit(double rate, std::int32_t unitSystem, TimeUnit timeUnit);

// C_alpha_eps as the problem holds it (a fraction per log cycle) from the
// percent a file or a user gives: the percent over 100, in double.
double secondaryStrainOfPercent(double percent);

// The words a consolidation file and the outputs use: "DAYS" / "YEARS",
// "SQUARE" / "TRIANGULAR".
std::string timeUnitName(TimeUnit unit);
std::string drainPatternName(DrainPattern pattern);

// The units of the file's rates by its unit system (1 U.S., 2 S.I.): a
// coefficient of consolidation (FT**2/DAY, M**2/YEAR), a drain's discharge
// capacity (FT**3/DAY, M**3/YEAR) and a permeability (FT/DAY, M/YEAR).
std::string_view consolidationRateUnit(std::int32_t unitSystem);
std::string_view dischargeCapacityUnit(std::int32_t unitSystem);
std::string_view permeabilityUnit(std::int32_t unitSystem);

// The diameter D_e of the cylinder of soil each drain of a set drains: 1.128
// times the spacing in a square pattern, 1.05 times in a triangular one.
double influenceDiameter(const DrainSet& drains);

// Whether a drain set's plan rectangle holds the point (x, y), edges
// included.
bool holdsPoint(const DrainSet& drains, double x, double y);

}  // namespace settle
