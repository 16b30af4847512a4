// Opening the names file and the four files it names, by unit.
#include <cerrno>
#include <fstream>
#include <memory>

#include "run/Failure.h"
#include "run/RecordReader.h"
#include "run/RecordWriter.h"
#include "run/RunDriver.h"

namespace settle {

namespace {

constexpr int kNameLength = 255;

[[noreturn]] void openFailed(int unit, const std::string& name) {
    throw Failure(errno == EACCES || errno == EPERM ? FailureKind::Permission : FailureKind::Open,
                  unit, name);
}

// An input file that does not exist is created empty, then read from its start.
void openInput(std::ifstream& in, int unit, const std::string& name) {
    if (name.empty()) throw Failure(FailureKind::Open, unit, name);
    errno = 0;
    {
        std::ofstream create(name, std::ios::binary | std::ios::app);
        if (!create.is_open()) openFailed(unit, name);
    }
    errno = 0;
    in.open(name, std::ios::binary);
    if (!in.is_open()) openFailed(unit, name);
}

// An output file is written from its start and holds only what this run writes.
void openOutput(std::ofstream& out, int unit, const std::string& name) {
    if (name.empty()) throw Failure(FailureKind::Open, unit, name);
    errno = 0;
    out.open(name, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) openFailed(unit, name);
}

std::string withoutTrailingBlanks(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

}  // namespace

int runProgram(std::ostream& consoleStream) {
    RecordWriter console(consoleStream, kConsoleUnit, "console");
    auto run = std::make_unique<Run>();
    std::ifstream deck;
    std::ofstream report;
    std::ofstream results;
    std::ofstream log;
    std::string names[4];
    try {
        {
            std::ifstream namesFile;
            openInput(namesFile, kNamesUnit, "names.dat");
            RecordReader reader(namesFile, kNamesUnit, "names.dat");
            try {
                for (std::string& name : names) {
                    std::string text(kNameLength, ' ');
                    TextTarget target{text.data(), kNameLength};
                    reader.readFormatted("A255", std::span<const TextTarget>(&target, 1), "");
                    name = withoutTrailingBlanks(text);
                }
            } catch (const Failure&) {
                console.writeRecord("DATA ERRORS");
            }
            openInput(deck, kDeckUnit, names[0]);
            openOutput(report, kReportUnit, names[1]);
            openOutput(results, kResultsUnit, names[2]);
            openOutput(log, kLogUnit, names[3]);
        }
    } catch (const Failure& failure) {
        console.writeRecord(failure.diagnostic());
        return 1;
    }
    RunStreams files{deck,     names[0], report,   names[1],     results,
                     names[2], log,      names[3], consoleStream};
    FailureKind failedKind = FailureKind::Read;
    int status = runProblemReporting(*run, files, &failedKind);
    // A value that cannot be computed stops the run before any table is
    // written; the computation log then keeps nothing of the stopped run either.
    if (status != 0 && failedKind == FailureKind::Computation) {
        log.close();
        log.open(names[3], std::ios::binary | std::ios::trunc);
    }
    // Closing flushes what is still buffered; a failure there is a failed write.
    deck.close();
    const std::pair<std::ofstream*, int> outputs[] = {
        {&report, kReportUnit}, {&results, kResultsUnit}, {&log, kLogUnit}};
    for (auto [stream, unit] : outputs) {
        stream->close();
        if (status == 0 && stream->fail()) {
            const std::string& name = unit == kReportUnit    ? names[1]
                                      : unit == kResultsUnit ? names[2]
                                                             : names[3];
            console.writeRecord(Failure(FailureKind::Write, unit, name).diagnostic());
            status = 1;
        }
    }
    return status;
}

}  // namespace settle
