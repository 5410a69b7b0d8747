// ShellPlatform on the real Win32 API (user32, gdi32, opengl32, kernel32).
#include "backends/win32/win32_shell_platform.h"

#include <cstring>
#include <string>

#include "shell/window_proc.h"

namespace vitrelle::win32 {
namespace {

// The shell holds handles as its own handle types. These casts convert nothing, so a null window
// becomes 0 and back, and DispatchMessage can compare handles directly.
HWND Hwnd(shell::WindowHandle window) { return reinterpret_cast<HWND>(window); }
shell::WindowHandle Handle(HWND window) { return reinterpret_cast<shell::WindowHandle>(window); }
HDC Hdc(shell::DeviceContext dc) { return reinterpret_cast<HDC>(dc); }

// Win32 calls this from inside CreateWindowExA, SendMessageA, DispatchMessageA and DestroyWindow,
// so shell code can run before those calls return. During creation window_ has not been set yet.
LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return shell::SaverWindowProc(Handle(window), message, wParam, lParam);
}

}  // namespace

PIXELFORMATDESCRIPTOR SaverPixelFormatRequest() {
    PIXELFORMATDESCRIPTOR request;
    // A zeroed field counts as not asked for. cDepthBits stays 0 here, and ChooseSaverPixelFormat
    // raises it when it needs to.
    std::memset(&request, 0, sizeof(request));
    request.nSize = sizeof(request);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    return request;
}

int ChooseSaverPixelFormat(HDC dc, PIXELFORMATDESCRIPTOR* chosen) {
    PIXELFORMATDESCRIPTOR request = SaverPixelFormatRequest();
    int format = ::ChoosePixelFormat(dc, &request);
    PIXELFORMATDESCRIPTOR description;
    std::memset(&description, 0, sizeof(description));
    // ChoosePixelFormat returns the closest match, not a promise, so the format's real depth is
    // read back from its description.
    if (format != 0 && DescribePixelFormat(dc, format, sizeof(description), &description) != 0 &&
        description.cDepthBits == 0) {
        // No depth buffer would draw every solid in list order, far ones over
        // near ones: ask for one, and keep the first answer if none has it.
        request.cDepthBits = 24;
        PIXELFORMATDESCRIPTOR deeper;
        std::memset(&deeper, 0, sizeof(deeper));
        const int withDepth = ::ChoosePixelFormat(dc, &request);
        // The second answer is checked the same way. If the first request gave format 3 without
        // depth and this one gives 7 with 24 bits, 7 wins; if 7 has no depth either, 3 stays.
        if (withDepth != 0 && DescribePixelFormat(dc, withDepth, sizeof(deeper), &deeper) != 0 && deeper.cDepthBits != 0) {
            format = withDepth;
            description = deeper;
        }
    }
    // With format 0 nothing was described, so the caller receives a zeroed description.
    if (chosen != nullptr) *chosen = description;
    return format;
}

shell::Point Win32ShellPlatform::GetCursorPos() {
    // If the call fails, the position reads as (0, 0).
    POINT point = {0, 0};
    ::GetCursorPos(&point);
    shell::Point result;
    result.x = point.x;
    result.y = point.y;
    return result;
}

// Milliseconds since the system started, wrapping to 0 after about 49.7 days (2^32 ms). Unsigned
// subtraction of two readings still gives the right interval across one wrap.
uint32_t Win32ShellPlatform::GetTickCount() { return ::GetTickCount(); }

// Queues the message and returns at once; for a window of this thread, a later PeekMessage takes
// it out.
void Win32ShellPlatform::PostMessage(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    PostMessageA(Hwnd(window), message, wParam, lParam);
}

// Unlike PostMessage, this returns after the window procedure has handled the message, with that
// procedure's result.
intptr_t Win32ShellPlatform::SendMessage(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return SendMessageA(Hwnd(window), message, wParam, lParam);
}

void Win32ShellPlatform::DestroyWindow(shell::WindowHandle window) { ::DestroyWindow(Hwnd(window)); }

void Win32ShellPlatform::PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

// A null cursor hides the pointer, which is what every kind but Arrow gets.
void Win32ShellPlatform::SetCursor(shell::CursorKind cursor) {
    ::SetCursor(cursor == shell::CursorKind::Arrow ? LoadCursorA(nullptr, IDC_ARROW) : nullptr);
}

intptr_t Win32ShellPlatform::DefaultHandling(shell::WindowHandle window, uint32_t message, uintptr_t wParam,
                                             intptr_t lParam) {
    return DefWindowProcA(Hwnd(window), message, wParam, lParam);
}

bool Win32ShellPlatform::RegisterWindowClass() {
    WNDCLASSA windowClass;
    // The zeroed fields matter too: without a class cursor the system does not put one back over
    // SetCursor's choice, and without a background brush it does not erase the window before
    // OpenGL draws.
    std::memset(&windowClass, 0, sizeof(windowClass));
    // CS_OWNDC gives the window one device context for its whole life, so the pixel format and the
    // OpenGL context stay tied to what GetDC returned.
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &SaverWndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance_;
    windowClass.lpszClassName = kSaverClassName;
    return RegisterClassA(&windowClass) != 0;
}

// These metrics cover the primary monitor, not the whole virtual desktop.
shell::Point Win32ShellPlatform::GetScreenSize() {
    shell::Point size;
    size.x = GetSystemMetrics(SM_CXSCREEN);
    size.y = GetSystemMetrics(SM_CYSCREEN);
    return size;
}

