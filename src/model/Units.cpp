/*
 * Picks one of two fixed sets of factors and names; 101.972 is 1000 / 9.80665, rounded.
 */
#include "model/Units.h"

namespace settle {

Units unitsOf(UnitSystem system) {
    if (system == UnitSystem::SIAbsolute)
        return {system, 9.80665f, 101.972f, 1000.0f,       1000.0,
                "M",    "KPA",    "MM",     "MILLIMETRES", "KN/M**3"};
    return {system, 1.0f, 1.0f, 12.0f, 304.8, "FT", "KSF", "IN.", "INCHES", "LB/FT**3"};
}

}  // namespace settle
