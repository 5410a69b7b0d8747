#include "xscreensaver/daemon_options.h"

#include <cstdlib>

#include "xscreensaver/window_id.h"

namespace vitrelle::xscreensaver {

namespace {

// "-name" or "--name".
bool Is(const std::string& arg, const char* name) {
    return arg.size() > 1 && arg[0] == '-' && arg.compare(arg[1] == '-' ? 2 : 1, std::string::npos, name) == 0;
}

// A whole decimal number from 0 to kMaxDelayMicroseconds.
bool ParseDelay(const char* text, int64_t* delay) {
    if (text == nullptr || *text == '\0') return false;
    int64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > kMaxDelayMicroseconds) return false;
    }
    *delay = value;
    return true;
}

}  // namespace

int TakeDaemonOption(int argc, const char* const* argv, int i, DaemonOptions* options, std::string* error) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (Is(arg, "root")) {
        options->root = true;
        return 1;
    }
    if (Is(arg, "fps") || Is(arg, "no-fps")) {
        options->fps = Is(arg, "fps") ? 1 : 0;
        return 1;
    }
    if (Is(arg, "install") || Is(arg, "window") || Is(arg, "mono") || Is(arg, "pair")) return 1;
    if (Is(arg, "delay")) {
        if (!ParseDelay(value, &options->delayMicroseconds)) {
            *error = arg + " expects a pause in microseconds, from 0 to " + std::to_string(kMaxDelayMicroseconds);
            return -1;
        }
        return 2;
    }
    if (Is(arg, "visual") || Is(arg, "display")) {
        if (value == nullptr || *value == '\0') {
            *error = arg + (Is(arg, "visual") ? " expects a visual" : " expects an X display name");
            return -1;
        }
        if (Is(arg, "display")) options->display = value;
        return 2;
    }
    if (Is(arg, "window-id")) {
        if (i + 1 >= argc || !ParseWindowId(argv[i + 1], &options->windowId)) {
            *error = arg + " expects a window id (decimal, or hexadecimal after 0x)";
            return -1;
        }
        options->haveWindowId = true;
        return 2;
    }
    return 0;
}

bool DaemonWindow(const DaemonOptions& options, unsigned long* window) {
    if (options.haveWindowId) {
        *window = options.windowId;
        return true;
    }
    unsigned long id = 0;
    const char* daemon = std::getenv("XSCREENSAVER_WINDOW");
    if (daemon == nullptr || !ParseWindowId(daemon, &id) || id == 0) return false;
    *window = id;
    return true;
}

bool UnderDaemon(const DaemonOptions& options) {
    const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
    return options.root || options.haveWindowId || (daemonWindow != nullptr && *daemonWindow != '\0');
}

}  // namespace vitrelle::xscreensaver
