#include "app/RunDriver.h"

#include <memory>
#include <sstream>

#include "app/FileUnits.h"
#include "record/Failure.h"
#include "run/Run.h"

namespace settle {

namespace {

// Writes what a run produced to its open output; a failed write is fatal.
void writeOutput(std::ofstream& out, const std::string& text, int unit, const std::string& name) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    out.close();
    if (out.fail()) throw Failure(FailureKind::Write, unit, name);
}

}  // namespace

int runProgram(std::ostream& consoleStream) {
    RecordWriter console(consoleStream, kConsoleUnit, "console");
    FileNames names;
    std::array<bool, 3> emptiable{};
    RunFiles files;
    auto fail = [&](const Failure& failure) {
        try {
            console.writeRecord(failure.diagnostic());
        } catch (const Failure&) {
        }
        files.report.close();
        files.results.close();
        files.log.close();
        emptyOutputs(names, emptiable);
        return 1;
    };
    try {
        names = readNames(console);
        openRunFiles(names, files, emptiable);
    } catch (const Failure& failure) {
        return fail(failure);
    }

    // The outputs are held until the run has ended in order: a value that
    // cannot be computed, a deck that cannot be read or a console that cannot
    // be written leaves every output empty.
    std::ostringstream report, results, log;
    auto run = std::make_unique<Run>();
    RunStreams streams{files.deck,    names.deck, report,    names.report, results,
                       names.results, log,        names.log, consoleStream};
    try {
        runProblem(*run, streams);
        files.deck.close();
        writeOutput(files.report, report.str(), kReportUnit, names.report);
        writeOutput(files.results, results.str(), kResultsUnit, names.results);
        writeOutput(files.log, log.str(), kLogUnit, names.log);
    } catch (const Failure& failure) {
        return fail(failure);
    }
    return 0;
}

}  // namespace settle
