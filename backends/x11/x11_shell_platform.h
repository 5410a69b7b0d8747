// The shell's platform on Linux: an X11 window with a GLX context and a
// message pump that turns X events into the window messages the shell's
// window procedure expects. x11_window.cpp holds the window, input and
// messages; glx_context.cpp the visual and the context.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <deque>

#include "shell/shell_platform.h"

namespace vitrelle::x11 {

// Where Saver mode draws.
struct SaverTarget {
    // False: a full-screen window of our own. True: `window`, made by another
    // program (the screen-saver daemon, or named on the command line): we
    // draw into it, follow its size, never grab, and leave its input alone.
    bool foreign = false;
    Window window = 0;
};

// Shows the "Error" message box with the text and returns when it is closed
// (backends/fltk/fltk_message_box.h in the program). The backend is given it, so
// that it does not depend on the toolkit that draws the box.
using ErrorBox = void (*)(const char* text);

class X11ShellPlatform : public shell::ShellPlatform {
public:
    // Takes the display; the caller closes it after the platform is gone.
    // Without `showErrorBox` ShowError writes to standard error only.
    X11ShellPlatform(Display* display, const SaverTarget& target = SaverTarget(), ErrorBox showErrorBox = nullptr);
    ~X11ShellPlatform() override;

    shell::Point GetCursorPos() override;
    uint32_t GetTickCount() override;
    void PostMessage(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t SendMessage(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void DestroyWindow(shell::WindowHandle window) override;
    void PostQuitMessage(int exitCode) override;
    void SetCursor(shell::CursorKind cursor) override;
    intptr_t DefaultHandling(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    bool RegisterWindowClass() override { return true; }
    shell::Point GetScreenSize() override;
    bool GetWindowRect(shell::WindowHandle window, shell::Rect* rect) override;
    shell::WindowHandle CreateSaverWindow(shell::RunMode mode, shell::WindowHandle parent, int width, int height) override;
    void SetScreenSaverRunning(bool) override {}
    shell::DeviceContext GetDC(shell::WindowHandle window) override { return window; }
    int ChoosePixelFormat(shell::DeviceContext dc) override;
    bool SetPixelFormat(shell::DeviceContext dc, int format) override;
    shell::RenderContext CreateContext(shell::DeviceContext dc) override;
    bool MakeCurrent(shell::DeviceContext dc, shell::RenderContext context) override;
    void ShowWindow(shell::WindowHandle window, int showCommand) override;
    bool PeekMessage(shell::Message* message) override;
    void DispatchMessage(const shell::Message& message) override;
    void SwapBuffers(shell::DeviceContext dc) override;
    void Sleep(uint32_t milliseconds) override;
    void SleepMicroseconds(uint32_t microseconds) override;
    void ReleaseDC(shell::WindowHandle, shell::DeviceContext) override {}
    void DeleteContext(shell::RenderContext context) override;
    void ShowError(const char* text) override;

    // The primary monitor's rectangle in root coordinates (RandR primary
    // output; the whole screen when there is none).
    shell::Rect PrimaryMonitor();

private:
    enum class MapWait { Mapped, TimedOut, Gone, Stopped };
    static constexpr uint32_t kMapWaitMs = 2000;

    bool ChooseConfig(Visual* mustMatch);
    // Saver mode in another program's window: draw into it as it is.
    shell::WindowHandle AdoptForeignWindow(int width, int height);
    // A window of ours: full screen on the primary monitor (Saver) or a
    // child of the host (Preview), mapped and, in Saver, holding the input.
    shell::WindowHandle CreateOwnWindow(bool preview, shell::WindowHandle parent, int width, int height);
    // Names it, runs WM_CREATE, maps it and waits for the map; 0 when the
    // host went or a stop came meanwhile.
    shell::WindowHandle SetUpAndMapOwnWindow(bool preview);
    // After mapping our window: its MapNotify, its destruction (the host's
    // going), a stop request (system/stop_request.h) or two seconds.
    MapWait WaitForMap();
    bool TranslateEvent(const XEvent& event, shell::Message* message);
    void GrabInput();
    void ReleaseGrabs();
    // Takes our window's new size; false when it is no change.
    bool FollowSize(int width, int height);

    Display* display_;
    SaverTarget target_;
    ErrorBox showErrorBox_;
    int screen_;
    Window root_;
    Window window_ = 0;      // the saver window (ours, or the foreign one)
    bool ownWindow_ = false;  // we created it and destroy it
    bool destroyed_ = false;  // WM_DESTROY has been dispatched
    bool mapped_ = false;     // ours and mapped: an unmapped one is not drawn
    Window host_ = 0;         // Preview: the host we follow in size
    shell::RunMode mode_ = shell::RunMode::Saver;
    int width_ = 0;
    int height_ = 0;
    Colormap colormap_ = 0;
    Cursor hiddenCursor_ = 0;
    Cursor arrowCursor_ = 0;
    shell::CursorKind cursor_ = shell::CursorKind::Arrow;
    bool grabbed_ = false;
    Atom wmProtocols_ = 0;
    Atom wmDeleteWindow_ = 0;
    GLXFBConfig config_ = nullptr;
    bool haveConfig_ = false;
    std::deque<shell::Message> posted_;
    bool quitPosted_ = false;
};

}  // namespace vitrelle::x11
