/*
 * Climbs from a window towards the root with XQueryTree, testing each level for the window
 * manager's mark; the focus lookup starts the same climb from the focused window.
 */
#include "backends/x11/x11_window_lookup.h"

#include <X11/Xlib.h>

#include "backends/x11/x11_error_trap.h"

namespace vitrelle::x11 {
namespace {

bool HasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A requested length of 0 fetches no value; the returned type suffices, being None when the
    // property does not exist.
    const int status =
        XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
    // Xlib can allocate a buffer even for a zero-length value.
    if (data != nullptr) XFree(data);
    return status == Success && type != None;
}

}  // namespace

unsigned long ApplicationWindow(Display* display, unsigned long id) {
    XErrorTrap trap(display);
    Window window = Window(id);
    // True only looks the atom up; if it comes back None, the climb relies on the root test alone.
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    // A tree deeper than this is not one a window manager made.
    for (int depth = 0; depth < 256; ++depth) {
        if (wmState != None && HasProperty(display, window, wmState)) return trap.Failed() ? 0 : window;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
        if (children != nullptr) XFree(children);
        // The root's parent is None, so stop here rather than climb to window 0.
        if (window == root) return 0;
        if (parent == root) return trap.Failed() ? 0 : window;
        window = parent;
    }
    return 0;
}

unsigned long FocusedXWindow() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    // None and PointerRoot are the constants 0 and 1, not windows to query.
    const unsigned long window = focus == None || focus == PointerRoot ? 0 : ApplicationWindow(display, focus);
    XCloseDisplay(display);
    return window;
}

}  // namespace vitrelle::x11
