// A small Win32 helper for the saver's tests under Wine: finds windows, posts
// messages, reports geometry and check boxes, hosts a preview window, and
// probes the pixel format the saver chooses. One command per run; prints
// its answer on standard output; exit code 0 on success, 1 otherwise.
//
//   wintool find TITLE                 HWND of the top-level window TITLE
//   wintool post HWND MSG WPARAM LPARAM
//   wintool rects HOST                 "host W H child W H" (or "child none")
//   wintool checks DIALOG              "1001=s 1011=s 1012=s 1013=s"
//   wintool center DIALOG ID           screen centre of a dialog control
//   wintool closebox HWND              screen point of the caption's close box
//   wintool host FILE W H              a host window; its HWND goes to FILE
//   wintool pixelformat                the saver's pixel format and buffers
//   wintool text TITLE                 the static texts of window TITLE (a message box)
//   wintool volatile PATH              makes HKEY_CURRENT_USER\PATH a volatile key
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/win32/win32_shell_platform.h"

namespace {

HWND ParseHwnd(const char* text) { return reinterpret_cast<HWND>(std::strtoull(text, nullptr, 0)); }

int Find(const char* title) {
    HWND window = FindWindowA(nullptr, title);
    if (window == nullptr) return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return 0;
}

int Post(char** argv) {
    const UINT message = UINT(std::strtoul(argv[1], nullptr, 0));
    const WPARAM wParam = WPARAM(std::strtoull(argv[2], nullptr, 0));
    const LPARAM lParam = LPARAM(std::strtoll(argv[3], nullptr, 0));
    return PostMessageA(ParseHwnd(argv[0]), message, wParam, lParam) ? 0 : 1;
}

int Rects(HWND host) {
    RECT hostRect;
    if (!GetWindowRect(host, &hostRect)) return 1;
    std::printf("host %ld %ld ", hostRect.right - hostRect.left, hostRect.bottom - hostRect.top);
    HWND child = FindWindowExA(host, nullptr, "OpenGL", "SaverWindow");
    RECT childRect;
    if (child == nullptr || !GetWindowRect(child, &childRect)) {
        std::printf("child none\n");
        return 0;
    }
    std::printf("child %ld %ld\n", childRect.right - childRect.left, childRect.bottom - childRect.top);
    return 0;
}

int Checks(HWND dialog) {
    if (!IsWindow(dialog)) return 1;
    const int ids[] = {1001, 1011, 1012, 1013};
    for (int id : ids) std::printf("%d=%u ", id, IsDlgButtonChecked(dialog, id));
    std::printf("\n");
    return 0;
}

int Center(HWND dialog, int id) {
    RECT rect;
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr || !GetWindowRect(control, &rect)) return 1;
    std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return 0;
}

int CloseBox(HWND window) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return 1;
    // Scan the top band of the frame for the point the window calls HTCLOSE.
    for (int y = rect.top; y < rect.top + 40 && y < rect.bottom; ++y)
        for (int x = rect.right - 1; x > rect.right - 80 && x > rect.left; --x)
            if (SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                std::printf("%d %d\n", x - 3, y + 3);
                return 0;
            }
    return 1;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

