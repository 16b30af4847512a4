/*
 * Runs the settlement-time command from its arguments to its exit status. timeMain parses the
 * arguments and answers mistakes, help and version itself; otherwise runTime calls
 * computeAndWrite, which reads the deck, computes it, reads the consolidation file, computes the
 * course with time and writes one output. Failures travel as exceptions up to runTime, which
 * removes an earlier output and reports them. The kind of output is settled while parsing, from
 * the name's ending, so a name that cannot be used is refused before any file is opened.
 */
#include "time/TimeProgram.h"

#include <exception>
#include <fstream>
#include <memory>
#include <vector>

#include "model/Rules.h"
#include "record/DiscardingStream.h"
#include "record/Failure.h"
#include "record/FileIdentity.h"
#include "record/GuidePlace.h"
#include "record/InputFile.h"
#include "record/NameEnding.h"
#include "record/RecordWriter.h"
#include "record/UnitNumbers.h"
#include "record/VisibleName.h"
#include "record/WholeOutputFile.h"
#include "settle/settle.h"
#include "time/CourseCsv.h"
#include "time/CourseCurves.h"
#include "time/CoursePage.h"
#include "time/CourseText.h"
#include "time/CurveTimes.h"

namespace settle::timecourse {

namespace {

constexpr std::string_view kOutputKind = "output file";

std::string quoted(std::string_view name) {
    return "'" + visibleName(name) + "'";
}

// What an output name that chooses no kind is told: its ending, and the
// names that would do.
std::string unchosenKindMistake(std::string_view name) {
    // Only the last part of the path is searched, so the dot in "run.v2/table" is not taken for an
    // ending. A leading dot does not start an ending either: ".profile" is told it has none, while
    // "table.txt" is told ".txt".
    const std::size_t slash = name.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    const std::string ending = dot == std::string_view::npos || dot == 0
                                   ? std::string("a name without an ending")
                                   : visibleName(file.substr(dot));
    return "-o " + visibleName(name) +
           ": the ending of the output's name chooses what is written, .csv (a table), .svg "
           "(a chart) or .html (a page), not " +
           ending + "; name it FILE.csv, FILE.svg or FILE.html";
}

// Writes a failure's console line, its file's name shown with its invisible
// characters escaped; a console that cannot be written is passed over.
void tell(std::ostream& consoleStream, const Failure& failure) {
    // Only a failure tied to a unit has a file name to escape; the others are shown as they are. A
    // Failure thrown while writing the console is swallowed, since this is already the report of
    // an error and the exit status still tells of it.
    try {
        RecordWriter console(consoleStream, kConsoleUnit, "console");
        const Failure shown =
            failure.unit() >= 0 ? failure.namingFileAs(visibleName(failure.fileName())) : failure;
        console.writeRecord(shown.diagnostic());
    } catch (const Failure&) {
    }
}

std::string render(const TimeOptions& options, const Run& run, const ConsolidationData& data,
                   const ConsolidationResults& results) {
    // The table needs just the wanted times, so the second, longer computation is done for the
    // drawings alone.
    if (options.kind == OutputKind::Csv) return courseCsv(run, data, results);
    // The chart's curves follow the settlement between the wanted times.
    const ConsolidationResults curve = consolidate(run, curveData(data));
    // The curve has times of its own that the caller's check of results has not seen, so it needs
    // its own check before it is drawn.
    refuseNonFinite(run, curve);
    if (options.kind == OutputKind::Svg)
        return renderCourseSvg(run, data, results, version(), true, &curve);
    return renderCoursePage(run, data, results, version(), &curve);
}

int computeAndWrite(const TimeOptions& options, std::ostream& consoleStream) {
    RecordWriter console(consoleStream, kConsoleUnit, "console");
    const OutputLabel label{kOutputKind, visibleName(options.output)};
    // Compares the files and not just the names, before either input is opened. A clash is thrown
    // as a failure to open the output, and it must come before the removal and the writing below,
    // which would otherwise destroy the input.
    for (const auto& [input, unit] : {std::pair{&options.deck, kDeckUnit},
                                      std::pair{&options.consolidation, kConsolidationUnit}})
        if (sameFile(options.output, *input))
            throw outputFailure(FailureKind::Open, label, unitTitle(unit));

    std::ifstream deckFile;
    openInputFile(deckFile, kDeckUnit, options.deck);
    // The echo of the deck and the computation log are the main program's;
    // this program keeps its console for warnings and diagnostics.
    DiscardingStream discarded;
    const std::unique_ptr<Run> run = readDeck(deckFile, options.deck, discarded);
    // This path returns instead of throwing, so the handlers in runTime do not run and the earlier
    // output has to be removed here. The console line takes the place of a diagnostic.
    if (!passedAreaChecks(*run)) {
        removeStaleOutput(options.output);
        console.writeRecord("settlement-time: " + failedAreaChecksText(run->problem) +
                            "; nothing computed, no output written");
        return 1;
    }
    // Must come before the steps below, which take the computed run.
    compute(*run, discarded);
    writeWarnings(*run, consoleStream);
    std::vector<std::string> warnings;
    // Warnings are collected while the file is read and written afterwards; if the reading throws,
    // they are not shown and the failure alone is reported.
    const ConsolidationData data = readConsolidationFile(options.consolidation, *run, warnings);
    for (const std::string& warning : warnings) console.writeRecord(warning);
    const ConsolidationResults results = consolidate(*run, data);
    // Stops a NaN or an infinity before anything is rendered, with the point, layer and time named
    // where they apply.
    refuseNonFinite(*run, results);
    // The whole text is rendered before writeWholeOutput is entered, so a failure while rendering
    // happens before the writing starts. The success line follows only when the write has
    // returned.
    writeWholeOutput(options.output, label, render(options, *run, data, results));
    console.writeRecord("settlement-time: settlement with time written to " + label.shownName);
    return 0;
}

}  // namespace

// Case does not matter, so "CHART.SVG" is a chart. An ending such as ".htm" gives no value, which
// the parser turns into an error message.
std::optional<OutputKind> outputKindOf(std::string_view name) {
    if (endsWithInAnyCase(name, ".csv")) return OutputKind::Csv;
    if (endsWithInAnyCase(name, ".svg")) return OutputKind::Svg;
    if (endsWithInAnyCase(name, ".html")) return OutputKind::Page;
    return std::nullopt;
}

// This text repeats rules kept elsewhere: the endings of outputKindOf, the options of
// parseTimeArguments and the exit statuses of runTime and timeMain. A change to any of them needs
// one here too.
std::string_view timeUsage() {
    return "usage: settlement-time DECK CONSOLIDATION-FILE -o FILE.csv|FILE.svg|FILE.html\n"
           "       settlement-time --help | --version\n"
           "\n"
           "Reads the input deck DECK and computes it as foundation-settlement does, reads\n"
           "the consolidation file (the wanted times, how each soil layer drains and\n"
           "consolidates, vertical drains, when each load is applied and removed),\n"
           "computes the settlement of every settlement point with time, and writes it as\n"
           "the ending of the output's name chooses:\n"
           "\n"
           "  -o FILE.csv    one CSV table: a row per point, time and layer, and a row per\n"
           "                 point and time for the whole point (layer ALL) with its\n"
           "                 final primary settlement and the times to 50 % and 90 % of it\n"
           "  -o FILE.svg    the chart of every point's settlement against time, time on a\n"
           "                 logarithmic and on a linear scale\n"
           "  -o FILE.html   one page: the chart, and for every point a table of its\n"
           "                 settlements and its isochrones of excess pore pressure\n"
           "  -h, --help     this text\n"
           "  --version      the program's name and version\n"
           "\n"
           "The output is written to a temporary file beside it and renamed over it once\n"
           "complete; it may be neither the deck nor the consolidation file. Warnings and\n"
           "diagnostics go to the console (standard error).\n"
           "\n"
           "Exit status: 0 output written; 1 fatal error in the deck, the consolidation\n"
           "file or a file, or loaded areas that fail their checks (named in one line),\n"
           "with no output left at its name; 2 bad command line, with no file touched.\n";
}

std::string versionLine() {
    return "settlement-time " + std::string(version());
}

// Reads from left to right and stops at the first mistake, help or version. So "--help --bogus"
// shows the help, while "--bogus --help" is an error. An empty error means success; with help or
// version set, the file names may still be empty.
ParsedTimeArguments parseTimeArguments(std::span<const std::string_view> args) {
    ParsedTimeArguments parsed;
    TimeOptions& o = parsed.options;
    // Stores the message and returns a copy of the result, so a caller can report a mistake and
    // leave in one statement.
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    int operands = 0;
    bool haveOutput = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return parsed;
        }
        if (arg == "--version") {
            o.version = true;
            return parsed;
        }
        if (arg == "-o") {
            if (k + 1 >= args.size()) return fail("-o needs a file name");
            // Takes the next argument whatever it looks like, so "-o -x.csv" names a file
            // "-x.csv". If -o is given again, the last name and its kind hold.
            const std::string_view value = args[++k];
            if (value.empty()) return fail("-o needs a file name");
            const std::optional<OutputKind> kind = outputKindOf(value);
            if (!kind) return fail(unchosenKindMistake(value));
            o.output = value;
            o.kind = *kind;
            haveOutput = true;
            continue;
        }
        // A lone "-" is too short to be an option and counts as an operand.
        if (arg.size() > 1 && arg[0] == '-') return fail("unknown option " + quoted(arg));
        // Tested before the assignment below; a third operand would otherwise overwrite the
        // consolidation file's name.
        if (operands == 2)
            return fail("only one deck and one consolidation file, please: " + quoted(arg));
        (operands == 0 ? o.deck : o.consolidation) = arg;
        ++operands;
    }
    // Checked after the loop because -o may stand before, between or after the two operands.
    if (operands == 0) return fail("no input deck given");
    if (operands == 1) return fail("no consolidation file given");
    if (!haveOutput) return fail("no output given: -o FILE.csv, FILE.svg or FILE.html");
    return parsed;
}

