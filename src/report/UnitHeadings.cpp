#include "report/UnitHeadings.h"

namespace settle {

UnitHeadings unitHeadings(UnitSystem system) {
    if (system == UnitSystem::SIAbsolute)
        return {"KPA", "M ", "MASS", "DENSITY", " KG/M**3", "TOTAL(mm) ", "MILLIMETRES", "KN"};
    return {"KSF", "FT", "UNIT", "WEIGHT ", "LB/FT**3", "TOTAL(In.)", "INCHES     ", "KIPS"};
}

}  // namespace settle
