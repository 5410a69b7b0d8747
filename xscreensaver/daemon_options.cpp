#include "xscreensaver/daemon_options.h"

#include <cstdlib>

#include "backends/x11/x11_window_id.h"

namespace vitrelle::platform {

int TakeDaemonOption(int argc, const char* const* argv, int i, DaemonOptions* options, std::string* error) {
    const std::string arg = argv[i];
    if (arg == "--root" || arg == "-root") {
        options->root = true;
        return 1;
    }
    if (arg == "--window-id" || arg == "-window-id") {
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

}  // namespace vitrelle::platform
