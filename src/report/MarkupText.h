// The texts of numbers and of deck values in the drawings and pages (SVG and
// HTML): millimetres as SVG writes them, values as the report prints them,
// deck texts trimmed and escaped for XML.
#pragma once

#include <string>
#include <string_view>

namespace settle {

// A length on the sheet in millimetres, to a hundredth: "12.50".
std::string mm(double value);

// A value to nine significant digits, for the data a drawing carries.
std::string exact(double value);

// A value with a fixed number of decimals, never "-0": "12.50", "0.00".
std::string formatNumber(double value, int decimals);

// A value as a report field of the width and decimals (F10.2 and the like)
// prints it, without its blanks.
std::string field(double value, int width, int decimals);

// A settlement printed as Table 7 prints it (F8.3), without its blanks.
std::string tableSettlement(float total);

// Blanks trimmed from both ends of a deck text.
std::string trimmed(std::string_view text);

// Escapes a text for XML: well-formed UTF-8 characters are kept, other bytes
// above 0x9F are taken as Latin-1 characters (a deck written so), and control
// bytes (C0, DEL and C1) become '?', so that any deck title gives a
// well-formed UTF-8 file.
std::string xmlText(std::string_view text);

}  // namespace settle
