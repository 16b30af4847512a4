// The texts of numbers and of deck values on the map's sheet and page: those
// every drawing shares (report/MarkupText.h), plan coordinates as the report
// prints them, and the page's CSV tables as data addresses.
#pragma once

#include <string>
#include <string_view>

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

// A text as a data: address of a CSV file, every byte but the unreserved
// ones (letters, digits, - . _ ~) percent-encoded, so that it stands in an
// attribute as it is.
std::string csvDataAddress(std::string_view text);

}  // namespace settle::map
