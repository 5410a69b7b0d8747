// The options an X screen-saver daemon adds to a display mode's command
// line, and the window it names; each in one or two dashes:
//   -root                      draw into $XSCREENSAVER_WINDOW, else the root
//   -window-id ID              draw into window ID (0x... hex, else decimal)
// and the standard options of the daemon's display modes:
//   -fps, -no-fps              draw the frame rate on the picture, or not
//   -delay N                   the pause between frames, in microseconds
//   -display D                 the X display to draw on
//   -install, -visual V, -window, -mono, -pair   taken, and change nothing
// A -delay or -visual value the daemon's display modes would not take is
// replaced by the nearest one they would, with a line that says so; the
// saver's own command line (outside a window the daemon names) refuses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle::xscreensaver {

struct DaemonOptions {
    bool root = false;
    bool haveWindowId = false;
    unsigned long windowId = 0;
    int fps = -1;                   // -1: not given; 0 or 1
    int64_t delayMicroseconds = -1;  // -1: not given; else 0 to kMaxDelayMicroseconds
    std::string display;            // empty: not given
    // One line for each value that was replaced: printed, and the saver runs.
    std::vector<std::string> warnings;
    // The first of those that the saver's own command line refuses; empty
    // when there is none.
    std::string refusal;
};

constexpr int64_t kMaxDelayMicroseconds = 1000000;
// What the saver pauses when -delay is not given: its own 10 ms.
constexpr int64_t kDefaultDelayMicroseconds = 10000;

// Takes the daemon's option at argv[i], if it is one: the number of
// arguments it used (1 or 2), 0 when argv[i] is not a daemon option, -1
// with a message in *error for a window id that is not one. A -delay or
// -visual value that is not one is taken with a line in options->warnings
// (and for -delay, and a missing -visual, options->refusal):
//   -delay below 0 -> 0, above kMaxDelayMicroseconds -> that, not a whole
//   number (or missing) -> not given (kDefaultDelayMicroseconds);
//   -visual other than default, best, a visual class or a visual id -> as
//   if not given.
int TakeDaemonOption(int argc, const char* const* argv, int i, DaemonOptions* options, std::string* error);

// The window the daemon names: --window-id wins, else $XSCREENSAVER_WINDOW
// when it holds a window id other than 0. False when neither names one.
bool DaemonWindow(const DaemonOptions& options, unsigned long* window);

// True when the saver draws into a window that the daemon made or named:
// --root, --window-id, or $XSCREENSAVER_WINDOW set.
bool UnderDaemon(const DaemonOptions& options);

// An argument as a message line shows it: control characters as '?', at
// most 64 bytes, then "..."; an empty one as "".
std::string PrintableArgument(const std::string& text);

// True for what the daemon's display modes take after -visual: "default",
// "best", a visual class ("TrueColor", any case), or a visual id (0x hex,
// else decimal).
bool IsVisualName(const char* text);

}  // namespace vitrelle::xscreensaver
