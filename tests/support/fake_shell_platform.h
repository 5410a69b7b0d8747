// Fakes for the platform-neutral shell logic: a ShellPlatform that records
// every call in order and models the parts of Win32 the shell relies on
// (message queue, synchronous sends, DestroyWindow sending WM_DESTROY,
// DefWindowProc closing and destroying), an in-memory Registry, dialog
// controls, and a scripted FrameRenderer factory. No display needed.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shell/config_dialog.h"
#include "shell/frame_renderer.h"
#include "shell/password_services.h"
#include "shell/registry.h"
#include "shell/shell_platform.h"
#include "shell/shell_state.h"
#include "shell/types.h"

namespace vitrelle::test {

using shell::WindowHandle;

// "WM_CLOSE" and the like; unknown numbers in hex.
std::string MessageName(uint32_t message);

// The entries of `calls` whose name (text before '(') is one of `names`.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& names);
// How many entries of `calls` are exactly `entry`.
int Count(const std::vector<std::string>& calls, const std::string& entry);

class FakeShellPlatform : public shell::ShellPlatform, public shell::PasswordServices {
public:
    static constexpr WindowHandle kSaverWindow = 77;
    static constexpr shell::DeviceContext kDc = 0xDC;
    static constexpr shell::RenderContext kContext = 0xCC;

    struct Library {
        shell::LibraryHandle handle = 0;
        std::set<std::string> exports;
    };

    FakeShellPlatform();

    // Every call in order, e.g. "PostMessage(77,WM_CLOSE,0,0)",
    // "Proc(77,WM_KEYDOWN,0,0)" when the window procedure is entered.
    std::vector<std::string> calls;

    // Input and time.
    shell::Point cursor;
    uint32_t tick = 0;
    // Added to `tick` after each GetTickCount.
    uint32_t tickStep = 0;

    // The password services.
    bool ntFamily = false;
    std::map<std::string, Library> libraries;  // the names that load
    int verifyResult = 0;
    // Runs inside VerifyScreenSavePwd, as if the dialog were open (before
    // the result is taken); may post, send and pump messages.
    std::function<void()> whileVerifying;
    int verifyCalls = 0;
    void AddPasswordCpl(bool withExport = true);
    void AddMprDll(bool withExport = true);

    // The window and its context.
    bool registerSucceeds = true;
    bool createSucceeds = true;
    int pixelFormat = 7;  // ChoosePixelFormat's answer; 0 = none fits
    bool setPixelFormatSucceeds = true;
    bool createContextSucceeds = true;
    bool makeCurrentSucceeds = true;
    shell::Point screenSize{1280, 1024};
    std::map<WindowHandle, shell::Rect> hostWindows;  // windows that exist besides ours
    // The saver window is alive from creation until DestroyWindow.
    bool windowAlive = false;
    bool windowEverCreated = false;

    // The thread's message queue.
    std::deque<shell::Message> queue;
    // The frame loop ends with a failure once PeekMessage has been called
    // this often (a safety net: no test loops forever).
    int peekLimit = 10000;
    int peekCalls = 0;
    // Removes and dispatches every waiting message except WM_QUIT (which
    // stays queued), as a modal dialog's loop would. Returns how many were
    // dispatched.
    int PumpQueue();

    // What DefaultHandling returns (after its WM_CLOSE / SC_CLOSE work).
    intptr_t defaultResult = 0;

