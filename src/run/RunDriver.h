// One run from the open files to the end: reads the deck, checks the loaded
// areas, computes stresses and settlements, and writes the report, the
// results data file and the computation log.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "input/Problem.h"
#include "run/Failure.h"
#include "run/RecordReader.h"
#include "run/RecordWriter.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"
#include "stress/StressIncrease.h"

namespace settle {

// The files of a run, already open; names are for diagnostics.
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

// Everything one run owns: the problem and its derived arrays.
struct Run {
    Problem problem;
    LayerProfile profile;
    StressIncreases stressIncrease{};
    SettlementResults settlement;
};

// Reads the deck into the run's problem. Returns false when the loaded areas
// failed their checks: their listing is then written to the report and the
// run ends.
bool readProblem(Run& run, RecordReader& deck, RecordWriter& console, RecordWriter& report);

// Computes the layer state, the stress increases (writing the computation
// log), the average stress increases and the settlements of a read problem.
void computeResults(Run& run, RecordWriter& log);

// Writes Tables 1 to 7, the results data file and the final page start.
void writeReport(const Run& run, RecordWriter& report, RecordWriter& results);

// Runs the problem from "EXECUTION IN PROGRESS" to the final page start.
// Throws Failure on a fatal error; the caller writes its diagnostic.
void runProblem(Run& run, RunStreams& files);

// Runs the problem and maps the outcome to an exit status (0 for every
// orderly end, 1 after a fatal diagnostic, which goes to the console, and
// whose kind goes to failedKind when given).
int runProblemReporting(Run& run, RunStreams& files, FailureKind* failedKind = nullptr);

// The whole program: names.dat in the working directory, the four files,
// the run. Returns the exit status.
int runProgram(std::ostream& console);

}  // namespace settle
