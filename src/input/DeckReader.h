// Reads the input deck into the problem, echoing its records on the console,
// record by record under the rules of each (model/Rules.h).
#pragma once

#include "model/Problem.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"

namespace settle {

// Reads the title, unit system, counts, layers, compressibilities, settlement
// points and loaded areas (with their shape and level checks). Stops with a
// Failure on a record that cannot be read or a value the problem cannot hold.
void readDeck(RecordReader& deck, RecordWriter& console, Problem& problem);

// Reads the rest of the deck when the loaded areas passed their checks and
// returns true; returns false, reading nothing, when they failed them (the
// problem holds their lists). First applies the rules of the values read so
// far that wait for the area checks (the counts for the computation, the
// loaded areas' sizes), then reads the spread-area count, the spread method
// and the spread areas under their rules.
bool readRestOfDeck(RecordReader& deck, RecordWriter& console, Problem& problem);

}  // namespace settle
