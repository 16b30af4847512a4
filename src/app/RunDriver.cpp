#include "app/RunDriver.h"

#include <unistd.h>

#include <atomic>
#include <istream>
#include <memory>
#include <sstream>

#include "app/CommandLine.h"
#include "app/FileUnits.h"
#include "record/EndingSignals.h"
#include "record/Failure.h"
#include "record/VisibleName.h"
#include "run/Run.h"
#include "settle/settle.h"

namespace settle {

namespace {

// What a signal handler must reach: the descriptors of the outputs to empty
// and the console. The one piece of process-wide state of the program, as a
// handler can reach nothing else; it is set only while a run's outputs are
// open and incomplete.
struct InterruptTargets {
    std::atomic<int> outputs[kMaxOutputs] = {-1, -1, -1, -1, -1, -1};
    std::atomic<ConsoleBuffer*> console{nullptr};
};
InterruptTargets interruptTargets;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<ConsoleBuffer*>::is_always_lock_free);

extern "C" void onInterrupt(int signal) {
    if (ConsoleBuffer* console = interruptTargets.console.load()) console->writePendingNow();
    for (std::atomic<int>& output : interruptTargets.outputs) {
        const int fd = output.load();
        if (fd >= 0) (void)::ftruncate(fd, 0);
    }
    endBySignal(signal);
}

// From now on an interruption empties the regular-file outputs.
void armInterrupts(const RunFiles& files) {
    for (std::size_t k = 0; k < files.outputs.size(); ++k)
        interruptTargets.outputs[k].store(files.outputs[k].regular ? files.outputs[k].fd : -1);
}

void disarmInterrupts() {
    for (std::atomic<int>& output : interruptTargets.outputs) output.store(-1);
}

}  // namespace

ConsoleBuffer::ConsoleBuffer(int fd) : fd_(fd) {
    setp(block_, block_ + sizeof block_);
}

bool ConsoleBuffer::writePending() {
    const char* at = pbase();
    while (at < pptr()) {
        const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
    }
    setp(block_, block_ + sizeof block_);
    return true;
}

void ConsoleBuffer::writePendingNow() noexcept {
    const char* begin = pbase();
    const char* end = pptr();
    if (begin != nullptr && end > begin)
        (void)!::write(fd_, begin, static_cast<std::size_t>(end - begin));
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
    if (!writePending()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int ConsoleBuffer::sync() {
    return writePending() ? 0 : -1;
}

void installInterruptHandlers(ConsoleBuffer* console) {
    interruptTargets.console.store(console);
    installEndingSignalHandler(onInterrupt);
}

namespace {

// A run of the names given, or of those in names.dat when none are; the CSV
// tables of a names.dat run are named by csvPrefix, when it is not empty.
int runNamed(std::ostream& consoleStream, const FileNames* given, std::string_view csvPrefix,
             const RunHooks& hooks) {
    RecordWriter console(consoleStream, kConsoleUnit, "console");
    FileNames names;
    RunFiles files;
    // A name is shown with the characters no one can see as escapes,
    // whichever step of the run failed on its file.
    auto tell = [&](const Failure& failure) {
        try {
            console.writeRecord(failure.namingFileAs(visibleName(failure.fileName())).diagnostic());
            console.flush();
        } catch (const Failure&) {
        }
    };
    try {
        names = given != nullptr ? *given : readNames(files, console);
        if (given == nullptr && !csvPrefix.empty()) addCsvNames(names, csvPrefix);
        openRunFiles(names, files);
    } catch (const Failure& failure) {
        // Refused before the run started: nothing that was there is changed.
        tell(failure);
        releaseCreatedOutputs(files);
        return 1;
    }

    // The outputs are written from their start, and held empty until the run
    // has ended in order: a value that cannot be computed, a deck that cannot
    // be read, a console that cannot be written or an interruption leaves
    // every output empty.
    armInterrupts(files);
    emptyOutputs(files);
    std::ostringstream report, results, log, layersCsv, pointsCsv, areasCsv;
    auto run = std::make_unique<Run>();
    DescriptorReadBuffer deckBuffer(files.deck.fd);
    std::istream deck(&deckBuffer);
    RunStreams streams{deck,          names.deck, report,    names.report, results,
                       names.results, log,        names.log, consoleStream};
    const auto outputs = outputUnits(names);
    try {
        runProblem(*run, streams);
        if (names.csv) writeCsv(*run, layersCsv, pointsCsv, areasCsv);
        const std::string texts[] = {report.str(),    results.str(),   log.str(),
                                     layersCsv.str(), pointsCsv.str(), areasCsv.str()};
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            writeOutput(files.outputs[k], texts[k], outputs[k].unit, *outputs[k].name);
            // Complete: an interruption from here on empties nothing.
            if (k + 1 == outputs.size()) disarmInterrupts();
            if (hooks.afterOutputWritten != nullptr) hooks.afterOutputWritten(outputs[k].unit);
        }
        for (std::size_t k = 0; k < outputs.size(); ++k)
            closeOutput(files.outputs[k], outputs[k].unit, *outputs[k].name);
    } catch (const Failure& failure) {
        tell(failure);
        emptyOutputs(files);
        disarmInterrupts();
        return 1;
    }
    return 0;
}

}  // namespace

int runProgram(std::ostream& console, const RunHooks& hooks) {
    return runNamed(console, nullptr, {}, hooks);
}

int runProgram(std::ostream& console, std::string_view csvPrefix, const RunHooks& hooks) {
    return runNamed(console, nullptr, csvPrefix, hooks);
}

int runProgram(std::ostream& console, const FileNames& names, const RunHooks& hooks) {
    return runNamed(console, &names, {}, hooks);
}

}  // namespace settle
