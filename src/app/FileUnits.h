// The files of the main program, by unit: the names file names.dat, the input
// deck and the three outputs. The names are checked together before any file
// is opened for writing; an output is never the deck, the names file or
// another output; after a failed run every output that exists is empty.
#pragma once

#include <array>
#include <fstream>
#include <string>

#include "record/FileIdentity.h"
#include "record/RecordWriter.h"

namespace settle {

inline constexpr int kMaxNameLength = 255;
inline constexpr const char* kNamesFile = "names.dat";

// The four names of names.dat, in the order of its lines.
struct FileNames {
    std::string deck;
    std::string report;
    std::string results;
    std::string log;
};

// The outputs of a run in the order they are opened: report, results, log.
struct OutputUnit {
    int unit;
    const std::string* name;
};
std::array<OutputUnit, 3> outputUnits(const FileNames& names);

// Reads names.dat in the working directory. A names file with fewer than four
// lines gives "DATA ERRORS" on the console; the names not read stay empty.
// Trailing blanks, tabs and carriage returns are not part of a name.
// A missing names file, or a name longer than 255 characters, ends the run.
FileNames readNames(RecordWriter& console);

// The open files of a run.
struct RunFiles {
    std::ifstream deck;
    std::ofstream report;
    std::ofstream results;
    std::ofstream log;
};

// Checks the four names together, then opens the deck for reading and the
// outputs for writing from their start. Throws Failure; the outputs that may
// be emptied after it are marked in `emptiable` (report, results, log).
void openRunFiles(const FileNames& names, RunFiles& files, std::array<bool, 3>& emptiable);

// Which outputs may be emptied after a failure: those that are neither the
// deck nor the names file. Decided before anything is opened.
std::array<bool, 3> emptiableOutputs(const FileNames& names);

// Cuts every emptiable output that exists to zero length; no file is created.
void emptyOutputs(const FileNames& names, const std::array<bool, 3>& emptiable);

}  // namespace settle
