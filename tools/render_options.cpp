#include "tools/render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vitrelle::tools {
namespace {

bool ParseLong(const char* text, long low, long high, long* value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

bool ParseSize(const char* text, int* width, int* height) {
    if (text == nullptr) return false;
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    const std::string w(text, x);
    long wv, hv;
    if (!ParseLong(w.c_str(), 1, 16384, &wv) || !ParseLong(x + 1, 1, 16384, &hv)) return false;
    *width = int(wv);
    *height = int(hv);
    return true;
}

}  // namespace

const char* RenderUsage() {
    return "Usage: vitrelle-render [options]\n"
           "Renders frames of a Vitrelle scope without the saver and writes PNG files.\n"
           "Needs an X display (for example Xvfb); no window manager.\n"
           "\n"
           "  --scope N       scope type: 0 Platonic Solids, 1 Classic Parlor, 2 Photos (default 0)\n"
           "  --seed N        random seed (default 1); the same seed gives the same frames\n"
           "  --frames N      frames to render (default 1)\n"
           "  --fps F         simulated frames per second (default 30)\n"
           "  --size WxH      frame size in pixels (default 640x480)\n"
           "  --no-mirrors    draw the raw scene once with the wedge outlined in red\n"
           "  --every K       write every K-th frame (default: only the last)\n"
           "  --out DIR       folder for frame-NNNNNN.png files (default: current folder)\n"
           "  --photos DIR    photo folder for the Photos scope (default: Photos below the current folder)\n"
           "  --timing        print the median and 95th percentile frame time\n"
           "  --help          show this help\n";
}

bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions* options, std::string* error) {
    RenderOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        auto bad = [&](const char* what) {
            *error = arg + (value ? std::string(" ") + value : std::string()) + ": " + what;
            return false;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--no-mirrors") {
            o.mirrors = false;
        } else if (arg == "--timing") {
            o.timing = true;
        } else if (arg == "--scope") {
            if (!ParseLong(value, 0, 2, &n)) return bad("expects 0, 1 or 2");
            o.scope = int(n);
            ++i;
        } else if (arg == "--seed") {
            if (!ParseLong(value, 0, 4294967295L, &n)) return bad("expects a number from 0 to 4294967295");
            o.seed = uint32_t(n);
            ++i;
        } else if (arg == "--frames") {
            if (!ParseLong(value, 1, 100000000L, &n)) return bad("expects a positive number of frames");
            o.frames = int(n);
            ++i;
        } else if (arg == "--every") {
            if (!ParseLong(value, 1, 100000000L, &n)) return bad("expects a positive number");
            o.every = int(n);
            ++i;
        } else if (arg == "--fps") {
            char* end = nullptr;
            const double f = value ? std::strtod(value, &end) : 0.0;
            if (value == nullptr || *end != '\0' || !std::isfinite(f) || f <= 0.0 || f > 100000.0)
                return bad("expects frames per second above 0");
            o.fps = f;
            ++i;
        } else if (arg == "--size") {
            if (!ParseSize(value, &o.width, &o.height)) return bad("expects WIDTHxHEIGHT, for example 1280x720");
            ++i;
        } else if (arg == "--out" || arg == "--photos") {
            if (value == nullptr || *value == '\0') return bad("expects a folder");
            (arg == "--out" ? o.outDir : o.photosDir) = value;
            ++i;
        } else {
            *error = "unknown option " + arg + " (see --help)";
            return false;
        }
    }
    *options = o;
    return true;
}

std::string FrameFileName(int frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
    return name;
}

}  // namespace vitrelle::tools
