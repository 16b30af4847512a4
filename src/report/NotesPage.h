// The report's closing page of notes: the spread areas as the deck gives them
// (Table 5 lists only the loaded areas with IDs) and every warning of the
// run, as the console writes them. Printed only when there is something to
// note, so that a report without notes ends at Table 7's final page start.
#pragma once

#include <span>
#include <string>

#include "model/Problem.h"
#include "record/RecordWriter.h"

namespace settle {

// A spread area's row: its position among the deck's spread areas, then X, Y,
// XLEN, YLEN, level, upper depth, lower depth and total load, each in the
// shortest text that reads back as the value (as the warnings write values),
// and its spread method. No value is ever cut and each keeps a blank before
// it: the longest text of a single-precision number has 15 characters
// (-1.00000075e-36), the longest integer 11 (-2147483648). The heads stand
// right-justified over the same widths.
inline constexpr const auto& kSpreadAreaRow = "6X, I4, 8A16, I12"_layout;
inline constexpr const auto& kSpreadAreaHead = "6X, A4, 8A16, A12"_layout;

// The page after the report's final page start, ending with a page start of
// its own: the page heading, "NOTES", the spread areas when there are any,
// then the warnings when there are any, each one line as on the console
// behind the page's margin, however long. Nothing at all without spread
// areas and warnings.
void printNotesPage(RecordWriter& report, const Problem& problem,
                    std::span<const std::string> warnings);

}  // namespace settle
