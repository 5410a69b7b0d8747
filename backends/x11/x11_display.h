// Opening the X display of $DISPLAY, with one wording for its failure
// wherever a program of ours needs the display.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace vitrelle::x11 {

// XOpenDisplay(nullptr); null when it fails, with the reason in *error:
// cannot open the X display ":1", or (DISPLAY is not set). An empty DISPLAY
// counts as none (Xlib cannot connect with it either).
Display* OpenXDisplay(std::string* error);

}  // namespace vitrelle::x11
