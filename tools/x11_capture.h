// What a window shows on the X screen, as RGBA bytes: for screenshots of
// the saver (vitrelle-screenshot and the end-to-end tests).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace vitrelle::tools {

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // alpha 255
};

// False when the window does not exist or its pixels cannot be read.
bool ReadWindowPixels(Display* display, Window window, bool bottomRowFirst, WindowPixels* pixels);

}  // namespace vitrelle::tools
