// An output file of a drawing program written whole or not at all: into a
// temporary file beside the file the name stands for, renamed over it once
// complete; a device or a pipe written as it is; after a failure no stale
// file left at the name. The temporary file is removed when the program is
// ended by SIGTERM, SIGINT or SIGHUP.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "record/Failure.h"

namespace settle {

// How an output is named in a diagnostic: "map file site.svg".
struct OutputLabel {
    std::string_view kind;  // "map file"
    std::string shownName;  // the name as the program shows it
};

// "severe (30): open failure, map file site.svg (a folder)".
Failure outputFailure(FailureKind kind, const OutputLabel& label, std::string_view reason = {});

// Called with the name of the temporary file once the output is complete in
// it, before it is renamed over the output: where a test can stop the
// program.
using BeforeReplace = std::function<void(const std::string& temporary)>;

// Writes `bytes` to the file `name` stands for (the end of its symbolic
// links, which stay links): into a temporary file in that file's folder,
// with its permissions (a new file's as the umask gives them), flushed to
// the disk and renamed over it. A folder at the name is an open failure; an
// existing device or pipe is written directly, a pipe that nobody reads an
// open failure. Throws Failure, with no temporary file left.
void writeWholeOutput(const std::string& name, const OutputLabel& label, const std::string& bytes,
                      const BeforeReplace& beforeReplace = {});

// Removes the regular file at the name or at the end of its links: what a
// failed run must not leave behind. Devices, pipes, folders and the links
// themselves are left alone.
void removeStaleOutput(const std::string& name);

// For a program's main alone: SIGXFSZ ignored, so that a file over the size
// limit is a failed write; SIGTERM, SIGINT and SIGHUP remove the temporary
// file and end the program as they would have. A signal the program was
// started ignoring stays so.
void installOutputSignalHandlers();

}  // namespace settle
