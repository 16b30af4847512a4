/*
 * The ending signals get one common handler, and the set built from kEndingSignals serves both as
 * the mask while that handler runs and as the signals an EndingSignalsBlocked object holds back.
 */
#include "record/EndingSignals.h"

#include <pthread.h>

#include <csignal>

namespace settle {

namespace {

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void installEndingSignalHandler(void (*handler)(int)) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = endingSignalSet();
    for (const int signal : kEndingSignals) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void endBySignal(int signal) {
    // The signal is blocked while its own handler runs, so the raise leaves it pending; the
    // default action must be set first, or the handler would run again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

EndingSignalsBlocked::EndingSignalsBlocked() {
    const sigset_t held = endingSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

// Puts back the saved mask instead of unblocking, so an inner object leaves the signals held for
// an outer one.
EndingSignalsBlocked::~EndingSignalsBlocked() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace settle