int Host(const char* file, int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &HostProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = "PreviewHost";
    if (!RegisterClassA(&windowClass)) return 1;
    HWND host = CreateWindowExA(0, "PreviewHost", "PreviewHost", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 30,
                                width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (host == nullptr) return 1;
    FILE* out = std::fopen(file, "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(host)));
    std::fclose(out);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

void Describe(const char* what, int format, const PIXELFORMATDESCRIPTOR& d) {
    std::printf("%s: format %d colour %d (r%d g%d b%d a%d) depth %d stencil %d accum %d flags 0x%lx%s%s%s\n", what,
                format, d.cColorBits, d.cRedBits, d.cGreenBits, d.cBlueBits, d.cAlphaBits, d.cDepthBits,
                d.cStencilBits, d.cAccumBits, d.dwFlags, (d.dwFlags & PFD_DOUBLEBUFFER) ? " double" : "",
                (d.dwFlags & PFD_GENERIC_FORMAT) ? " generic" : "", (d.dwFlags & PFD_SWAP_COPY) ? " swap-copy" : "");
}

bool ReadCentre(GLenum buffer, const GLubyte expected[3]) {
    GLubyte pixel[4] = {};
    glReadBuffer(buffer);
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return pixel[0] == expected[0] && pixel[1] == expected[1] && pixel[2] == expected[2];
}

int PixelFormat() {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PixelFormatProbe";
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowExA(0, "PixelFormatProbe", "PixelFormatProbe", WS_POPUP | WS_VISIBLE, 0, 0, 16, 16,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR request = vitrelle::win32::SaverPixelFormatRequest();
    const int asked = ChoosePixelFormat(dc, &request);
    PIXELFORMATDESCRIPTOR description = {};
    DescribePixelFormat(dc, asked, sizeof(description), &description);
    Describe("request as stated", asked, description);
    PIXELFORMATDESCRIPTOR chosen = {};
    const int format = vitrelle::win32::ChooseSaverPixelFormat(dc, &chosen);
    Describe("saver's choice", format, chosen);
    if (format == 0 || !SetPixelFormat(dc, format, &chosen)) return 1;
    HGLRC context = wglCreateContext(dc);
    if (context == nullptr || !wglMakeCurrent(dc, context)) return 1;
    std::printf("renderer: %s / %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    // Does a swap leave the swapped picture in GL_FRONT?
    const GLubyte red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
    glViewport(0, 0, 16, 16);
    glDrawBuffer(GL_BACK);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(dc);
    glFinish();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const bool frontHasSwap = ReadCentre(GL_FRONT, red);
    const bool backAsDrawn = ReadCentre(GL_BACK, green);
    std::printf("front holds the swapped picture: %s (back as drawn: %s)\n", frontHasSwap ? "yes" : "no",
                backAsDrawn ? "yes" : "no");

    // The copy the engine makes before a trail frame: back into front.
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_FRONT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 16, 0, 16, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glCopyPixels(0, 0, 16, 16, GL_COLOR);
    glFinish();
    std::printf("front after copying back into it: %s\n", ReadCentre(GL_FRONT, green) ? "as copied" : "wrong");

    // Depth test: a near quad drawn first must hide a far one drawn after it.
    glDrawBuffer(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_QUADS);
    glColor3ub(0, 255, 0);
    glVertex3f(0, 0, 0.5f), glVertex3f(16, 0, 0.5f), glVertex3f(16, 16, 0.5f), glVertex3f(0, 16, 0.5f);
    glColor3ub(255, 0, 0);
    glVertex3f(0, 0, -0.5f), glVertex3f(16, 0, -0.5f), glVertex3f(16, 16, -0.5f), glVertex3f(0, 16, -0.5f);
    glEnd();
    glFinish();
    const bool depthWorks = ReadCentre(GL_BACK, green);
    std::printf("depth test hides the far quad: %s\n", depthWorks ? "yes" : "no");

    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return chosen.cDepthBits > 0 && depthWorks ? 0 : 1;
}

struct Texts {
    std::string all;
};

BOOL CALLBACK AddStaticText(HWND child, LPARAM texts) {
    char className[32] = {};
    char text[1024] = {};
    GetClassNameA(child, className, sizeof(className));
    if (lstrcmpiA(className, "Static") == 0 && GetWindowTextA(child, text, sizeof(text)) > 0)
        reinterpret_cast<Texts*>(texts)->all += std::string(text) + "\n";
    return TRUE;
}

int Text(const char* title) {
    HWND window = FindWindowA(nullptr, title);
    if (window == nullptr) return 1;
    Texts texts;
    EnumChildWindows(window, &AddStaticText, reinterpret_cast<LPARAM>(&texts));
    std::printf("%s", texts.all.c_str());
    return texts.all.empty() ? 1 : 0;
}

// A key that lives only as long as the registry server: the system refuses
// to create a lasting key below it.
int Volatile(const char* path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 1;
    RegCloseKey(key);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* command = argv[1];
    if (!std::strcmp(command, "find") && argc == 3) return Find(argv[2]);
    if (!std::strcmp(command, "post") && argc == 6) return Post(argv + 2);
    if (!std::strcmp(command, "rects") && argc == 3) return Rects(ParseHwnd(argv[2]));
    if (!std::strcmp(command, "checks") && argc == 3) return Checks(ParseHwnd(argv[2]));
    if (!std::strcmp(command, "center") && argc == 4) return Center(ParseHwnd(argv[2]), std::atoi(argv[3]));
    if (!std::strcmp(command, "closebox") && argc == 3) return CloseBox(ParseHwnd(argv[2]));
    if (!std::strcmp(command, "host") && argc == 5) return Host(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (!std::strcmp(command, "pixelformat") && argc == 2) return PixelFormat();
    if (!std::strcmp(command, "text") && argc == 3) return Text(argv[2]);
    if (!std::strcmp(command, "volatile") && argc == 3) return Volatile(argv[2]);
    std::fprintf(stderr, "wintool: unknown command or arguments\n");
    return 2;
}
