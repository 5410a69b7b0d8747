// What the window procedure and the saver window need from the system, as
// one table of operations (the password calls have their own,
// shell/password_services.h). Each backend implements it
// (Win32; X11 with GLX on Linux); tests use a fake.
#pragma once

#include <cstdint>

#include "shell/types.h"

namespace vitrelle::shell {

using DeviceContext = uintptr_t;
using RenderContext = uintptr_t;

enum class CursorKind { Hidden, Arrow };

class ShellPlatform {
public:
    virtual ~ShellPlatform() = default;

    // Input, time and messages (the window procedure).
    virtual Point GetCursorPos() = 0;  // screen coordinates
    virtual uint32_t GetTickCount() = 0;  // milliseconds, wraps at 2^32
    virtual void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void DestroyWindow(WindowHandle window) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
    virtual void SetCursor(CursorKind cursor) = 0;
    virtual intptr_t DefaultHandling(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

    // The saver window and its context (RunSaverWindow), in the order used.
    virtual bool RegisterWindowClass() = 0;
    virtual Point GetScreenSize() = 0;
    virtual bool GetWindowRect(WindowHandle window, Rect* rect) = 0;
    // Creates the window; the backend runs SaverWindowProc with WM_CREATE
    // before returning. 0 when it cannot.
    virtual WindowHandle CreateSaverWindow(RunMode mode, WindowHandle parent, int width, int height) = 0;
    virtual void SetScreenSaverRunning(bool running) = 0;
    virtual DeviceContext GetDC(WindowHandle window) = 0;
    virtual int ChoosePixelFormat(DeviceContext dc) = 0;  // 0 when none fits
    virtual bool SetPixelFormat(DeviceContext dc, int format) = 0;
    virtual RenderContext CreateContext(DeviceContext dc) = 0;
    virtual bool MakeCurrent(DeviceContext dc, RenderContext context) = 0;  // (0, 0): none current
    virtual void ShowWindow(WindowHandle window, int showCommand) = 0;
    // Removes one waiting message of the thread without blocking.
    virtual bool PeekMessage(Message* message) = 0;
    virtual void DispatchMessage(const Message& message) = 0;  // translates first
    virtual void SwapBuffers(DeviceContext dc) = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // A pause given in microseconds; by default to the next millisecond.
    virtual void SleepMicroseconds(uint32_t microseconds) { Sleep((microseconds + 999) / 1000); }
    virtual void ReleaseDC(WindowHandle window, DeviceContext dc) = 0;
    virtual void DeleteContext(RenderContext context) = 0;
    virtual void ShowError(const char* text) = 0;  // message box "Error", OK only
};

}  // namespace vitrelle::shell
