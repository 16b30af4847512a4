/*
 * Runs the settlement-map program from its command line to its files. mapMain has the arguments
 * parsed into a MapOptions, settles the date and hands both to runMap, which turns the exceptions
 * of computeAndWrite into a console line and an exit status. computeAndWrite reads the deck,
 * computes the settlements at its points, on the grid and along the sections, and then writes the
 * kind of file the output's name asks for. Contour levels are refused before the first file is
 * written, so that such a refusal leaves earlier files alone, while a failure of the run removes
 * the output and the files named after it.
 */
#include "map/MapProgram.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "map/AdaptiveGrid.h"
#include "map/DistortionPlan.h"
#include "map/DxfExport.h"
#include "map/GridCsv.h"
#include "map/GridFindings.h"
#include "map/ProfilePage.h"
#include "map/SectionSheet.h"
#include "map/SettlementGrid.h"
#include "map/SheetInfo.h"
#include "map/SheetRendering.h"
#include "map/SheetText.h"
#include "map/SvgMap.h"
#include "model/Rules.h"
#include "model/Units.h"
#include "record/DiscardingStream.h"
#include "record/Failure.h"
#include "record/FileIdentity.h"
#include "record/GuidePlace.h"
#include "record/InputFile.h"
#include "record/NameEnding.h"
#include "record/RecordWriter.h"
#include "record/UnitNumbers.h"
#include "record/WholeOutputFile.h"
#include "settle/settle.h"

namespace settle::map {

namespace {

// True when the whole text is one number. from_chars skips no blanks and takes no leading plus
// sign, and the test of ptr against end refuses trailing characters. For "12x" the result is false
// although value already holds 12, so callers read into a local and copy it once the range is
// checked too.
template <typename T>
bool parseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// A bound of a range as --help states it: "0.01", "100000".
std::string boundText(double bound) {
    // %g keeps six significant digits and drops trailing zeros, so 100000 stays "100000" while
    // 1000000000 becomes "1e+09", the form the usage text has as well.
    char text[32];
    std::snprintf(text, sizeof text, "%g", bound);
    return text;
}

// The value of a whole-number option within its range; the mistake, or empty.
std::string takeWholeNumber(std::string_view option, std::string_view text, int least, int most,
                            int& value) {
    // The option's own variable is written after both tests pass, so a refused value leaves the
    // default or an earlier value in place.
    int number = 0;
    if (parseNumber(text, number) && number >= least && number <= most) {
        value = number;
        return {};
    }
    return std::string(option) + " needs a whole number from " + std::to_string(least) + " to " +
           std::to_string(most) + ", not '" + std::string(text) + "'";
}

// The value of a length option within its range (never one that is not
// finite); the mistake, or empty.
std::string takeLength(std::string_view option, std::string_view text, double least, double most,
                       std::optional<double>& value) {
    double length = 0.0;
    // from_chars reads "nan" and "inf" as numbers. The comparisons refuse them: nan fails both,
    // and inf lies above a finite `most`. Writing the test the other way round, as length < least
    // || length > most, would let nan through.
    if (parseNumber(text, length) && length >= least && length <= most) {
        value = length;
        return {};
    }
    return std::string(option) + " needs a length from " + boundText(least) + " to " +
           boundText(most) + ", not '" + std::string(text) + "'";
}

// The time of --time: more than 0 and at most kMaxMapTime (never one that is
// not finite); the mistake, or empty.
std::string takeTime(std::string_view text, std::optional<double>& value) {
    double time = 0.0;
    // The lower bound is strict, unlike the one in takeLength: a time of 0 is refused, where a
    // margin of 0 is accepted.
    if (parseNumber(text, time) && time > 0.0 && time <= kMaxMapTime) {
        value = time;
        return {};
    }
    return "--time needs a time over 0 and up to " + boundText(kMaxMapTime) +
           " in the consolidation file's time unit, not '" + std::string(text) + "'";
}

// One more --section: at most kMaxSections of them, named A, B, C ... in
// their order unless named, each name once; the mistake, or empty.
std::string takeSectionOption(std::string_view text, std::vector<SectionLine>& sections) {
    // The count is tested first, so one section too many is refused whatever its text holds.
    if (sections.size() >= static_cast<std::size_t>(kMaxSections))
        return "--section " + std::string(text) + ": at most " + std::to_string(kMaxSections) +
               " sections";
    SectionLine line;
    // The default letter counts all sections taken so far, named or not: after one section named
    // X, the next unnamed one is B. An unnamed section can therefore clash with a name given
    // earlier, such as B for the first of two, and is then refused by the loop below.
    std::string mistake = takeSection(text, std::string(1, char('A' + sections.size())), line);
    if (!mistake.empty()) return mistake;
    for (const SectionLine& other : sections)
        if (other.name == line.name)
            return "--section " + std::string(text) + ": another section is named " + line.name;
    // Names are unique from here on. The files of the sections are named by them, so two sections
    // with one name would write to the same table.
    sections.push_back(std::move(line));
    return {};
}

// Builds the failure for an output name that cannot be used and returns it, leaving the throw to
// the caller. The callers here give as the reason the title of the input the name collides with.
Failure mapFileFailure(FailureKind kind, const std::string& name, std::string_view reason = {}) {
    return outputFailure(kind, {"map file", name}, reason);
}

// The map is written whole or not at all (record/WholeOutputFile.h).
void writeMapFile(const std::string& name, const std::string& bytes,
                  const BeforeReplace& beforeReplace) {
    writeWholeOutput(name, {"map file", name}, bytes, beforeReplace);
}

void removeStaleMap(const std::string& name) {
    removeStaleOutput(name);
}

// Shows the grid's progress on one console line that rewrites itself with a carriage return. The
// line is open from the first report until finish() or the destructor ends it with a newline. The
// console must outlive the object, which keeps a reference to it.
class ProgressLine {
  public:
    explicit ProgressLine(std::ostream& console) : console_(console) {}
    // A copy would carry last_ along and end the same line a second time when destroyed.
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    void operator()(int done, int total) {
        // The product is formed in 64 bits, so it cannot overflow whatever the int counts are. The
        // division rounds down: 1 of 10201 points shows 0%, and 100% appears with the last point
        // alone. A total of 0 counts as done, which avoids dividing by it.
        const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
        // Reports within the same percent write nothing, so a grid of many thousand points gives
        // about a hundred updates instead of one for each report.
        if (percent == last_) return;
        last_ = percent;
        console_ << "\rCOMPUTING SETTLEMENT MAP " << percent << "% (" << done << " of " << total
                 << " grid points)" << std::flush;
    }
    // Ends the progress line, also when a failure cuts the grid short, so
    // that a diagnostic starts on a line of its own.
    ~ProgressLine() { finish(); }
    void finish() {
        // Resetting last_ makes a second call do nothing. computeAndWrite calls finish() itself
        // and the destructor calls it again, yet one newline is written, and none when no progress
        // was ever shown.
        if (last_ >= 0) console_ << '\n' << std::flush;
        last_ = -1;
    }