bool Win32ShellPlatform::GetWindowRect(shell::WindowHandle window, shell::Rect* rect) {
    RECT r = {0, 0, 0, 0};
    // *rect is written even on failure, then with zeros. Right and bottom lie just outside the
    // window, so the width is right - left.
    const bool ok = ::GetWindowRect(Hwnd(window), &r) != 0;
    rect->left = r.left;
    rect->top = r.top;
    rect->right = r.right;
    rect->bottom = r.bottom;
    return ok;
}

shell::WindowHandle Win32ShellPlatform::CreateSaverWindow(shell::RunMode mode, shell::WindowHandle parent, int width,
                                                          int height) {
    const bool preview = mode == shell::RunMode::Preview;
    // A child is clipped to its host and moves with it; a popup has no frame and covers what its
    // size says. The class must be registered before either can be created.
    const DWORD style = (preview ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
    const HWND window = CreateWindowExA(0, kSaverClassName, kSaverWindowName, style, 0, 0, width, height,
                                        preview ? Hwnd(parent) : nullptr, nullptr, instance_, nullptr);
    window_ = window;
    // Set only when a preview child exists, so EndIfHostIsGone has nothing to do in other modes or
    // after a failed creation.
    host_ = preview && window != nullptr ? Hwnd(parent) : nullptr;
    return Handle(window);
}

void Win32ShellPlatform::SetScreenSaverRunning(bool running) {
    UINT previous = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

shell::DeviceContext Win32ShellPlatform::GetDC(shell::WindowHandle window) {
    return reinterpret_cast<shell::DeviceContext>(::GetDC(Hwnd(window)));
}

int Win32ShellPlatform::ChoosePixelFormat(shell::DeviceContext dc) { return ChooseSaverPixelFormat(Hdc(dc)); }

bool Win32ShellPlatform::SetPixelFormat(shell::DeviceContext dc, int format) {
    PIXELFORMATDESCRIPTOR description;
    std::memset(&description, 0, sizeof(description));
    // The format was picked by number, so its description is fetched again for the call below.
    // This step must precede CreateContext, since WGL needs a pixel format on the device context,
    // and a window's format can be set only once.
    DescribePixelFormat(Hdc(dc), format, sizeof(description), &description);
    return ::SetPixelFormat(Hdc(dc), format, &description) != 0;
}

shell::RenderContext Win32ShellPlatform::CreateContext(shell::DeviceContext dc) {
    const HGLRC context = wglCreateContext(Hdc(dc));
    return reinterpret_cast<shell::RenderContext>(context);
}

bool Win32ShellPlatform::MakeCurrent(shell::DeviceContext dc, shell::RenderContext context) {
    // A zero context releases the thread's current one.
    return wglMakeCurrent(Hdc(dc), reinterpret_cast<HGLRC>(context)) != 0;
}

void Win32ShellPlatform::ShowWindow(shell::WindowHandle window, int showCommand) {
    ::ShowWindow(Hwnd(window), showCommand);
}

void Win32ShellPlatform::EndIfHostIsGone() {
    if (host_ == nullptr || IsWindow(host_)) return;
    // The host's process died and may leave our child behind (Wine does):
    // end as when the host destroys it. When the child went with the host,
    // its WM_DESTROY has posted the quit message already.
    host_ = nullptr;
    if (IsWindow(window_)) ::DestroyWindow(window_);
}

bool Win32ShellPlatform::PeekMessage(shell::Message* message) {
    // Runs before the queue is read, so a quit message posted while our window is destroyed can be
    // picked up by the peek below.
    EndIfHostIsGone();
    // The null window filter also lets through thread messages such as WM_QUIT, which belong to no
    // window. An empty queue leaves *message untouched.
    if (!PeekMessageA(&lastMessage_, nullptr, 0, 0, PM_REMOVE)) return false;
    message->window = Handle(lastMessage_.hwnd);
    message->message = lastMessage_.message;
    message->wParam = lastMessage_.wParam;
    message->lParam = lastMessage_.lParam;
    return true;
}

void Win32ShellPlatform::DispatchMessage(const shell::Message& message) {
    // The message as removed, time and cursor position included, unless the
    // caller hands in another one.
    MSG msg = lastMessage_;
    // Compares the four fields the shell carries; if all match, the stored message goes out whole.
    if (Handle(msg.hwnd) != message.window || msg.message != message.message || msg.wParam != message.wParam ||
        msg.lParam != message.lParam) {
        // The cursor position stays zero in a rebuilt message, and the time is that of the last
        // message retrieved.
        std::memset(&msg, 0, sizeof(msg));
        msg.hwnd = Hwnd(message.window);
        msg.message = message.message;
        msg.wParam = message.wParam;
        msg.lParam = message.lParam;
        msg.time = ::GetMessageTime();
    }
    // For a key press this posts a character message, which arrives through a later PeekMessage.
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void Win32ShellPlatform::SwapBuffers(shell::DeviceContext dc) { ::SwapBuffers(Hdc(dc)); }

void Win32ShellPlatform::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

// For the saver's own CS_OWNDC window this has no effect: the device context lasts as long as the
// window.
void Win32ShellPlatform::ReleaseDC(shell::WindowHandle window, shell::DeviceContext dc) {
    ::ReleaseDC(Hwnd(window), Hdc(dc));
}

void Win32ShellPlatform::DeleteContext(shell::RenderContext context) {
    wglDeleteContext(reinterpret_cast<HGLRC>(context));
}

// Blocks until the user closes the box.
void Win32ShellPlatform::ShowError(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }

}  // namespace vitrelle::win32
