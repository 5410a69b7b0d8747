// Finding X windows of other programs on Linux: the application window that
// a window lies in, and the one that has the keyboard focus. The dialog's
// owner and the foreground window of a bare "/c" come from here.
#pragma once

// Xlib's own declaration, so that this header does not bring in Xlib (and
// its None macro) for the entry point.
typedef struct _XDisplay Display;

namespace vitrelle::x11 {

// The application's top-level window that `window` lies in: the first
// ancestor (or itself) the window manager marks with WM_STATE, else the
// ancestor just below the root. 0 for the root or an id that names nothing.
unsigned long ApplicationWindow(Display* display, unsigned long window);

// The application window that has the keyboard focus, 0 when none does (no
// display, focus None or PointerRoot, or the root window). Opens a display
// connection of its own for the question.
unsigned long FocusedXWindow();

}  // namespace vitrelle::x11
