// The settlement library: read a deck (or build a problem in code), check it,
// compute the stresses and settlements of its settlement points, and write
// the report, the results data file and the computation log, as the
// foundation-settlement program does.
//
//     std::ifstream in("deck.dat", std::ios::binary);
//     std::ostringstream echo;
//     auto run = settle::readDeck(in, "deck.dat", echo);
//     if (settle::passedAreaChecks(*run)) {
//         std::ostringstream log;
//         settle::compute(*run, log);
//         const settle::Units units = settle::unitsOf(*run);
//         for (int p = 0; p < run->problem.control.pointCount; ++p)
//             std::cout << run->problem.points[p].number << ' '
//                       << run->settlement.totalSettlement[p] << ' ' << units.settlement << '\n';
//     }
//
// The results are plain values held by the Run, indexed from 0:
//   run.problem                          the problem as read (layers, compressibilities,
//                                        points, loaded and spread areas, control values)
//   run.profile.layers[l]                thickness, centre depth, overburden pressure and
//                                        initial strain of layer l
//   run.profile.sampleDepth[s]           depth sample s (topSample(l), centreSample(l),
//                                        bottomSample(l))
//   run.stressIncrease[p][s]             stress increase under point p at sample s
//   run.settlement.averageStressIncrease[p][l]
//   run.settlement.layerSettlement[p][l] compression of layer l under point p (in. or mm)
//   run.settlement.totalSettlement[p]
//
// Every failure (a record that cannot be read, a deck value the program cannot
// hold, a value that cannot be computed, a file that cannot be opened or
// written) is thrown as settle::Error: kind(), number(), message(), unit(),
// fileName(), where().line, where().record and where().found (the text read),
// and diagnostic(), the console line of the program.
//
// Only this header is included by a program that uses the library; the
// headers it reaches hold plain values and are installed beside it.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Found beside this header, in the source tree from the library's own include
// path.
#include "model/Consolidation.h"
#include "model/ConsolidationResults.h"
#include "model/Problem.h"
#include "model/Results.h"
#include "model/Units.h"
#include "record/Failure.h"
#include "version.h"

namespace settle {

using Error = Failure;

// The library's version, the project's: SETTLE_VERSION_STRING.
std::string_view version();

// Reads a deck; its records are echoed to `echo` as the program echoes them
// on its console. The name is the one diagnostics give. When loaded areas fail
// their checks the run holds their lists and passedAreaChecks is false.
std::unique_ptr<Run> readDeck(std::istream& deck, const std::string& deckName, std::ostream& echo);
// From a file: one that does not exist is "file not found" (29), a directory
// or a file that cannot be opened an open failure (30).
std::unique_ptr<Run> readDeck(const std::filesystem::path& deck, std::ostream& echo);

// Checks a problem built in code (or changed after reading) by every rule the
// deck reader applies, in its order, and makes its loaded-area checks afresh.
// A broken rule throws Error as the reader would, naming `name` as the deck;
// otherwise returns passedAreaChecks. The problem holds values as the reader
// holds them: strains and slopes as fractions, S.I. unit weights as mass
// densities (KG/M**3), the boundary depths following from the layers.
bool checkProblem(Run& run, const std::string& name = "problem");

bool passedAreaChecks(const Run& run);

// The report's listing of the loaded areas that failed their checks.
void writeAreaCheckListing(const Run& run, std::ostream& report);

// Computes layer state, stress increases, averages and settlements; writes
// the computation log. Only for a run that passed its area checks.
void compute(Run& run, std::ostream& log);

// The warnings of a computed run, one console line each, as the program
// writes them: first those of the deck (which the echo of readDeck holds
// too), then a point below the last layer, a pressure beyond a curve,
// coordinates too large to keep distances, a value that prints as asterisks.
void writeWarnings(const Run& run, std::ostream& console);

// The report (Tables 1 to 7) and the results data file of a computed run.
void writeOutputs(const Run& run, std::ostream& report, std::ostream& results);

// The tables of a computed run for a spreadsheet, as CSV files (CR LF line
// ends, a header row naming each column with its unit): one row per point and
// layer of the settlement sums, one per point, one per loaded or spread area.
// A run whose loaded areas failed their checks gives the header rows alone.
void writeCsv(const Run& run, std::ostream& layers, std::ostream& points, std::ostream& areas);

// Settlement with time. Reads a consolidation file for a run's problem
// (records checked as they are read, and against the deck: its unit system,
// one drainage record per soil layer, loads that exist); a mistake throws
// Error on unit 11 at its line. Warnings of legal but suspicious values are
// appended to `warnings`, one console line each.
ConsolidationData readConsolidationFile(std::istream& file, const std::string& fileName,
                                        const Run& run, std::vector<std::string>& warnings);
ConsolidationData readConsolidationFile(const std::filesystem::path& file, const Run& run,
                                        std::vector<std::string>& warnings);
// Checks consolidation data built in code by the reader's rules, in its
// order, naming `name` as the file; throws Error for a broken rule.
void checkConsolidation(const Run& run, const ConsolidationData& data,
                        const std::string& name = "consolidation data");
// The settlement of every point at every time of the data: the run computed,
// the data checked. Late enough, every point's primary settlement is its
// total settlement of Table 7 to the last bit.
ConsolidationResults consolidate(const Run& run, const ConsolidationData& data);

// The unit system of a run and its factors and names.
inline Units unitsOf(const Run& run) {
    return unitsOfCode(run.problem.control.unitSystem);
}

}  // namespace settle