// No output of an earlier run may stand as if it were this one's; an input
// is never the output (refused before anything is read), so it is kept.
void removeEarlierOutput(const TimeOptions& options) {
    for (const std::string* input : {&options.deck, &options.consolidation})
        if (sameFile(options.output, *input)) return;
    removeStaleOutput(options.output);
}

// Both handlers remove the earlier output before they report, and both give status 1. A Failure
// carries a unit and a diagnostic, so it goes through tell; other exceptions, such as running out
// of memory, have only their text.
int runTime(const TimeOptions& options, std::ostream& console) {
    try {
        return computeAndWrite(options, console);
    } catch (const Failure& failure) {
        removeEarlierOutput(options);
        tell(console, failure);
        return 1;
    } catch (const std::exception& e) {
        removeEarlierOutput(options);
        console << "settlement-time: " << e.what() << "; no output written\n" << std::flush;
        return 1;
    }
}

int timeMain(std::span<const std::string_view> args, std::ostream& out, std::ostream& console) {
    const ParsedTimeArguments parsed = parseTimeArguments(args);
    // The error comes first: after a mistake the options may be half filled and must not be acted
    // on. This return is reached before any file is touched.
    if (!parsed.error.empty()) {
        // One line that names the mistake; the usage is for --help.
        console << "settlement-time: " << parsed.error << "; try --help\n" << std::flush;
        return kUsageStatus;
    }
    if (parsed.options.help) {
        out << timeUsage() << "\nDocumentation: " << guidePlace() << '\n' << std::flush;
        // The flush comes before the test of the stream, so text that could not be delivered, for
        // instance to a full disk, gives status 1.
        return out ? 0 : 1;
    }
    if (parsed.options.version) {
        out << versionLine() << '\n' << std::flush;
        return out ? 0 : 1;
    }
    return runTime(parsed.options, console);
}

}  // namespace settle::timecourse
