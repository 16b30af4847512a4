// Numbers as the diagnostics and warnings write them.
#pragma once

#include <string>

namespace settle {

// A deck value in the shortest text that reads back as the same single-
// precision number: 0.1, 512340, 1e+38.
std::string deckValueText(float value);

// A computed value in six significant digits, as printf's %g writes it.
std::string diagnosticNumber(double value);

// A share as a percentage to one decimal: 0.0738 -> "7.4".
std::string percentText(double share);

}  // namespace settle
