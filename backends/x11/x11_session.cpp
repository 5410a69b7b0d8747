#include "backends/x11/x11_session.h"

#include <cstdio>

#include "backends/x11/glx_frame_rate.h"
#include "backends/x11/x11_display.h"
#include "backends/x11/x11_error_trap.h"
#include "backends/x11/x11_shell_platform.h"
#include "xscreensaver/window_id.h"

namespace vitrelle::x11 {
namespace {

// The window named, else with `root` the root window, else one of our own.
SaverTarget SaverTargetFor(const SaverWindowChoice& choice, Display* display) {
    SaverTarget target;
    if (choice.haveWindow) {
        target.foreign = true;
        target.window = choice.window;
    } else if (choice.root && display != nullptr) {
        target.foreign = true;
        // The root counts as foreign, so it is drawn into without grabs and never destroyed.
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
    // The platform's destructor still sends requests, so it must run before XCloseDisplay.
    impl_->platform.reset();
    if (impl_->display != nullptr) XCloseDisplay(impl_->display);
}

std::unique_ptr<X11Session> X11Session::Open(bool needsDisplay, const SaverWindowChoice& choice,
                                             void (*showErrorBox)(const char* text), std::string* error) {
    InstallX11ErrorHandlers();
    std::unique_ptr<X11Session> session(new X11Session);
    if (needsDisplay) {
        session->impl_->display = OpenXDisplay(error);
        if (session->impl_->display == nullptr) return nullptr;
    }
    Display* display = session->impl_->display;
    // A window named from outside that names nothing ends the run with a
    // word: drawing into nothing would look like a crash to the daemon.
    XWindowAttributes attributes{};
    if (display != nullptr && choice.haveWindow &&
        (!xscreensaver::FitsXWindowId(choice.window) ||
         !WithoutXError(display, [&] { XGetWindowAttributes(display, Window(choice.window), &attributes); }))) {
        char id[32];
        std::snprintf(id, sizeof(id), "0x%lx", choice.window);
        *error = std::string("there is no window ") + id + " to draw into";
        return nullptr;
    }
    session->impl_->platform = std::make_unique<X11ShellPlatform>(display, SaverTargetFor(choice, display), showErrorBox);
    return session;
}

shell::ShellPlatform& X11Session::Platform() { return *impl_->platform; }

shell::FrameRendererFactory X11Session::WithFrameRate(shell::FrameRendererFactory factory) {
    // Without a display nothing draws, and glutInit would end the process.
    if (impl_->display == nullptr) return factory;
    return x11::WithFrameRate(std::move(factory));
}

}  // namespace vitrelle::x11
