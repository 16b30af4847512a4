// The library's public face: streams and paths in, plain values out.
#include "settle/settle.h"

#include <fstream>

#include "consolidation/Consolidation.h"
#include "input/ConsolidationReader.h"
#include "model/ConsolidationRules.h"
#include "model/DeckWarnings.h"
#include "model/Rules.h"
#include "record/InputFile.h"
#include "report/AreaErrorListing.h"
#include "report/CsvTables.h"
#include "report/RunWarnings.h"
#include "run/Run.h"

namespace settle {

std::string_view version() {
    return SETTLE_VERSION_STRING;
}

// The run is filled in place on the heap and handed to the caller, who owns it. Only reading
// happens here: checkProblem and compute are separate calls.
std::unique_ptr<Run> readDeck(std::istream& deck, const std::string& deckName, std::ostream& echo) {
    auto run = std::make_unique<Run>();
    RecordReader reader(deck, kDeckUnit, deckName);
    RecordWriter console(echo, kConsoleUnit, "console");
    readProblem(*run, reader, console);
    return run;
}

// Opens the file, then hands over to the stream overload, so a path and a stream are read alike.
std::unique_ptr<Run> readDeck(const std::filesystem::path& deck, std::ostream& echo) {
    std::ifstream in;
    openInputFile(in, kDeckUnit, deck.string());
    return readDeck(in, deck.string(), echo);
}

// Two outcomes to handle: broken rules go to refuseIfBroken under the deck's name, while area
// errors show only in the returned false, which the caller must test.
bool checkProblem(Run& run, const std::string& name) {
    refuseIfBroken(checkProblemRules(run.problem), kDeckUnit, name);
    return passedAreaChecks(run);
}

bool passedAreaChecks(const Run& run) {
    return !hasAreaErrors(run.problem);
}

void writeAreaCheckListing(const Run& run, std::ostream& report) {
    RecordWriter writer(report, kReportUnit, "report");
    writeAreaErrorListing(writer, run.problem);
}

// Results land in the run itself, hence the non-const reference; the writers below take the run as
// const.
void compute(Run& run, std::ostream& log) {
    RecordWriter writer(log, kLogUnit, "log");
    computeResults(run, writer);
}

void writeWarnings(const Run& run, std::ostream& console) {
    RecordWriter writer(console, kConsoleUnit, "console");
    for (const std::string& w : warningsOfRun(run)) writer.writeRecord(warningLine(w));
}

// Both streams have the same type, so swapping them compiles and sends the report to the results
// stream.
void writeOutputs(const Run& run, std::ostream& report, std::ostream& results) {
    RecordWriter reportWriter(report, kReportUnit, "report");
    RecordWriter resultsWriter(results, kResultsUnit, "results");
    writeReport(run, reportWriter, resultsWriter);
}

// The tables go out one after another, so an exception in one leaves the later streams without
// theirs. Keep the order layers, points, areas: the compiler cannot catch a swap.
void writeCsv(const Run& run, std::ostream& layers, std::ostream& points, std::ostream& areas) {
    writeLayerCsv(run, layers);
    writePointCsv(run, points);
    writeAreaCsv(run, areas);
}

ConsolidationData readConsolidationFile(std::istream& file, const std::string& fileName,
                                        const Run& run, std::vector<std::string>& warnings) {
    return readConsolidation(file, fileName, run.problem, warnings);
}

ConsolidationData readConsolidationFile(const std::filesystem::path& file, const Run& run,
                                        std::vector<std::string>& warnings) {
    std::ifstream in;
    openInputFile(in, kConsolidationUnit, file.string());
    return readConsolidationFile(in, file.string(), run, warnings);
}

// Neither readConsolidationFile nor consolidate calls this, so the caller makes the check between
// them.
void checkConsolidation(const Run& run, const ConsolidationData& data, const std::string& name) {
    refuseIfBroken(checkConsolidationRules(run.problem, data), kConsolidationUnit, name);
}

ConsolidationResults consolidate(const Run& run, const ConsolidationData& data) {
    return computeConsolidation(run, data);
}

}  // namespace settle
