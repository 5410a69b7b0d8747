// vitrelle-screenshot: saves the X screen (or one window) as a PNG file, so
// that the run script can show what the saver drew on a virtual display.
// Usage: vitrelle-screenshot [--window ID] [--lit] OUT.png
// --lit also prints how many pixels are not black, so that a test can tell a
// picture from an empty window without decoding the file.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "backends/x11/x11_display.h"
#include "backends/x11/x11_error_trap.h"
#include "tools/png_writer.h"
#include "tools/x11_capture.h"
#include "xscreensaver/window_id.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "vitrelle-screenshot: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long window = 0;
    bool printLit = false;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            if (!vitrelle::xscreensaver::ParseWindowId(argv[++i], &window)) return Fail("--window expects a window id");
        } else if (std::strcmp(argv[i], "--lit") == 0) {
            printLit = true;
        } else if (out.empty() && argv[i][0] != '-') {
            out = argv[i];
        } else {
            return Fail(std::string("unknown argument ") + argv[i] + "; usage: vitrelle-screenshot [--window ID] [--lit] OUT.png");
        }
    }
    if (out.empty()) return Fail("usage: vitrelle-screenshot [--window ID] [--lit] OUT.png");
    std::string error;
    Display* display = vitrelle::x11::OpenXDisplay(&error);
    if (display == nullptr) return Fail(error);
    // An error of the capture's requests is its answer, not the end.
    vitrelle::x11::InstallX11ErrorHandlers();
    if (window == 0) window = DefaultRootWindow(display);
    vitrelle::tools::WindowPixels pixels;
    if (!vitrelle::tools::ReadWindowPixels(display, window, true, &pixels))
        return Fail("no such window, or its pixels cannot be read");
    XCloseDisplay(display);
    if (!vitrelle::tools::WritePng(out, pixels.width, pixels.height, pixels.rgba.data(), &error)) return Fail(error);
    if (printLit) {
        size_t lit = 0;
        for (size_t at = 0; at + 3 < pixels.rgba.size(); at += 4)
            if (pixels.rgba[at] != 0 || pixels.rgba[at + 1] != 0 || pixels.rgba[at + 2] != 0) ++lit;
        std::printf("%zu lit of %zu pixels\n", lit, pixels.rgba.size() / 4);
    }
    return 0;
}
