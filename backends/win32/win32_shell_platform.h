// The shell's platform on Windows: the real window class, window, message
// loop, pixel format, WGL context and cursor. Messages
// go to shell::SaverWindowProc unchanged (the shell uses Win32's numbers).
#pragma once

#include <windows.h>
// The interface's operations share these names; only the A forms are called.
#undef PostMessage
#undef SendMessage
#undef PeekMessage
#undef DispatchMessage

#include "shell/shell_platform.h"

namespace vitrelle::win32 {

constexpr const char* kSaverClassName = "OpenGL";
constexpr const char* kSaverWindowName = "SaverWindow";

// The pixel format for the saver's device context: RGBA, 32 colour bits,
// double-buffered, drawn to a window with OpenGL, nothing else asked for.
// When the format that request yields has no depth buffer, a depth buffer
// is asked for as well: the scopes rely on the depth test. 0 when none fits;
// the chosen format's description goes to *chosen when given.
int ChooseSaverPixelFormat(HDC dc, PIXELFORMATDESCRIPTOR* chosen = nullptr);

// The request itself, as the saver states it.
PIXELFORMATDESCRIPTOR SaverPixelFormatRequest();

class Win32ShellPlatform : public shell::ShellPlatform {
public:
    // `instance` is the module the window class and the window belong to.
    explicit Win32ShellPlatform(HINSTANCE instance) : instance_(instance) {}

    shell::Point GetCursorPos() override;
    uint32_t GetTickCount() override;
    void PostMessage(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t SendMessage(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void DestroyWindow(shell::WindowHandle window) override;
    void PostQuitMessage(int exitCode) override;
    void SetCursor(shell::CursorKind cursor) override;
    intptr_t DefaultHandling(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    bool RegisterWindowClass() override;
    shell::Point GetScreenSize() override;
    bool GetWindowRect(shell::WindowHandle window, shell::Rect* rect) override;
    shell::WindowHandle CreateSaverWindow(shell::RunMode mode, shell::WindowHandle parent, int width, int height) override;
    void SetScreenSaverRunning(bool running) override;
    shell::DeviceContext GetDC(shell::WindowHandle window) override;
    int ChoosePixelFormat(shell::DeviceContext dc) override;
    bool SetPixelFormat(shell::DeviceContext dc, int format) override;
    shell::RenderContext CreateContext(shell::DeviceContext dc) override;
    bool MakeCurrent(shell::DeviceContext dc, shell::RenderContext context) override;
    void ShowWindow(shell::WindowHandle window, int showCommand) override;
    bool PeekMessage(shell::Message* message) override;
    void DispatchMessage(const shell::Message& message) override;
    void SwapBuffers(shell::DeviceContext dc) override;
    void Sleep(uint32_t milliseconds) override;
    void ReleaseDC(shell::WindowHandle window, shell::DeviceContext dc) override;
    void DeleteContext(shell::RenderContext context) override;
    void ShowError(const char* text) override;

private:
    // Preview: destroys our window once the host window no longer exists.
    // Checked on every pass of the frame loop.
    void EndIfHostIsGone();

    HINSTANCE instance_;
    MSG lastMessage_ = {};  // the message PeekMessage removed last, whole
    HWND window_ = nullptr;  // the saver window
    HWND host_ = nullptr;    // Preview: the host window, until it is gone
};

}  // namespace vitrelle::win32