  private:
    std::ostream& console_;
    // The percent shown last, or -1 while no progress line is open. As -1 differs from every
    // percent, the first report is always shown, 0% included.
    int last_ = -1;
};

// Whether the output names one of the run's input files, which no failure
// may remove.
bool outputIsAnInput(const MapOptions& options) {
    return sameFile(options.output, options.deck) ||
           (!options.consolidation.empty() && sameFile(options.output, options.consolidation));
}

// The files a run writes beside its output, STEM being the output's name
// without its extension: each section's table STEM-section-NAME.csv, and
// for an SVG or PNG sheet each section's sheet STEM-section-NAME.svg (.png)
// and the plan of distortion STEM-distortion.svg (.png); a PDF holds those
// as pages, a page as blocks.
struct ExtraNames {
    // One table for each section, in the order of MapOptions::sections and whatever the kind of
    // output, so index k belongs to section k.
    std::vector<std::string> sectionTables;
    std::vector<std::string> sectionSheets;  // for an SVG or PNG sheet alone
    std::string distortionSheet;             // likewise, and with a limit

    // The order is part of the contract: tables, then section sheets, then the plan of distortion.
    // computeAndWrite finds the name of a further sheet by skipping as many names as there are
    // tables.
    std::vector<std::string> all() const {
        std::vector<std::string> names = sectionTables;
        names.insert(names.end(), sectionSheets.begin(), sectionSheets.end());
        if (!distortionSheet.empty()) names.push_back(distortionSheet);
        return names;
    }
};

// Works the names out from the options alone, so they are known before the deck is read and also
// after a failure that computed nothing. For the output out/map.png with a section A and a
// distortion limit they are out/map-section-A.csv, out/map-section-A.png and
// out/map-distortion.png. For out/map.pdf just the table remains, the sheets being pages of the
// PDF.
ExtraNames extraNames(const MapOptions& options) {
    const std::filesystem::path output(options.output);
    const std::string stem = (output.parent_path() / output.stem()).string();
    const bool sheets = !isPageName(options.output) && !isGridTableName(options.output) &&
                        !isDxfName(options.output) &&
                        sheetFormatOf(options.output) != SheetFormat::Pdf;
    // Just PNG needs telling apart here: where the extension is used, `sheets` has already ruled
    // out PDF, pages, tables and DXF drawings, and what is left is written as SVG.
    const std::string extension =
        sheetFormatOf(options.output) == SheetFormat::Png ? ".png" : ".svg";
    ExtraNames names;
    for (const SectionLine& line : options.sections) {
        names.sectionTables.push_back(stem + "-section-" + line.name + ".csv");
        if (sheets) names.sectionSheets.push_back(stem + "-section-" + line.name + extension);
    }
    if (sheets && options.distortionLimit) names.distortionSheet = stem + "-distortion" + extension;
    return names;
}

// Compares by sameFile, as the refusals in computeAndWrite do. An empty consolidation name means
// that no such file is in use and is left out of the comparison.
bool isAnInput(const MapOptions& options, const std::string& name) {
    return sameFile(name, options.deck) ||
           (!options.consolidation.empty() && sameFile(name, options.consolidation));
}

// After a failure: the output and the files beside it, none of them an
// input.
void removeStaleOutputs(const MapOptions& options) {
    if (!outputIsAnInput(options)) removeStaleMap(options.output);
    for (const std::string& name : extraNames(options).all())
        if (!isAnInput(options, name)) removeStaleOutput(name);
}

// Does the whole run and returns 0 when the files are written, or 1 when the loaded areas fail
// their checks; other failures leave by exception for runMap to report. The order matters: names
// are checked before the deck is opened, the levels' step before anything is computed, the levels
// over the grid's range before the first write. RefusedLevels has to be thrown ahead of each
// writeMapFile, since runMap then leaves earlier files standing.
int computeAndWrite(const MapOptions& options, std::ostream& consoleStream, bool showProgress,
                    const std::string& date, const BeforeReplace& beforeReplace) {
    RecordWriter console(consoleStream, kConsoleUnit, "console");
    // An output that is also an input is refused before the deck is opened, and so before anything
    // could replace it. runMap answers the failure with removeStaleOutputs, which makes the same
    // comparison and leaves the input alone.
    if (sameFile(options.output, options.deck))
        throw mapFileFailure(FailureKind::Open, options.output, unitTitle(kDeckUnit));
    if (!options.consolidation.empty() && sameFile(options.output, options.consolidation))
        throw mapFileFailure(FailureKind::Open, options.output, unitTitle(kConsolidationUnit));
    // The names made from the output's stem can collide with an input as well: with the output
    // map.svg and a section A, a deck called map-section-A.csv would be overwritten by the
    // section's table.
    for (const std::string& name : extraNames(options).all()) {
        if (sameFile(name, options.deck))
            throw mapFileFailure(FailureKind::Open, name, unitTitle(kDeckUnit));
        if (!options.consolidation.empty() && sameFile(name, options.consolidation))
            throw mapFileFailure(FailureKind::Open, name, unitTitle(kConsolidationUnit));
    }
    std::ifstream deckFile;
    openInputFile(deckFile, kDeckUnit, options.deck);
    // The echo of the deck's records is the main program's; the map keeps
    // its console for diagnostics.
    DiscardingStream echoStream;
    const std::unique_ptr<Run> run = readDeck(deckFile, options.deck, echoStream);
    // Points into *run, so run has to stay alive as long as the problem is used, which is to the
    // end of the function.
    const Problem* problem = &run->problem;
    // Contour levels the plan could not print are refused before anything
    // is computed; the round ones are multiples of its last digit.
    LevelChoice levels = options.levels;
    {
        const Units u = unitsOfCode(problem->control.unitSystem);
        // The step is stored in this local copy, which then goes to the adaptive grid, to
        // drawnLevels and into info, so the refinement, the refusal and the drawing work from the
        // same levels.
        levels.printedStep = planSettlementStep(u);
        // The text returned is the message of the refusal, empty when the chosen levels can be
        // printed.
        const std::string finer = levelsFinerThanPrinted(levels, levels.printedStep, u.settlement);
        if (!finer.empty()) throw RefusedLevels(finer);
    }
    // This path returns instead of throwing, so runMap's handlers do not run and the earlier files
    // have to be removed here.
    if (!passedAreaChecks(*run)) {
        // Nothing can be computed, so this run draws no map: a failure like
        // any other, which leaves no earlier map at the output either. The
        // areas are named as the main program names them.
        removeStaleOutputs(options);
        console.writeRecord("settlement-map: " + failedAreaChecksText(*problem) +
                            "; no map written");
        return 1;
    }

    // For a time, the consolidation file, read for the deck (which it must
    // fit), its warnings on the console as they are met.
    DrawingInfo info;
    // The sheet, and the title block's fields from the sheet file, checked
    // before the grid is computed.
    info.sheet = sheetSizeNamed(options.sheet).value_or(SheetSize::A3);
    // The drawing gets the file name without its directories: decks/site.dat is shown as site.dat,
    // so the same deck read from another directory is labelled alike.
    info.deckFile = std::filesystem::path(options.deck).filename().string();
    if (!options.sheetInfo.empty()) info.sheetInfo = readSheetInfo(options.sheetInfo);
    // Stays empty for a map of the final settlement. The parser has made sure that a time comes
    // with a consolidation file, so the block below relies on options.consolidation being there.
    std::optional<ConsolidationData> atTime;
    if (options.time) {
        std::vector<std::string> warnings;
        const ConsolidationData data =
            readConsolidationFile(std::filesystem::path(options.consolidation), *run, warnings);
        for (const std::string& warning : warnings) console.writeRecord(warning);
        // The data read from the file end with this block; what later steps need of them is this
        // reduction to the one time and the texts put into info.
        atTime = atSingleTime(data, *options.time);
        info.time = timeText(*options.time, data.timeUnit);
        info.consolidationFile = options.consolidation;
    }
    // Null for the final settlement. It points into atTime, which has to stay unchanged until the
    // last computation below. The margin, the grid, the sections and the span pair all get this
    // pointer, so that they show the same moment as the deck's points.
    const ConsolidationData* timeData = atTime ? &*atTime : nullptr;

    // The deck's own points first, exactly as the run computes them, so a
    // value that cannot be computed gives the main program's diagnostic.
    const std::unique_ptr<Run> deckRun = computeDeckRun(*problem);
    // With a time these are the values at that time, and the margin is then judged by them rather
    // than by the final settlements.
    const SettlementResults deckResults =
        atTime ? settlementsAtTime(*deckRun, *atTime) : deckRun->settlement;
    const PlanBox loaded = planExtent(*problem);
    // A margin given as 0 is kept as 0, since the optional tells it apart from no margin at all.
    // Without one, fadedMargin gets the settlements of the deck's own points, hence deckResults
    // has to be computed first. The span hands over the first pointCount values of totalSettlement
    // and nothing after them.
    const double margin =
        options.margin ? *options.margin
                       : fadedMargin(*problem, loaded,
                                     std::span<const float>(
                                         deckResults.totalSettlement.data(),
                                         static_cast<std::size_t>(problem->control.pointCount)),
                                     options.threads, timeData);
    // Declared outside the test of showProgress because the callback keeps a reference to it. If
    // the grid throws, unwinding destroys it before runMap's handler writes, which puts the
    // diagnostic on a fresh line. Without reports it writes nothing.
    ProgressLine progress(consoleStream);
    ProgressReport report;
    if (showProgress) report = [&progress](int done, int total) { progress(done, total); };
    info.version = SETTLE_VERSION;
    info.date = date;
    // The default comes from the loaded plan before the margin is added, so a wider margin does
    // not change the span. It is settled ahead of the grid because the adaptive grid takes it to
    // decide where to compute.
    info.span = options.span ? *options.span : defaultSpan(loaded);
    const PlanBox extent = withMargin(loaded, margin);
    // Both ways cover the same extent with the same grid size. The adaptive one also needs the
    // span and the levels, as the places it computes finely depend on them.
    const SettlementGrid grid =
        options.fullGrid
            ? computeSettlementGrid(*problem, extent, options.gridSize, options.threads, report,
                                    timeData)
            : computeAdaptiveSettlementGrid(*problem, extent, options.gridSize, info.span,
                                            options.threads, report, timeData, levels);
    // The records below go to the same stream as the progress line, so the line is ended now and
    // not left to the destructor, which would run after them.
    if (showProgress) progress.finish();
    // The levels over the whole grid, so that an interval too fine for them
    // is refused whatever the output.
    if (!grid.total.empty()) {
        // minmax_element over an empty range gives end iterators, which must not be read; hence
        // the test for empty above.
        const auto [lo, hi] = std::minmax_element(grid.total.begin(), grid.total.end());
        // Called for its refusal alone, the levels returned being dropped. It has to stay ahead of
        // the grid table's write below: that branch draws no contours and would otherwise accept
        // an interval that a drawing refuses.
        drawnLevels(levels, *lo, *hi);
    }
    // Each section's settlements, computed as the grid's points are.
    const ExtraNames extras = extraNames(options);
    // Filled in the order of options.sections, so that sections[k] goes with
    // extras.sectionTables[k] and, for an SVG or PNG sheet, with extras.sectionSheets[k].
    std::vector<SectionProfile> sections;
    for (const SectionLine& line : options.sections)
        sections.push_back(sectionProfile(*problem, deckResults, line,
                                          computeSettlementsAt(*problem, sectionPlaces(line),
                                                               options.threads, {}, {}, timeData)));
    // Kept as a lambda because two paths end with it: the grid table, which returns early, and the
    // drawings. In both the main output is written first.
    auto writeSectionTables = [&] {
        const Units u = unitsOfCode(problem->control.unitSystem);
        for (std::size_t k = 0; k < sections.size(); ++k) {
            writeMapFile(extras.sectionTables[k], sectionCsv(sections[k], u), beforeReplace);
            console.writeRecord("settlement-map: section " + sections[k].line.name +
                                " written to " + extras.sectionTables[k]);
        }
    };
    // The table needs neither the palette nor the pair one span apart, so this branch leaves
    // before those are worked out. A distortion limit has no effect here; mapMain has warned of
    // that.
    if (isGridTableName(options.output)) {
        writeWholeOutput(options.output, {"grid file", options.output},
                         gridCsv(grid, unitsOfCode(problem->control.unitSystem)), beforeReplace);
        console.writeRecord("settlement-map: grid written to " + options.output);
        writeSectionTables();
        return 0;
    }
    info.levels = levels;
    info.palette = options.palette;
    // The distortion over the span between places exactly one span apart,
    // off the grid about the grid's largest pair, computed as its points are.
    const double settlementFactor = unitsOfCode(problem->control.unitSystem).settlementPerLength;
    // Works in two steps: the largest pair found on the grid gives the neighbourhood, and the
    // places about it are then computed afresh. largestSpanPair takes the places and their
    // settlements as two lists, so both must come from the same spanPlaces.
    const std::vector<PlanPosition> spanPlaces = spanPairPlaces(
        grid, largestDistortionOverSpan(grid, info.span, settlementFactor), info.span);
    const SpanPair spanPair = largestSpanPair(
        spanPlaces, computeSettlementsAt(*problem, spanPlaces, options.threads, {}, {}, timeData),
        settlementFactor);
    // The further sheets, after the map: each section's, then the plan of
    // distortion.
    auto furtherSheets = [&](bool standalone) {
        // The order, sections before the plan of distortion, has to match ExtraNames::all(),
        // because the sheets are paired with their names by position. `standalone` is true for
        // sheets that become files or PDF pages and false for those set into an HTML page.
        std::vector<std::string> svgs;
        for (const SectionProfile& section : sections)
            svgs.push_back(renderSectionSvg(*problem, section, info, standalone));
        if (options.distortionLimit)
            svgs.push_back(renderDistortionSvg(*problem, grid, deckResults, info, spanPair,
                                               *options.distortionLimit, standalone));
        return svgs;
    };
    if (isDxfName(options.output)) {
        writeMapFile(options.output,
                     renderMapDxf(*problem, grid, deckResults, info, spanPair, options.sections),
                     beforeReplace);
        console.writeRecord("settlement-map: map written to " + options.output);
    } else if (isPageName(options.output)) {
        // Rendered with standalone false, since the map is set into the page and is not a file of
        // its own.
        const std::string map =
            renderMapSvg(*problem, grid, deckResults, info, spanPair, false, options.sections);
        // The main program's tables are written to memory and carried inside the page, under the
        // deck's name without directory or extension.
        std::ostringstream layers, points, areas;
        writeCsv(*deckRun, layers, points, areas);
        const PageTables tables{std::filesystem::path(options.deck).stem().string(), layers.str(),
                                points.str(), areas.str()};
        writeMapFile(options.output,
                     renderProfilePage(*problem, deckRun->profile, deckResults, map, info, tables,
                                       furtherSheets(false)),
                     beforeReplace);
        console.writeRecord("settlement-map: map and profiles written to " + options.output);
    } else {
        const SheetSettings sheet{date, options.dpi.value_or(kDefaultDpi), info.sheet};
        const SheetFormat format = sheetFormatOf(options.output);
        // The map is the first page for each format; SVG and PNG keep it as the only one.
        std::vector<std::string> pages = {
            renderMapSvg(*problem, grid, deckResults, info, spanPair, true, options.sections)};
        std::vector<std::string> further = furtherSheets(true);
        // A PDF holds the further sheets as its pages; an SVG or PNG sheet
        // has them beside it.
        if (format == SheetFormat::Pdf) {
            // With two sections and a distortion limit a PDF gets four pages: the map, two
            // sections and the plan of distortion. Clearing `further` keeps the loop below from
            // writing them again as files.
            pages.insert(pages.end(), further.begin(), further.end());
            further.clear();
        }
        writeMapFile(options.output, renderSheet(pages, format, sheet, options.output),
                     beforeReplace);
        console.writeRecord("settlement-map: map written to " + options.output);
        const std::vector<std::string> names = extras.all();
        // Names before this index are tables. With two sections and a limit, names holds two
        // tables, two sheets and the plan, so first is 2: sheet 0 takes names[2], sheet 1 names[3]
        // and the plan, sheet 2, names[4].
        const std::size_t first = extras.sectionTables.size();
        for (std::size_t k = 0; k < further.size() && first + k < names.size(); ++k) {
            const std::string& name = names[first + k];
            // Each further sheet is rendered and written by itself in the map's format, resolution
            // and size. A failure here leaves by exception, and the sheets already written are
            // then removed along with the map.
            writeMapFile(name, renderSheet(further[k], format, sheet, name), beforeReplace);
            console.writeRecord("settlement-map: " +
                                (k < sections.size() ? "section " + sections[k].line.name
                                                     : std::string("plan of distortion")) +
                                " written to " + name);
        }
    }
    // Reached by the DXF drawing, the page and the sheets alike: a section's table is written even
    // where the section has no sheet of its own.
    writeSectionTables();
    return 0;
}

}  // namespace

// The text is a literal, so the view stays valid for the whole program. Its ranges and defaults
// are typed out and not taken from the constants that parseMapArguments checks against; a change
// to kMaxGridSize or kMaxMargin, say, needs the matching change here. The pixel size follows from
// the paper: 420 mm / 25.4 x 150 is 2480, and 297 mm / 25.4 x 150 is 1754.
std::string_view mapUsage() {
    return "usage: settlement-map DECK [-o MAP.svg | -o MAP.pdf | -o MAP.png [--dpi N] |\n"
           "                      -o MAP.dxf | -o PAGE.html | -o GRID.csv] [--grid N]\n"
           "                      [--margin M] [--span L] [--threads T] [--full-grid]\n"
           "                      [--consolidation FILE --time T]\n"
           "                      [--interval STEP | --levels A,B,...]\n"
           "                      [--colours default|safe|grey]\n"
           "                      [--sheet A4|A3|A1] [--sheet-info FILE]\n"
           "                      [--section X1,Y1,X2,Y2[,NAME]]... [--distortion-limit 1/N]\n"
           "       settlement-map --help | --version\n"
           "\n"
           "Reads the input deck DECK, computes the total settlement at the deck's\n"
           "settlement points and on an N x N grid of points (first layer 1) over the\n"
           "loaded areas and settlement points plus a margin, and draws the plan with\n"
           "settlement contours on a landscape sheet (A3 unless --sheet) as one\n"
           "self-contained SVG file;\n"
           "an output named .html also holds the depth profile of every settlement point;\n"
           "one named .pdf is the sheet as a page of its size at its stated scale, one\n"
           "named .png the sheet as an image (when the program is built with librsvg\n"
           "and cairo);\n"
           "one named .dxf the plan as a DXF drawing for CAD (AutoCAD Release 12).\n"
           "The date of the run on the drawing is SOURCE_DATE_EPOCH when that is set.\n"
           "\n"
           "  -o FILE        the file to write (default map.svg); FILE.html or FILE.htm:\n"
           "                 the map and the profiles of the settlement points as one page;\n"
           "                 FILE.pdf or FILE.png: the sheet as a PDF page or a PNG image;\n"
           "                 FILE.dxf: the contour lines, areas, points, the distortion\n"
           "                 over the span and the sections on layers of their own, X and\n"
           "                 Y in the deck's length unit (ft or m), the elevation of a\n"
           "                 contour or point its settlement (in. or mm);\n"
           "                 FILE.csv: the grid's points, one a row (x, y, settlement,\n"
           "                 computed or blended), no drawing\n"
           "  --dpi N        the resolution of a PNG sheet, from 50 to 1200 dots per inch\n"
           "                 (default 150: 2480 x 1754 pixels on A3)\n"
           "  --grid N       grid points along each side, from 2 to 1001 (default 101)\n"
           "  --margin M     margin around the loaded areas, from 0 to 100000 in the deck's\n"
           "                 length unit (default: the least of the margins from a quarter\n"
           "                 of the larger side of the plan up by a factor of 1.25 at which\n"
           "                 the settlement at 32 places along each side of the border is\n"
           "                 at most a twentieth of the largest at the deck's points and the\n"
           "                 loaded areas' centres; at most a quarter of the larger side or\n"
           "                 half the depth of the soil profile, the larger; with nothing\n"
           "                 settling, a quarter of the larger side)\n"
           "  --span L       span of the grid's angular distortion, from 0.01 to 100000 in\n"
           "                 the deck's length unit (default: a tenth of the larger side of\n"
           "                 the plan of the loaded areas and points, rounded down to a\n"
           "                 round length)\n"
           "  --threads T    threads for the grid, from 0 to 1002001 (default 0: all\n"
           "                 processor cores; at most 1024 are started)\n"
           "  --full-grid    compute every grid point; by default the grid is computed\n"
           "                 finely only where contours, the largest settlement and the\n"
           "                 distortion need it, drawing what the full grid draws as\n"
           "                 far as its estimates hold\n"
           "  --consolidation FILE\n"
           "                 the consolidation file of the deck (its drainage, rates and\n"
           "                 loading stages), for the settlement at a time; with --time\n"
           "  --time T       map the settlement at time T instead of the final settlement,\n"
           "                 over 0 and up to 1e+09 in the consolidation file's time unit\n"
           "                 (days or years); with --consolidation\n"
           "  --interval STEP\n"
           "                 contour levels STEP apart (its multiples) instead of the\n"
           "                 round levels, from 0.01 to 1e+06 in the settlement unit\n"
           "                 (in. or mm); refused (status 2) if it is no multiple of the\n"
           "                 plan's last digit (0.01 in., 0.1 mm) or gives more than 40\n"
           "                 levels over the map's settlements\n"
           "  --levels A,B,...\n"
           "                 the contour levels themselves, 1 to 40 increasing values from\n"
           "                 -1e+06 to 1e+06 in the settlement unit, each a multiple of the\n"
           "                 plan's last digit; bands beyond them reach to the lowest and\n"
           "                 highest settlement\n"
           "  --colours NAME the colours of the bands: default (yellow to red), safe\n"
           "                 (yellow, green and blue, for colour-blind readers) or grey\n"
           "                 (light to mid grey, for black-and-white printing)\n"
           "  --sheet SIZE   the map's sheet, landscape: A4 (297 x 210 mm), A3 (420 x 297,\n"
           "                 the default) or A1 (841 x 594), each laid out for its size,\n"
           "                 its lettering at least 2.5 mm high in capitals (3.5 mm on A1)\n"
           "  --sheet-info FILE\n"
           "                 the title block's fields, one a line as 'key: value': project,\n"
           "                 client, job, drawing, revision (one line each, 'revision: B\n"
           "                 2027-01-02 issued for checking'), drawn, checked, approved,\n"
           "                 sheet; without it the fields are empty\n"
           "  --section X1,Y1,X2,Y2[,NAME]\n"
           "                 a section from (X1, Y1) to (X2, Y2) in the deck's length unit,\n"
           "                 named NAME (1 to 8 letters, digits, - or _; default A, B, C...),\n"
           "                 up to 8 of them: drawn on the plan, the settlement along it at\n"
           "                 201 places written to STEM-section-NAME.csv beside the output\n"
           "                 and drawn on a sheet of its own: STEM-section-NAME.svg (.png),\n"
           "                 a further page of a PDF, or a further sheet on a page\n"
           "  --distortion-limit 1/N\n"
           "                 a plan of the angular distortion over the span at each grid\n"
           "                 point, shaded against the limit 1/N (or a decimal: 0.002):\n"
           "                 STEM-distortion.svg (.png), a further page of a PDF, or a\n"
           "                 further sheet on a page\n"
           "  --help         this text\n"
           "  --version      the program's name and version\n"
           "\n"
           "A value outside its range is a bad command line, refused before the deck is\n"
           "read; each mistake is told in one line.\n"
           "\n"
           "Exit status: 0 map written; 1 fatal error in the deck or a file, or loaded\n"
           "areas that fail their checks (named in one line), with no map left at the\n"
           "output; 2 bad command line or SOURCE_DATE_EPOCH, or contour levels finer\n"
           "than the plan prints or too many for the map's settlements, with no file\n"
           "touched.\n";
}

// Reads the arguments from left to right and stops at the first mistake, so one message at most
// comes back. --help and --version return at once: a mistake before them is still reported, one
// after them is never seen. A repeated -o, --grid or --sheet replaces the earlier value, while
// each --section adds one. Callers must look at `error` first, since the options may be half
// filled when it is set.
ParsedArguments parseMapArguments(std::span<const std::string_view> args) {
    ParsedArguments parsed;
    MapOptions& o = parsed.options;
    // Puts the message into `parsed` and returns a copy of it, so a mistake can be reported with a
    // single return statement.
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    bool haveDeck = false;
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
        if (arg == "--full-grid") {
            o.fullGrid = true;
            continue;
        }
        if (arg == "--section" || arg == "--distortion-limit") {
            if (k + 1 >= args.size()) return fail(std::string(arg) + " needs a value");
            // Moving k on takes the value out of the loop's sight. It is not tested for a leading
            // dash, which lets coordinates such as -10,0,50,0 through, but also means that a
            // forgotten value swallows the option after it.
            const std::string_view value = args[++k];
            std::string mistake = arg == "--section"
                                      ? takeSectionOption(value, o.sections)
                                      : takeDistortionLimit(value, o.distortionLimit);
            if (!mistake.empty()) return fail(std::move(mistake));
            continue;
        }
        // This list and the branches below belong together. The chain of number options ends in an
        // else that stands for --span, so an option added here without a branch of its own would
        // be read as a span.
        const bool takesValue = arg == "-o" || arg == "--grid" || arg == "--margin" ||
                                arg == "--span" || arg == "--threads" || arg == "--consolidation" ||
                                arg == "--time" || arg == "--dpi" || arg == "--interval" ||
                                arg == "--levels" || arg == "--colours" || arg == "--sheet" ||
                                arg == "--sheet-info";
        if (takesValue) {
            if (k + 1 >= args.size()) return fail(std::string(arg) + " needs a value");
            const std::string_view value = args[++k];
            if (arg == "-o") {
                if (value.empty()) return fail("-o needs a file name");
                // PDF and PNG names have to be settled before otherDrawingKind is asked, because
                // its list holds both endings and would refuse them even where the renderer is
                // built in. Testing for the renderer now refuses the name before the deck is read,
                // and not after a long computation.
                if (sheetFormatOf(value) != SheetFormat::Drawing) {
                    if (!canRenderSheets())
                        return fail("-o " + std::string(value) +
                                    ": this settlement-map was built without the renderer of "
                                    "PDF and PNG sheets (librsvg and cairo); name it .svg");
                    o.output = value;
                    continue;
                }
                // A name that asks for another kind of drawing would get an
                // SVG file under it.
                if (const std::string_view kind = otherDrawingKind(value); !kind.empty())
                    return fail("-o " + std::string(value) + ": the map is written as " +
                                (canRenderSheets() ? "SVG, PDF, PNG, DXF" : "SVG, DXF") +
                                " or as an HTML page (a name ending .html), not as " +
                                std::string(value.substr(value.size() - kind.size())) +
                                "; name it .svg and convert it");
                // Every other name is accepted, also one without an ending. Unless it names a
                // page, a grid table or a DXF drawing, the file is written as SVG.
                o.output = value;
                continue;
            }
            if (arg == "--consolidation") {
                if (value.empty()) return fail("--consolidation needs a file name");
                o.consolidation = value;
                continue;
            }
            if (arg == "--colours") {
                const std::optional<Palette> palette = paletteNamed(value);
                if (!palette)
                    return fail("--colours needs default, safe or grey, not '" +
                                std::string(value) + "'");
                o.palette = *palette;
                continue;
            }
            if (arg == "--sheet") {
                if (!sheetSizeNamed(value))
                    return fail("--sheet needs A4, A3 or A1, not '" + std::string(value) + "'");
                // Kept as text; the test above makes sure that computeAndWrite can look the size
                // up again.
                o.sheet = value;
                continue;
            }
            if (arg == "--sheet-info") {
                if (value.empty()) return fail("--sheet-info needs a file name");
                o.sheetInfo = value;
                continue;
            }
            // Each helper returns its mistake as text, empty when the value was taken. For --dpi,
            // emplace() sets the option to 0 before the number is read. After a mistake that 0
            // stays behind, but the error returned with it stops mapMain from using the options.
            std::string mistake;
            if (arg == "--interval")
                mistake = takeInterval(value, o.levels);
            else if (arg == "--levels")
                mistake = takeLevelList(value, o.levels);
            else if (arg == "--grid")
                mistake = takeWholeNumber(arg, value, kMinGridSize, kMaxGridSize, o.gridSize);
            else if (arg == "--dpi")
                mistake = takeWholeNumber(arg, value, kMinDpi, kMaxDpi, o.dpi.emplace());
            else if (arg == "--threads")
                mistake = takeWholeNumber(arg, value, 0, kMaxThreadOption, o.threads);
            else if (arg == "--margin")
                mistake = takeLength(arg, value, 0.0, kMaxMargin, o.margin);
            else if (arg == "--time")
                mistake = takeTime(value, o.time);
            else
                mistake = takeLength(arg, value, kMinSpan, kMaxSpan, o.span);
            if (!mistake.empty()) return fail(std::move(mistake));
            continue;
        }
        // A lone "-" is not an option here and counts as the deck's name.
        if (arg.size() > 1 && arg[0] == '-')
            return fail("unknown option '" + std::string(arg) + "'");
        if (haveDeck) return fail("only one deck, please: '" + std::string(arg) + "'");
        o.deck = arg;
        // A flag of its own, and not a test of o.deck, so that an empty argument also counts as
        // the one deck given.
        haveDeck = true;
    }
    // Rules that join several options wait until all arguments are read, so the order in which
    // they were given makes no difference.
    if (!haveDeck) return fail("no input deck given");
    // An interval above 0 marks --interval as given, a count above 0 marks --levels.
    if (o.levels.interval > 0.0 && o.levels.levelCount > 0)
        return fail("--interval and --levels both choose the contour levels: give one");
    // A time means nothing without the file that gives the layers' rates,
    // and the file nothing without a time.
    if (!o.consolidation.empty() && !o.time)
        return fail("--consolidation needs --time T, the time to map");
    if (o.time && o.consolidation.empty())
        return fail("--time needs --consolidation FILE, the deck's consolidation file");
    return parsed;
}

