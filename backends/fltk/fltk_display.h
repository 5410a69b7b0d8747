// FLTK's connection to the X display on Linux, shared by the dialog and the
// message box: opened only when Xlib can open it (FLTK would end the
// process otherwise), with FLTK's fatal errors reported as ours, and with
// its waits watching the end signals' stop request. FLTK's own preference
// files are neither read nor written: its options keep their defaults.
#pragma once

#include <string>

namespace vitrelle::fltk {

// Opens FLTK's display on $DISPLAY, checking with Xlib first so that a
// missing server is reported here instead of ending the process inside
// FLTK. True when FLTK has a display (also when it had one already);
// otherwise `error` says why. From then on a stop request
// (system/stop_request.h) hides every FLTK window, which ends the modal
// loops of the dialog and of the message box.
bool OpenFltkDisplay(std::string* error);

}  // namespace vitrelle::fltk
