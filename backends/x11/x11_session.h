// The Linux saver's X connection and the shell platform on it: opens the
// display when the run mode needs one, tells Saver mode where to draw, and
// closes the display last. Keeps Xlib out of the entry
// point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/frame_renderer.h"
#include "shell/shell_platform.h"

namespace vitrelle::x11 {

// Where Saver mode draws: by default a full-screen window of our own.
struct SaverWindowChoice {
    bool haveWindow = false;  // into `window`, made by another program
    unsigned long window = 0;
    bool root = false;  // without `window`: into the root window
};

class X11Session {
public:
    // Installs the X error handlers. Without `needsDisplay` no display is
    // opened (the modes that show nothing). Saver mode draws where `choice`
    // says. `showErrorBox` shows the "Error"
    // box (backends/fltk/fltk_message_box.h). Null, with the reason in *error,
    // when a display is needed and cannot be opened.
    static std::unique_ptr<X11Session> Open(bool needsDisplay, const SaverWindowChoice& choice,
                                            void (*showErrorBox)(const char* text), std::string* error);
    // The platform goes first, then the display.
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    shell::ShellPlatform& Platform();

    // `factory`'s engines with the frame rate drawn on the picture (-fps).
    shell::FrameRendererFactory WithFrameRate(shell::FrameRendererFactory factory);

    // A signal handler calls system::RequestStop (system/stop_request.h)
    // and nothing of this class: the saver then ends at the next pass of its
    // loop, or at once from its event wait.

private:
    struct Impl;
    X11Session();
    std::unique_ptr<Impl> impl_;
};

}  // namespace vitrelle::x11
