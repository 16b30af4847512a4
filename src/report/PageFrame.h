// The frame that every report page shares: the page start, the page mark
// record of the Table 5 and Table 6 pages, and the banner with the problem
// title.
#pragma once

#include <string_view>

#include "model/Problem.h"
#include "record/RecordWriter.h"

namespace settle {

// Marks in table titles: the first page of a table, and its later pages.
inline constexpr std::string_view kFirstPageMark = "      ";
inline constexpr std::string_view kContinuationMark = "(CONT)";

// One record holding only the form-feed character.
void startPage(RecordWriter& report);

// The record "1" that follows the page start on Table 5 and Table 6 pages.
void writePageMark(RecordWriter& report);

// The eleven heading records: the banner, two empty records, the two title
// lines, two empty records.
void printPageHeading(RecordWriter& report, const Problem& problem);

// The mark of a table's title: blanks on its first page, "(CONT)" after.
// Clears the table's first-page flag.
std::string_view takePageMark(bool& firstPage);

}  // namespace settle
