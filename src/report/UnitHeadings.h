// The unit names of the report's headings, at the widths the tables give
// them.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/Units.h"

namespace settle {

struct UnitHeadings {
    std::string_view pressureUnit;          // width 3
    std::string_view lengthUnit;            // width 2
    std::string_view weightHeadingTop;      // width 4
    std::string_view weightHeadingMiddle;   // width 7
    std::string_view weightUnit;            // width 8
    std::string_view settlementTotalLabel;  // width 10
    std::string_view settlementUnit;        // width 11
    std::string_view forceUnit;             // at most 4: a spread area's total load
};

UnitHeadings unitHeadings(UnitSystem system);
inline UnitHeadings unitHeadingsOfCode(std::int32_t code) {
    return unitHeadings(unitSystemOf(code));
}

}  // namespace settle
