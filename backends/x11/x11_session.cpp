#include "backends/x11/x11_session.h"

#include <cstdlib>

#include "backends/x11/x11_shell_platform.h"
#include "backends/x11/x11_display.h"
#include "backends/x11/x11_error_trap.h"

namespace vitrelle::platform {
namespace {

// --window-id wins; otherwise the daemon's window when it names one, and
// with --root the root window when it does not.
SaverTarget SaverTargetFor(const shell::DaemonOptions& options, Display* display) {
    SaverTarget target;
    unsigned long id = 0;
    if (options.haveWindowId) {
        target.foreign = true;
        target.window = options.windowId;
    } else if (const char* daemon = std::getenv("XSCREENSAVER_WINDOW");
               daemon != nullptr && shell::ParseWindowId(daemon, &id) && id != 0) {
        target.foreign = true;
        target.window = id;
    } else if (options.root && display != nullptr) {
        target.foreign = true;
        target.window = DefaultRootWindow(display);
    }
    return target;
}

}  // namespace

struct X11Session::Impl {
    Display* display = nullptr;
    std::unique_ptr<X11ShellPlatform> platform;
};

X11Session::X11Session() : impl_(new Impl) {}

X11Session::~X11Session() {
    impl_->platform.reset();
    if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

std::unique_ptr<X11Session> X11Session::Open(bool needsDisplay, const shell::DaemonOptions& options,
                                             void (*showErrorBox)(const char* text), std::string* error) {
    InstallX11ErrorHandlers();
    std::unique_ptr<X11Session> session(new X11Session);
    if (needsDisplay) {
        session->impl_->display = OpenXDisplay(error);
        if (session->impl_->display == nullptr) return nullptr;
    }
    Display* display = session->impl_->display;
    session->impl_->platform = std::make_unique<X11ShellPlatform>(display, SaverTargetFor(options, display), showErrorBox);
    return session;
}

shell::ShellPlatform& X11Session::Platform() { return *impl_->platform; }

}  // namespace vitrelle::platform
