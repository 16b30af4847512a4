// The files of the main program, by unit: the names file names.dat, the input
// deck and the outputs: the report, the results data file, the log and, when
// asked for, the three CSV tables. Each file is known by the open file it is, not
// by its name: every name is resolved once, into a descriptor, and what the
// file is (device and inode) is read from that descriptor. An output that is
// the deck, names.dat or another output, by any route, is refused before any
// file is changed; an output that does not exist yet is created at once, so
// that a later name that leads to it is seen. Outputs are written, and after
// a failure emptied, through the descriptors held, never by name again.
#pragma once

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

#include "record/RecordWriter.h"
#include "record/UnitNumbers.h"

namespace settle {

inline constexpr int kMaxNameLength = 255;
inline constexpr const char* kNamesFile = "names.dat";

// The report, the results data file, the log and the three CSV tables.
inline constexpr int kMaxOutputs = 6;

// The four names of a run, in the order of the lines of names.dat: read from
// names.dat, or made from the deck and the prefix given on the command line.
struct FileNames {
    std::string deck;
    std::string report;
    std::string results;
    std::string log;
    int given = 0;               // how many lines names.dat holds, up to four
    bool onCommandLine = false;  // named on the command line: no names.dat is read
    // The CSV tables, when --csv asks for them: written after the log.
    bool csv = false;
    std::string layersCsv;
    std::string pointsCsv;
    std::string areasCsv;
};

// The outputs of a run in the order they are opened: report, results, log,
// then the CSV tables of layers, points and areas when there are any.
struct OutputUnit {
    int unit;
    const std::string* name;
};
struct OutputUnits {
    std::array<OutputUnit, kMaxOutputs> units{};
    std::size_t count = 0;

    std::size_t size() const { return count; }
    const OutputUnit& operator[](std::size_t k) const { return units[k]; }
};
OutputUnits outputUnits(const FileNames& names);

// One file of the run, held open from the moment its name was looked at.
struct HeldFile {
    int fd = -1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool regular = false;          // a regular file: emptied after a failure
    bool characterDevice = false;  // /dev/null and the like: may be named twice
    bool directory = false;
    bool fifo = false;
    bool created = false;     // made by this run when its name was looked at
    std::string createdPath;  // where, as the system gives it, to remove it again
};

// The files of a run; they are closed when it goes.
struct RunFiles {
    HeldFile namesFile;
    HeldFile deck;
    std::array<HeldFile, kMaxOutputs> outputs;  // in the order of outputUnits

    RunFiles() = default;
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
    ~RunFiles();
};

// Reads a held file: the deck and names.dat are read through their
// descriptors, never opened again by name.
class DescriptorReadBuffer : public std::streambuf {
  public:
    explicit DescriptorReadBuffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override;

  private:
    int fd_;
    char block_[8192];
};

// Opens names.dat in the working directory and reads the four names from it.
// A names file with fewer than four lines gives "DATA ERRORS" on the console;
// the names not read stay empty. A UTF-8 byte-order mark at the start of the
// file, and trailing blanks, tabs and carriage returns, are not part of a
// name. A missing names file, a line longer than 64 KiB or a NUL byte in a
// name ends the run.
FileNames readNames(RunFiles& files, RecordWriter& console);

// Refuses the names that cannot be names (empty, not given, too long, holding
// a NUL byte) before anything is opened, then takes the deck and the outputs in
// order, each compared with every file taken before it; the same rules for
// names from names.dat and from the command line. Throws Failure; nothing
// existing has then been changed, and releaseCreatedOutputs removes what was
// created for the check.
void openRunFiles(const FileNames& names, RunFiles& files);

// Removes the outputs that this run created when their names were looked at,
// when the name still leads to the file created.
void releaseCreatedOutputs(RunFiles& files);

// Cuts every output that is a regular file to zero length, through its
// descriptor; pipes, terminals and devices are left as they are.
void emptyOutputs(const RunFiles& files);

// Writes the whole text to a held output; a failed write is fatal.
void writeOutput(const HeldFile& file, std::string_view text, int unit, const std::string& name);

// Closes a held output; a failure to close is a failed write.
void closeOutput(HeldFile& file, int unit, const std::string& name);

}  // namespace settle
