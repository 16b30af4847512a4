// One run of a problem, below the programs that drive it: the deck read into
// the problem, the layer state, stresses and settlements computed from it,
// and the report, the results data file and the computation log written.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "model/Problem.h"
#include "model/Results.h"
#include "record/Failure.h"
#include "record/RecordReader.h"
#include "record/RecordWriter.h"
#include "record/UnitNumbers.h"

namespace settle {

// The streams of a run, already open; names are for diagnostics.
struct RunStreams {
    std::istream& deck;
    std::string deckName;
    std::ostream& report;
    std::string reportName;
    std::ostream& results;
    std::string resultsName;
    std::ostream& log;
    std::string logName;
    std::ostream& console;
};

// Reads the deck into the run's problem, echoing its records. Returns false
// when loaded areas failed their checks (the problem then holds their lists
// and the spread areas are not read): nothing is to be computed.
bool readProblem(Run& run, RecordReader& deck, RecordWriter& echo);

// Computes the layer state, the stress increases (writing the computation
// log), the average stress increases and the settlements of a read problem.
void computeResults(Run& run, RecordWriter& log);

// Writes Tables 1 to 7, the results data file, the page start after Table 7
// and, when there are spread areas or warnings, the closing page of notes.
void writeReport(const Run& run, RecordWriter& report, RecordWriter& results);

// Runs the problem from "EXECUTION IN PROGRESS" to the end of the report, or
// to the listing of the loaded areas that failed their checks. Throws Failure
// on a fatal error; the caller writes its diagnostic.
void runProblem(Run& run, RunStreams& files);

// Runs the problem and maps the outcome to an exit status: 0 for every
// orderly end, 1 after a fatal diagnostic, which goes to the console.
int runProblemReporting(Run& run, RunStreams& files);

}  // namespace settle
