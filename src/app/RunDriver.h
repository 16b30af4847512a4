// The main program's run: names.dat in the working directory, the four files
// it names, the run, and the outputs written only when the run has ended in
// order, so that a failed run leaves every output empty.
#pragma once

#include <ostream>

namespace settle {

// Returns the exit status: 0 for every orderly end, 1 after a fatal diagnostic.
int runProgram(std::ostream& console);

}  // namespace settle
