// X errors on Linux. Xlib reports a failed request (a window id that names
// nothing, a window its owner destroyed meanwhile) later, to one handler for
// the whole process, whose default prints the error and ends the process.
// Ids from outside are hostile, so such a failure must be an answer instead:
// an XErrorTrap catches the errors of the requests made while it lives.
#pragma once

#include <X11/Xlib.h>

namespace vitrelle::x11 {

// Installs the process-wide handlers: an X error outside any trap is
// ignored; a lost connection ends the process with a message (status 1).
// FLTK replaces them with its own when it opens its display: those print an
// X error outside a trap as a warning, and end the process on a lost
// connection (backends/fltk/fltk_display.cpp).
void InstallX11ErrorHandlers();

// While it lives, X errors are recorded here instead of reaching the
// process-wide handler. Traps nest: the innermost one records. One thread.
class XErrorTrap {
public:
    // Waits for the server first: errors of earlier requests are not ours.
    explicit XErrorTrap(Display* display);
    // Waits for the server again, then hands errors back to the handler
    // that was there before.
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server's answer to every request so far; true when one
    // of them since the trap was set failed.
    bool Failed();

private:
    static int Record(Display* display, XErrorEvent* error);

    Display* display_;
    XErrorHandler previous_;
    XErrorTrap* outer_;
    int errorCode_ = 0;  // the last error's code, 0 for none
};

// Runs `action` under a trap; true when none of its requests failed.
template <typename Action>
bool WithoutXError(Display* display, Action action) {
    XErrorTrap trap(display);
    action();
    return !trap.Failed();
}

}  // namespace vitrelle::x11
