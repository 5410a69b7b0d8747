/*
 * Turns Xlib's process-wide error callback into scoped results, with gActiveTrap linking the
 * static handler to the innermost trap. Each trap saves the outer trap and handler and restores
 * both, so traps must end in reverse order of creation.
 */
#include "backends/x11/x11_error_trap.h"

#include <unistd.h>

namespace vitrelle::x11 {
namespace {

XErrorTrap* gActiveTrap = nullptr;

int IgnoreError(Display*, XErrorEvent*) { return 0; }

int ConnectionLost(Display*) {
    static const char text[] = "vitrelle: lost the connection to the X server\n";
    (void)!write(STDERR_FILENO, text, sizeof(text) - 1);
    // Skips exit handlers and static destructors, which could still use the dead connection.
    _exit(1);
}

}  // namespace

void InstallX11ErrorHandlers() {
    XSetErrorHandler(&IgnoreError);
    XSetIOErrorHandler(&ConnectionLost);
}

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(gActiveTrap) {
    XSync(display_, False);
    previous_ = XSetErrorHandler(&Record);
    gActiveTrap = this;
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    gActiveTrap = outer_;
    XSetErrorHandler(previous_);
}

bool XErrorTrap::Failed() {
    XSync(display_, False);
    return errorCode_ != 0;
}

int XErrorTrap::Record(Display*, XErrorEvent* error) {
    if (gActiveTrap != nullptr) gActiveTrap->errorCode_ = error->error_code;
    return 0;
}

}  // namespace vitrelle::x11
