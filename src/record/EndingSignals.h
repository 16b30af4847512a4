// The signals that end a program from a terminal or as a job: SIGTERM,
// SIGINT and SIGHUP. The programs' handlers of them, installed by their
// mains alone, clean up what a run leaves half made and then end the
// process by the same signal, as the shell expects (143, 130, 129).
#pragma once

#include <signal.h>

namespace settle {

inline constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Installs `handler` for every ending signal the program did not start
// ignoring (SIGHUP under nohup stays ignored); while it runs, the other
// ending signals wait. SIGXFSZ is ignored, so that a file-size limit is a
// failed write, not the end of the program.
void installEndingSignalHandler(void (*handler)(int));

// The end of a handler: the signal's default action, delivered as soon as
// the handler returns. Async-signal-safe.
void endBySignal(int signal);

// Holds the ending signals back from this thread for its lifetime; one that
// arrives meanwhile is delivered at its end.
class EndingSignalsBlocked {
  public:
    EndingSignalsBlocked();
    ~EndingSignalsBlocked();
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace settle
