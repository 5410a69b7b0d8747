/*
 * Connects to the X server and, on failure, words the reason from the environment.
 */
#include "backends/x11/x11_display.h"

#include <cstdlib>

namespace vitrelle::x11 {
namespace {

std::string CannotOpenXDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return "cannot open the X display (DISPLAY is not set)";
    return std::string("cannot open the X display \"") + name + "\"";
}

}  // namespace

Display* OpenXDisplay(std::string* error) {
    Display* display = XOpenDisplay(nullptr);
    // A caller that passes a null error learns of the failure from the null result alone.
    if (display == nullptr && error != nullptr) *error = CannotOpenXDisplay();
    return display;
}

}  // namespace vitrelle::x11
