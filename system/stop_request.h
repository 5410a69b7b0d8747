// The request to stop that the end signals (SIGTERM, SIGINT, SIGHUP) make on
// Linux. A signal handler may only set a flag and write to a pipe, so that
// is all RequestStop does; whoever waits (the frame loop's event wait, the
// dialog's and the message box's modal loops) watches the pipe's read end,
// which stays readable from the first request on, and looks at the flag
// before it acts on input.
#pragma once

#include <initializer_list>

namespace vitrelle::system {

// Makes the pipe, both ends non-blocking and closed on exec. Call once,
// before the handlers that call RequestStop are installed. False when no
// pipe can be made: the flag still works, StopRequestFd is then -1.
bool PrepareStopRequest();

// Async-signal-safe: sets the flag and makes StopRequestFd readable.
void RequestStop();
bool StopRequested();

// Readable once a stop has been requested, for poll or FLTK's Fl::add_fd;
// never to be read from. -1 before PrepareStopRequest.
int StopRequestFd();

// How long the process may take to end after the first stop signal before
// the watchdog ends it.
constexpr unsigned kStopWatchdogSeconds = 3;

// Prepares the request and installs, for each of `signals`, a handler that
// records the signal and calls RequestStop. A signal that the launcher set
// to be ignored (nohup, a background job) stays ignored. Interrupted system
// calls restart: whoever waits watches StopRequestFd. The first of these
// signals also arms a watchdog (SIGALRM): should the process still run
// kStopWatchdogSeconds later, stuck in a call that never returns, it ends
// as that signal would have ended it.
void StopOnSignals(std::initializer_list<int> signals);

// After a signal asked to stop, ends the process as that signal would have,
// so the caller sees it; returns at once otherwise.
void EndByStopSignal();

}  // namespace vitrelle::system
