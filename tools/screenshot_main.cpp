// vitrelle-screenshot: saves the X screen (or one window) as a PNG file, so
// that the run script can show what the saver drew on a virtual display.
// Usage: vitrelle-screenshot [--window ID] OUT.png
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/daemon_options.h"
#include "tools/png_writer.h"

namespace {

int ChannelShift(unsigned long mask) { return mask == 0 ? 0 : __builtin_ctzl(mask); }

int Fail(const std::string& message) {
    std::fprintf(stderr, "vitrelle-screenshot: %s\n", message.c_str());
    return 1;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    unsigned long window = 0;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            if (!vitrelle::shell::ParseWindowId(argv[++i], &window)) return Fail("--window expects a window id");
        } else if (out.empty() && argv[i][0] != '-') {
            out = argv[i];
        } else {
            return Fail(std::string("unknown argument ") + argv[i] + "; usage: vitrelle-screenshot [--window ID] OUT.png");
        }
    }
    if (out.empty()) return Fail("usage: vitrelle-screenshot [--window ID] OUT.png");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return Fail("cannot open the X display");
    XSetErrorHandler(&IgnoreErrors);
    if (window == 0) window = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return Fail("no such window");
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr) return Fail("cannot read the window's pixels");
    const int width = attributes.width, height = attributes.height;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];  // bottom row first
            p[0] = uint8_t((pixel & image->red_mask) >> ChannelShift(image->red_mask));
            p[1] = uint8_t((pixel & image->green_mask) >> ChannelShift(image->green_mask));
            p[2] = uint8_t((pixel & image->blue_mask) >> ChannelShift(image->blue_mask));
            p[3] = 255;
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    std::string error;
    if (!vitrelle::tools::WritePng(out, width, height, rgba.data(), &error)) return Fail(error);
    return 0;
}
