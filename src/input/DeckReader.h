// Reads the input deck into the problem, echoing its records on the console,
// and applies the loaded-area checks as the areas are read.
#pragma once

#include "input/Problem.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"

namespace settle {

// Reads the title, unit system, counts, layers, compressibilities, settlement
// points and loaded areas (with their shape and level checks). Stops with a
// Failure on a record that cannot be read or a value the problem cannot hold.
void readDeck(RecordReader& deck, RecordWriter& console, Problem& problem);

// Reads the spread-area count, the spread method and the spread areas; only
// for a deck whose loaded areas passed their checks.
void readSpreadAreas(RecordReader& deck, Problem& problem);

// Counts that are negative would reach the computation; a deck whose loaded
// areas passed their checks must have none.
void checkCountsForComputation(const RecordReader& deck, const Problem& problem);

}  // namespace settle
