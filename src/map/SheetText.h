// The texts of numbers and of deck values on the map's sheet and page: those
// every drawing shares (report/MarkupText.h), plan coordinates as the report
// prints them, and the page's CSV tables as data addresses.
#pragma once

#include <string>
#include <string_view>

#include "model/Units.h"
#include "report/MarkupText.h"

namespace settle::map {

using settle::exact;
using settle::field;
using settle::formatNumber;
using settle::mm;
using settle::tableSettlement;
using settle::trimmed;
using settle::xmlText;

// A deck's plan coordinate as the report prints it (F8.2), without its
// blanks.
std::string coordinate(float value);

// The last digit the plan prints of a settlement: 0.1 MM in S.I. units,
// 0.01 IN. in U.S. units, and the decimals that print it.
inline int planSettlementDecimals(const Units& u) {
    return u.system == UnitSystem::SIAbsolute ? 1 : 2;
}
inline double planSettlementStep(const Units& u) {
    return u.system == UnitSystem::SIAbsolute ? 0.1 : 0.01;
}

// A settlement as the plan's labels print it: the schedule's value (Table
// 7's, three decimals) rounded, halves away from zero, to 0.1 MM in S.I.
// units or 0.01 IN. in U.S. units; a value Table 7 cannot print stays as it
// prints.
std::string planSettlement(float total, const Units& u);

// A text as a data: address of a CSV file, every byte but the unreserved
// ones (letters, digits, - . _ ~) percent-encoded, so that it stands in an
// attribute as it is.
std::string csvDataAddress(std::string_view text);

}  // namespace settle::map
