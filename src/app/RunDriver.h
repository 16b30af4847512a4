// The main program's run: the four files named in names.dat in the working
// directory or on the command line, with the CSV tables when asked for, the run, and the outputs
// written only when the run has ended in order, so that a failed or interrupted run leaves every
// output empty.
#pragma once

#include <ostream>
#include <streambuf>
#include <string_view>

namespace settle {

// The program's console, standard error, written a block at a time. What is
// pending can be written by a signal handler as it stands.
class ConsoleBuffer : public std::streambuf {
  public:
    explicit ConsoleBuffer(int fd);
    // One write of what is pending, with async-signal-safe calls only.
    void writePendingNow() noexcept;

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    int fd_;
    char block_[1 << 16];
    bool writePending();
};

// Installs the handlers of SIGTERM, SIGINT and SIGHUP: a run interrupted
// between the opening of its outputs and the end of the last write leaves
// every output that is a regular file empty, writes the console's pending
// text where it still can, and ends by the same signal; a signal ignored at
// the start (nohup) stays ignored. SIGXFSZ is ignored,
// so that a file-size limit is a failed write. Only the program's main calls
// this; code that runs a run in-process (tests, fuzzers) does not.
void installInterruptHandlers(ConsoleBuffer* console);

// A test may look in between the writes of the outputs.
struct RunHooks {
    void (*afterOutputWritten)(int unit) = nullptr;
};

struct FileNames;

// Runs the files named in names.dat in the working directory. Returns the exit
// status: 0 for every orderly end, 1 after a fatal diagnostic.
int runProgram(std::ostream& console, const RunHooks& hooks = {});

// Runs the files named in names.dat and writes the CSV tables, named by
// csvPrefix (see addCsvNames), beside its outputs by the same rules.
int runProgram(std::ostream& console, std::string_view csvPrefix, const RunHooks& hooks = {});

// Runs the files named on the command line, by the same rules; no names.dat
// is read.
int runProgram(std::ostream& console, const FileNames& names, const RunHooks& hooks = {});

}  // namespace settle
