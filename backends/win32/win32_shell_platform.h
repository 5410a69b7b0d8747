// The shell's platform on Windows: the real window class, window, message
// loop, pixel format, WGL context, cursor and password libraries. Messages
// go to shell::SaverWindowProc unchanged (the shell uses Win32's numbers).
#pragma once

#include <windows.h>
// The interface's operations share these names; only the A forms are called.
#undef PostMessage
#undef SendMessage
#undef PeekMessage
#undef DispatchMessage

#include "shell/password_services.h"
#include "shell/shell_platform.h"

namespace vitrelle::platform {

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

// Loads a library from the system directory only, by its full path, so that
// a copy planted in the current folder or the program's folder is never
// used. 0 when the name holds a path or the file is not there.
HMODULE LoadFromSystemDirectory(const char* name);

// The version test and the password libraries, loaded from the system
// directory only.
class Win32PasswordServices : public shell::PasswordServices {
public:
    bool IsNtFamily() override;
    shell::LibraryHandle LoadSystemLibrary(const char* name) override;
    void* GetProcAddress(shell::LibraryHandle library, const char* name) override;
    void FreeLibrary(shell::LibraryHandle library) override;
    int CallVerifyScreenSavePwd(void* proc, shell::WindowHandle parent) override;
    void CallPwdChangePassword(void* proc, const char* provider, shell::WindowHandle parent) override;
};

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

}  // namespace vitrelle::platform
