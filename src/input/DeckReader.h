// Reads the input deck into the problem, echoing its records on the console,
// and applies the loaded-area checks as the areas are read.
#pragma once

#include "model/Problem.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"

namespace settle {

// Reads the title, unit system, counts, layers, compressibilities, settlement
// points and loaded areas (with their shape and level checks). Stops with a
// Failure on a record that cannot be read or a value the problem cannot hold.
void readDeck(RecordReader& deck, RecordWriter& console, Problem& problem);

// Reads the rest of a deck whose loaded areas passed their checks: first
// checks the values read so far (checkDeckValues), then reads the spread-area
// count, the spread method and the spread areas, refusing a spread method
// outside 1 to 3 when spread areas are given and a negative side of a spread
// area.
void readSpreadAreas(RecordReader& deck, Problem& problem);

// Stops with a Failure (a deck value out of range, located at the record's
// line) on a value that can only be a mistake: a layer bottom above its top,
// a negative unit weight or thickness factor, a curve pressure below the
// pressure of the point before it, a negative side or diameter of a loaded
// area. Made only once the loaded areas have passed their checks, so that a
// deck whose areas fail them still gets their listing.
void checkDeckValues(const RecordReader& deck, const Problem& problem);

// Counts that are negative would reach the computation; a deck whose loaded
// areas passed their checks must have none.
void checkCountsForComputation(const RecordReader& deck, const Problem& problem);

}  // namespace settle