std::string versionLine() {
    return std::string("settlement-map ") + SETTLE_VERSION;
}

// The letters' case does not matter: PAGE.HTML is a page as well. The answer decides both the
// branch computeAndWrite takes and, through extraNames, that the section sheets get no files of
// their own.
bool isPageName(std::string_view name) {
    return endsWithInAnyCase(name, ".html") || endsWithInAnyCase(name, ".htm");
}

bool isDxfName(std::string_view name) {
    return endsWithInAnyCase(name, ".dxf");
}

// Gives the ending as the list spells it, in lower case, or empty for a name with none of them.
// The parser uses just its length, cutting that many characters off the user's own name, so that
// Plan.JPG is refused with ".JPG". The view returned points at a literal and outlives the call.
std::string_view otherDrawingKind(std::string_view name) {
    for (std::string_view kind : {".pdf", ".png", ".jpg", ".jpeg", ".gif", ".tif", ".tiff", ".eps",
                                  ".ps", ".dwg", ".emf", ".wmf"})
        if (endsWithInAnyCase(name, kind)) return kind;
    return {};
}

// The date as YYYY-MM-DD in UTC, so that one value of the variable gives the same date in every
// time zone. An empty variable counts as unset, and the clock is then used. A mistake sets `error`
// and returns an empty string; otherwise `error` is left untouched, so the caller has to pass it
// in empty.
std::string runDate(const char* sourceDateEpoch, std::string& error) {
    long long seconds = 0;
    if (sourceDateEpoch != nullptr && *sourceDateEpoch != '\0') {
        const std::string_view text(sourceDateEpoch);
        // parseNumber wants the whole text as decimal digits, so "1e9" or a trailing blank is
        // refused and not cut short.
        if (!parseNumber(text, seconds) || seconds < 0 || seconds > 253402300799LL) {
            error = "SOURCE_DATE_EPOCH needs a whole number of seconds since 1970, not '" +
                    std::string(text) + "'";
            return {};
        }
    } else {
        seconds = static_cast<long long>(std::time(nullptr));
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills the caller's tm and shares no static buffer, so other threads cannot disturb
    // the result.
    gmtime_r(&t, &tm);
    char text[32];
    // tm counts years from 1900 and months from 0. For 86400 seconds it holds year 70, month 0 and
    // day 2, which gives 1970-01-02.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    return text;
}

// mapMain does not call this; a program that wants the handlers has to install them itself.
void installMapSignalHandlers() {
    installOutputSignalHandlers();
}

// Returns the exit status and keeps the exceptions it catches from its caller. The handler for
// RefusedLevels has to stay first: treated as a plain exception, a refusal would remove the
// earlier map and give status 1. The other two remove the stale files before they write to the
// console, so a console that fails cannot keep an old map in place.
int runMap(const MapOptions& options, std::ostream& console, bool showProgress,
           const std::string& date, const BeforeReplace& beforeReplace) {
    try {
        return computeAndWrite(options, console, showProgress, date, beforeReplace);
    } catch (const RefusedLevels& refused) {
        // A bad command line found once the settlements are known: refused
        // before anything is written, an earlier output left as it was.
        console << "settlement-map: " << refused.what() << "; try --help\n" << std::flush;
        return kUsageStatus;
    } catch (const Failure& failure) {
        // No map from an earlier run may stand as if it were this one's; an
        // input file is never the output (refused above).
        removeStaleOutputs(options);
        try {
            // A fresh writer, as the one in computeAndWrite is gone by now. Writing the diagnostic
            // can fail in its turn, for instance on the console itself; that failure is dropped
            // because there is nowhere left to report it, and the status stays 1.
            RecordWriter writer(console, kConsoleUnit, "console");
            writer.writeRecord(failure.diagnostic());
        } catch (const Failure&) {
        }
        return 1;
    } catch (const std::exception& e) {
        removeStaleOutputs(options);
        console << "settlement-map: " << e.what() << "; no map written\n" << std::flush;
        return 1;
    }
}

// Requested text goes to `out`, mistakes and warnings go to `console`, and the return value is the
// exit status. `terminal` decides whether progress is shown, so that a console sent to a file is
// not filled with carriage returns.
int mapMain(std::span<const std::string_view> args, std::ostream& out, std::ostream& console,
            bool terminal) {
    const ParsedArguments parsed = parseMapArguments(args);
    if (!parsed.error.empty()) {
        // One line that names the mistake; the usage is for --help.
        console << "settlement-map: " << parsed.error << "; try --help\n" << std::flush;
        return kUsageStatus;
    }
    if (parsed.options.help) {
        // The usage, then where the user's guide is: installed beside the
        // program, or in the source tree the program was built from.
        out << mapUsage() << "\nDocumentation: " << guidePlace() << '\n' << std::flush;
        return 0;
    }
    if (parsed.options.version) {
        out << versionLine() << '\n' << std::flush;
        return 0;
    }
    std::string error;
    // Read after --help and --version have been answered, so those work even when the variable
    // holds a bad value. A bad value ends the run before the deck is opened.
    const std::string date = runDate(std::getenv("SOURCE_DATE_EPOCH"), error);
    if (!error.empty()) {
        console << "settlement-map: " << error << '\n' << std::flush;
        return kUsageStatus;
    }
    // Just a warning: the run goes on and its status is unaffected. The optional holds a value
    // only if --dpi was given, so the default resolution never brings this up.
    if (parsed.options.dpi && sheetFormatOf(parsed.options.output) != SheetFormat::Png)
        console << "settlement-map: warning: --dpi " << *parsed.options.dpi
                << " is for a PNG sheet; " << parsed.options.output << " has no resolution\n"
                << std::flush;
    // The value is the N of 1/N, so a smaller number is a looser limit: 0.2 is 1/5, N is 5 and the
    // second warning appears, while 0.002 is 1/500 and passes without one. For a grid table or a
    // DXF drawing the first warning stands alone, as no plan is drawn that the limit could affect.
    if (const std::optional<double> n = parsed.options.distortionLimit) {
        if (isGridTableName(parsed.options.output) || isDxfName(parsed.options.output))
            console << "settlement-map: warning: --distortion-limit draws a plan of distortion; "
                    << parsed.options.output << " gets none\n"
                    << std::flush;
        // Buildings are judged against 1/150 to 1/1000 or so: a limit looser
        // than 1/10 is likely a slip (0.2 for 1/500, say).
        else if (*n < 10.0)
            console << "settlement-map: warning: --distortion-limit " << limitRatio(*n)
                    << " is looser than 1/10, beyond what any structure takes\n"
                    << std::flush;
    }
    return runMap(parsed.options, console, terminal, date);
}

}  // namespace settle::map
