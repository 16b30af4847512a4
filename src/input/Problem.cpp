#include "input/Problem.h"

namespace settle {

UnitFactors unitFactors(std::int32_t unitSystem) {
    if (unitSystem == SIAbsolute) return {9.80665f, 1000.0f, 101.972f};
    return {1.0f, 12.0f, 1.0f};
}

UnitLabels unitLabels(std::int32_t unitSystem) {
    if (unitSystem == SIAbsolute)
        return {"KPA", "M ", "MASS", "DENSITY", " KG/M**3", "TOTAL(mm) ", "MILLIMETRES"};
    return {"KSF", "FT", "UNIT", "WEIGHT ", "LB/FT**3", "TOTAL(In.)", "INCHES     "};
}

}  // namespace settle