    // Runs the window procedure directly, as a message the system sends.
    intptr_t Deliver(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // ShellPlatform and PasswordServices.
    shell::Point GetCursorPos() override;
    uint32_t GetTickCount() override;
    void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void DestroyWindow(WindowHandle window) override;
    void PostQuitMessage(int exitCode) override;
    void SetCursor(shell::CursorKind cursor) override;
    intptr_t DefaultHandling(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool IsNtFamily() override;
    shell::LibraryHandle LoadSystemLibrary(const char* name) override;
    void* GetProcAddress(shell::LibraryHandle library, const char* name) override;
    void FreeLibrary(shell::LibraryHandle library) override;
    int CallVerifyScreenSavePwd(void* proc, WindowHandle parent) override;
    void CallPwdChangePassword(void* proc, const char* provider, WindowHandle parent) override;
    bool RegisterWindowClass() override;
    shell::Point GetScreenSize() override;
    bool GetWindowRect(WindowHandle window, shell::Rect* rect) override;
    WindowHandle CreateSaverWindow(shell::RunMode mode, WindowHandle parent, int width, int height) override;
    void SetScreenSaverRunning(bool running) override;
    shell::DeviceContext GetDC(WindowHandle window) override;
    int ChoosePixelFormat(shell::DeviceContext dc) override;
    bool SetPixelFormat(shell::DeviceContext dc, int format) override;
    shell::RenderContext CreateContext(shell::DeviceContext dc) override;
    bool MakeCurrent(shell::DeviceContext dc, shell::RenderContext context) override;
    void ShowWindow(WindowHandle window, int showCommand) override;
    bool PeekMessage(shell::Message* message) override;
    void DispatchMessage(const shell::Message& message) override;
    void SwapBuffers(shell::DeviceContext dc) override;
    void Sleep(uint32_t milliseconds) override;
    void SleepMicroseconds(uint32_t microseconds) override;
    void ReleaseDC(WindowHandle window, shell::DeviceContext dc) override;
    void DeleteContext(shell::RenderContext context) override;
    void ShowError(const char* text) override;

private:
    // The window procedure for a message to `window`; a window that does not
    // (or no longer) exist gets nothing ("Dropped(...)" is recorded).
    intptr_t CallProc(const char* how, WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    bool Exists(WindowHandle window) const;
    int verifyDepth_ = 0;
};

// Key -> value name -> bytes. Keys are the full paths the shell names.
class FakeRegistry : public shell::Registry {
public:
    std::map<std::string, std::map<std::string, std::vector<uint8_t>>> keys;
    std::vector<std::string> calls;
    bool createFails = false;
    bool setFails = false;    // every SetDword fails
    bool closeFails = false;  // CloseKey cannot store the changes

    void SetDwordValue(const std::string& key, const std::string& name, uint32_t value);
    // The stored value as a little-endian DWORD; fails the test if it is not 4 bytes.
    uint32_t Dword(const std::string& key, const std::string& name) const;
    bool Has(const std::string& key, const std::string& name) const;

    bool OpenKey(const char* path, shell::RegistryKey* key) override;
    bool CreateKey(const char* path, shell::RegistryKey* key) override;
    bool QueryValue(shell::RegistryKey key, const char* name, uint8_t* data, uint32_t* size) override;
    bool SetDword(shell::RegistryKey key, const char* name, uint32_t value) override;
    bool CloseKey(shell::RegistryKey key) override;
    std::string LastError() const override { return lastError_; }

private:
    std::string lastError_;
    std::map<std::string, std::map<std::string, std::vector<uint8_t>>> beforeClose_;
    std::vector<std::string> handles_;  // handle h names handles_[h - 1]
    shell::RegistryKey Handle(const std::string& path);
};

class FakeDialog : public shell::DialogControls {
public:
    std::map<int, unsigned> state;
    std::vector<std::string> calls;
    std::vector<std::string>* alsoLog = nullptr;  // e.g. the registry's calls, for the order of both
    bool ended = false;
    intptr_t result = -1;

    void CheckDlgButton(int id, unsigned checkState) override;
    unsigned IsDlgButtonChecked(int id) override;
    void EndDialog(intptr_t dialogResult) override;
};

// The engine as the frame loop sees it, made by FakeRendererFactory. One
// script per test: Reset() it in SetUp.
struct RendererScript {
    // Where creation, frames and deletion are recorded as well ("Engine(w,h,t)",
    // "RenderFrame(flags)", "Resize(w,h)", "~Engine"); usually the fake platform's calls.
    std::vector<std::string>* log = nullptr;
    int created = 0;
    int deleted = 0;
    int width = -1, height = -1;
    uint32_t scopeTypes = 0xDEADBEEF;
    std::vector<uint32_t> flags;  // each RenderFrame's flags word
    std::vector<bool> results;    // RenderFrame's answers in order; true after the end
    // Runs after frame n (1-based) is rendered, before RenderFrame returns;
    // a test ends the loop from here (post a message, destroy the window).
    std::function<void(int frame)> afterFrame;
};
RendererScript& Renderer();
void ResetRenderer(std::vector<std::string>* log);
std::unique_ptr<shell::FrameRenderer> FakeRendererFactory(int width, int height, uint32_t scopeTypes);

// Fresh shell state wired to the fakes: platform, registry, a settings
// record with the defaults, the run mode.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void UseMode(shell::RunMode mode) { shell::Shell().runMode = mode; }
    // As the system does while creating the saver window: WM_CREATE.
    void CreateWindow();

    FakeShellPlatform platform_;
    FakeRegistry registry_;
    shell::SaverSettings settings_;
};

}  // namespace vitrelle::test
