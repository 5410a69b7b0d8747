// The options an X screen-saver daemon adds to a display mode's command
// line, and the window it names:
//   --root, -root              draw into $XSCREENSAVER_WINDOW, else the root
//   --window-id ID, -window-id ID   draw into window ID (0x... hex, else decimal)
#pragma once

#include <string>

namespace vitrelle::platform {

struct DaemonOptions {
    bool root = false;
    bool haveWindowId = false;
    unsigned long windowId = 0;
};

// Takes the daemon's option at argv[i], if it is one: the number of
// arguments it used (1 or 2), 0 when argv[i] is not a daemon option, -1
// with a message in *error when it is malformed.
int TakeDaemonOption(int argc, const char* const* argv, int i, DaemonOptions* options, std::string* error);

// The window the daemon names: --window-id wins, else $XSCREENSAVER_WINDOW
// when it holds a window id other than 0. False when neither names one.
bool DaemonWindow(const DaemonOptions& options, unsigned long* window);

// True when the saver draws into a window that the daemon made or named:
// --root, --window-id, or $XSCREENSAVER_WINDOW set.
bool UnderDaemon(const DaemonOptions& options);

}  // namespace vitrelle::platform
