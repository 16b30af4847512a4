#include "run/Run.h"

#include "input/DeckReader.h"
#include "model/DeckWarnings.h"
#include "model/Rules.h"
#include "report/AreaErrorListing.h"
#include "report/NotesPage.h"
#include "report/PageFrame.h"
#include "report/ProblemTables.h"
#include "report/ResultTables.h"
#include "report/ResultsFile.h"
#include "report/RunWarnings.h"
#include "settlement/LayerState.h"
#include "settlement/Settlement.h"
#include "stress/StressIncrease.h"

namespace settle {

bool readProblem(Run& run, RecordReader& deck, RecordWriter& echo) {
    Problem& problem = run.problem;
    readDeck(deck, echo, problem);
    return readRestOfDeck(deck, echo, problem);
}

void computeResults(Run& run, RecordWriter& log) {
    const Problem& problem = run.problem;
    computeInitialLayerState(problem, run.profile);
    // The span takes its length from sampleCount, so the layer state has to be computed before it
    // is formed.
    std::span<const float> samples(run.profile.sampleDepth.data(),
                                   static_cast<std::size_t>(run.profile.sampleCount));
    computeStressIncreases(problem, samples, run.stressIncrease, log);
    // The averages need the finished stress increases, and they go into the same settlement object
    // that computeSettlements receives next.
    computeAverageStressIncrease(problem, run.stressIncrease, run.settlement);
    computeSettlements(problem, run.profile, run.settlement);
}

void writeReport(const Run& run, RecordWriter& report, RecordWriter& results) {
    const Problem& problem = run.problem;
    printProblemControlTable(report, problem);
    printSoilLayerTable(report, problem, run.profile);
    printCompressibilityTable(report, problem);
    printSettlementPointTable(report, problem);
    printLoadedAreaTable(report, results, problem);
    printAverageStressTable(report, problem, run.profile, run.settlement);
    writePointCount(results, problem);
    printSettlementTable(report, results, problem, run.settlement);
    writeEndMarker(results);
    startPage(report);
    printNotesPage(report, problem, warningsOfRun(run));
}

void runProblem(Run& run, RunStreams& files) {
    RecordWriter console(files.console, kConsoleUnit, "console");
    RecordReader deck(files.deck, kDeckUnit, files.deckName);
    RecordWriter report(files.report, kReportUnit, files.reportName);
    RecordWriter results(files.results, kResultsUnit, files.resultsName);
    RecordWriter log(files.log, kLogUnit, files.logName);

    console.write(R"(10X, "EXECUTION IN PROGRESS", /)"_layout, {});
    if (!readProblem(run, deck, console)) {
        writeAreaErrorListing(report, run.problem);
        // The status stays 0, as the listing ends a run orderly; the console
        // says why nothing was computed.
        console.writeRecord(warningLine(failedAreaChecksText(run.problem) +
                                        ": nothing is computed, and the report lists these areas"));
        console.flush();
        return;
    }
    // The progress line and the echo are on the console before the
    // computation starts.
    console.flush();
    // Every value is computed before the first table is written, so that a
    // value that cannot be computed stops the run with no half-written table.
    computeResults(run, log);
    writeRunWarnings(console, run.problem, run.profile, run.settlement);
    writeReport(run, report, results);
    console.flush();
}

int runProblemReporting(Run& run, RunStreams& files) {
    try {
        runProblem(run, files);
        return 0;
    } catch (const Failure& failure) {
        // The writer made in runProblem is gone once the exception has left it, so the diagnostic
        // needs a new one on the same stream. If that write fails too, the Failure is dropped and
        // the status is still 1.
        RecordWriter console(files.console, kConsoleUnit, "console");
        try {
            console.writeRecord(failure.diagnostic());
        } catch (const Failure&) {
        }
        return 1;
    }
}

}  // namespace settle
