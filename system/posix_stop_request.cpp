#include "system/stop_request.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>


namespace vitrelle::system {
namespace {

volatile sig_atomic_t gStop = 0;
volatile sig_atomic_t gStopSignal = 0;
// Set once before any handler runs; the handler only reads them.
int gReadEnd = -1;
int gWriteEnd = -1;

// Ends the process as the stop signal would have: the default action, and
// should that not end it, the shell's status for it. Async-signal-safe.
void EndAsSignal(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, signal);
    sigprocmask(SIG_UNBLOCK, &mask, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// The watchdog: the program did not end in time after the stop signal, most
// likely inside a library call that never returns.
void OnWatchdog(int) {
    const int signal = gStopSignal;
    EndAsSignal(signal != 0 ? signal : SIGTERM);
}

void OnStopSignal(int signal) {
    // The first stop signal arms the watchdog; later ones change nothing.
    if (gStopSignal == 0) {
        gStopSignal = signal;
        alarm(kStopWatchdogSeconds);
    }
    RequestStop();
}

}  // namespace

bool PrepareStopRequest() {
    if (gReadEnd >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    gReadEnd = fds[0];
    gWriteEnd = fds[1];
    return true;
}

void RequestStop() {
    const int saved = errno;  // the interrupted code may be about to read it
    gStop = 1;
    // One byte is enough: nobody reads it, so the read end stays readable.
    // A full pipe (many signals) refuses the byte, which changes nothing.
    if (gWriteEnd >= 0) {
        const char byte = 1;
        (void)!write(gWriteEnd, &byte, 1);
    }
    errno = saved;
}

bool StopRequested() { return gStop != 0; }

int StopRequestFd() { return gReadEnd; }

void StopOnSignals(std::initializer_list<int> signals) {
    PrepareStopRequest();
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction watchdog {};
    watchdog.sa_handler = &OnWatchdog;
    sigemptyset(&watchdog.sa_mask);
    sigaction(SIGALRM, &watchdog, nullptr);
    for (int signal : signals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void EndByStopSignal() {
    const int signal = gStopSignal;
    if (signal == 0) return;
    EndAsSignal(signal);
}

}  // namespace vitrelle::system
