// The unit system of a problem and everything that follows from it: the
// factors the computation applies and the names the outputs give. A deck's
// unit system code 2 is S.I.; every other code computes in U.S. units.
#pragma once

#include <cstdint>
#include <string_view>

namespace settle {

enum class UnitSystem : std::int32_t { USGravitational = 1, SIAbsolute = 2 };

// The code a deck gives for a unit system.
constexpr std::int32_t codeOf(UnitSystem system) {
    return static_cast<std::int32_t>(system);
}

inline constexpr std::int32_t kUSCode = codeOf(UnitSystem::USGravitational);
inline constexpr std::int32_t kSICode = codeOf(UnitSystem::SIAbsolute);

// The unit system a deck's code selects.
constexpr UnitSystem unitSystemOf(std::int32_t code) {
    return code == kSICode ? UnitSystem::SIAbsolute : UnitSystem::USGravitational;
}

struct Units {
    UnitSystem system;
    // Stored in single precision, as the computation uses them.
    float gravityFactor;              // 1, or g for a mass density in KG/M**3
    float densityInputFactor;         // 1, or KG/M**3 per KN/M**3 of a unit weight
    float settlementPerLength;        // 12 in. per ft, 1000 mm per m
    double millimetresPerLength;      // 304.8 mm per ft, 1000 mm per m
    std::string_view length;          // FT / M
    std::string_view pressure;        // KSF / KPA
    std::string_view settlement;      // IN. / MM
    std::string_view settlementWord;  // INCHES / MILLIMETRES
    std::string_view unitWeight;      // LB/FT**3 / KN/M**3, as the deck gives it
};

Units unitsOf(UnitSystem system);
inline Units unitsOfCode(std::int32_t code) {
    return unitsOf(unitSystemOf(code));
}

}  // namespace settle
