/*
 * Stands in for Win32, the registry, the dialog controls and the engine while the real window
 * procedure runs, and records calls as text entries that tests compare. Posted messages wait in
 * `queue` until PeekMessage or PumpQueue takes them out; sent ones go straight through CallProc
 * into SaverWindowProc, which can call back into the same fake. `windowAlive` decides whether a
 * message arrives or is recorded as dropped. The renderer script is process-wide, because the
 * factory's arguments carry no test object, so ShellTest resets it before and after each test and
 * points its log at the platform's calls, which gives one common order.
 */
#include "tests/support/fake_shell_platform.h"

#include <cstdio>
#include <cstring>

#include "shell/window_proc.h"

namespace vitrelle::test {

using namespace shell;

std::string MessageName(uint32_t message) {
    switch (message) {
    case kWmCreate: return "WM_CREATE";
    case kWmDestroy: return "WM_DESTROY";
    case kWmSize: return "WM_SIZE";
    case kWmActivate: return "WM_ACTIVATE";
    case kWmClose: return "WM_CLOSE";
    case kWmQuit: return "WM_QUIT";
    case kWmActivateApp: return "WM_ACTIVATEAPP";
    case kWmSetCursor: return "WM_SETCURSOR";
    case kWmNcActivate: return "WM_NCACTIVATE";
    case kWmKeyDown: return "WM_KEYDOWN";
    case kWmSysKeyDown: return "WM_SYSKEYDOWN";
    case kWmInitDialog: return "WM_INITDIALOG";
    case kWmCommand: return "WM_COMMAND";
    case kWmSysCommand: return "WM_SYSCOMMAND";
    case kWmMouseMove: return "WM_MOUSEMOVE";
    case kWmLButtonDown: return "WM_LBUTTONDOWN";
    case kWmRButtonDown: return "WM_RBUTTONDOWN";
    case kWmMButtonDown: return "WM_MBUTTONDOWN";
    default: {
        // Room for the longest result: "0x", eight hex digits and the terminator make 11
        // characters. Short numbers are padded to four digits, so 0x113 becomes "0x0113".
        char text[16];
        std::snprintf(text, sizeof(text), "0x%04X", unsigned(message));
        return text;
    }
    }
}

namespace {

// One overload per integer type in the records keeps the sign right: an lParam of -1 is written
// "-1", while a wParam with the same bits becomes a large positive number.
std::string Num(uintptr_t value) { return std::to_string(value); }
std::string Num(intptr_t value) { return std::to_string(value); }
std::string Num(int value) { return std::to_string(value); }
std::string Num(uint32_t value) { return std::to_string(value); }

// The exact text matters, down to the missing spaces after the commas: Count compares whole
// entries and Only cuts the name off at the first '('.
std::string MessageCall(const char* name, WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return std::string(name) + "(" + Num(window) + "," + MessageName(message) + "," + Num(wParam) + "," + Num(lParam) + ")";
}

const char* ModeName(RunMode mode) {
    switch (mode) {
    case RunMode::NoAction: return "None";
    case RunMode::Configure: return "Configure";
    case RunMode::ChangePassword: return "ChangePassword";
    case RunMode::Preview: return "Preview";
    case RunMode::Saver: return "Saver";
    }
    // Reached only by a value outside the enumerators above; the switch has no default.
    return "?";
}

}  // namespace

// Keeps the order and the repetitions of `calls`, so the result can be compared as a sequence.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        // An entry without '(' is its own name: find gives npos and substr then returns the whole
        // text, so "~Engine" is matched by "~Engine".
        const std::string name = call.substr(0, call.find('('));
        for (const std::string& wanted : names)
            if (name == wanted) {
                kept.push_back(call);
                // One match is enough; without this a name listed twice in `names` would keep the
                // entry twice.
                break;
            }
    }
    return kept;
}

int Count(const std::vector<std::string>& calls, const std::string& entry) {
    int n = 0;
    for (const std::string& call : calls) n += call == entry;
    return n;
}

// ---------------------------------------------------------------------------
// FakeShellPlatform

FakeShellPlatform::FakeShellPlatform() = default;

// Without the export the library still loads, but GetProcAddress answers null for it. The handle
// must not be 0, which LoadSystemLibrary returns for a library it does not find.
void FakeShellPlatform::AddPasswordCpl(bool withExport) {
    Library& library = libraries["PASSWORD.CPL"];
    library.handle = 0x100;
    if (withExport) library.exports.insert("VerifyScreenSavePwd");
}

void FakeShellPlatform::AddMprDll(bool withExport) {
    Library& library = libraries["MPR.DLL"];
    // Must differ from the other library's 0x100, because GetProcAddress finds a library by its
    // handle alone.
    library.handle = 0x200;
    if (withExport) library.exports.insert("PwdChangePasswordA");
}

// Only the saver window counts. The windows in `hostWindows` have no procedure here, so messages
// to them are dropped.
bool FakeShellPlatform::Exists(WindowHandle window) const { return window == kSaverWindow && windowAlive; }

intptr_t FakeShellPlatform::CallProc(const char* how, WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
    // Recorded before the procedure runs, so whatever the procedure calls appears after its cause.
    // A dropped message leaves two entries, this one and "Dropped".
    calls.push_back(MessageCall(how, window, message, wParam, lParam));
    if (!Exists(window)) {
        calls.push_back(MessageCall("Dropped", window, message, wParam, lParam));
        return 0;
    }
    return SaverWindowProc(window, message, wParam, lParam);
}

// Unlike CallProc, this records nothing for a message that arrives; `calls` then holds just what
// the procedure did in response.
intptr_t FakeShellPlatform::Deliver(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!Exists(kSaverWindow)) {
        calls.push_back(MessageCall("Dropped", kSaverWindow, message, wParam, lParam));
        return 0;
    }
    return SaverWindowProc(kSaverWindow, message, wParam, lParam);
}

int FakeShellPlatform::PumpQueue() {
    int dispatched = 0;
    std::deque<Message> quits;
    // The queue is looked at afresh on each pass, so messages posted by a handler are dispatched
    // in the same pump. With WM_QUIT and WM_KEYDOWN waiting, and a handler that posts one
    // WM_CLOSE, two are dispatched and WM_QUIT remains.
    while (!queue.empty()) {
        const Message message = queue.front();
        // Taken out before it is dispatched, so that a handler that pumps the queue itself does
        // not meet the same message again.
        queue.pop_front();
        if (message.message == kWmQuit) {
            // Set aside rather than put back at once, which would keep the queue from ever
            // becoming empty and the loop from ending.
            quits.push_back(message);
            continue;
        }
        DispatchMessage(message);
        ++dispatched;
    }
    queue.insert(queue.begin(), quits.begin(), quits.end());
    return dispatched;
}

Point FakeShellPlatform::GetCursorPos() {
    calls.push_back("GetCursorPos()");
    return cursor;
}

uint32_t FakeShellPlatform::GetTickCount() {
    calls.push_back("GetTickCount()");
    // The caller gets the time before the step: with tick 1000 and tickStep 16, successive calls
    // return 1000, 1016, 1032.
    const uint32_t now = tick;
    tick += tickStep;
    return now;
}

void FakeShellPlatform::PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    calls.push_back(MessageCall("PostMessage", window, message, wParam, lParam));
    // Queued even if the window is gone; whether it exists is checked when the message is
    // dispatched.
    queue.push_back(Message{window, message, wParam, lParam});
}

intptr_t FakeShellPlatform::SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The procedure has finished when this returns, ahead of anything still waiting in `queue`.
    return CallProc("SendMessage", window, message, wParam, lParam);
}

// Messages already queued for the window stay there and are recorded as dropped when dispatched
// later. WM_DESTROY goes to the procedure directly and leaves no entry of its own.
void FakeShellPlatform::DestroyWindow(WindowHandle window) {
    calls.push_back("DestroyWindow(" + Num(window) + ")");
    if (!Exists(window)) {
        ADD_FAILURE() << "DestroyWindow of a window that does not exist: " << window;
        return;
    }
    // As Win32: WM_DESTROY is sent while the window still exists; afterwards
    // nothing reaches it any more.
    SaverWindowProc(window, kWmDestroy, 0, 0);
    windowAlive = false;
}

void FakeShellPlatform::PostQuitMessage(int exitCode) {
    calls.push_back("PostQuitMessage(" + Num(exitCode) + ")");
    // Goes to the back of the queue, so PeekMessage hands out earlier posted messages first. The
    // exit code travels in wParam, and window 0 means it belongs to no window.
    queue.push_back(Message{0, kWmQuit, uintptr_t(exitCode), 0});
}

void FakeShellPlatform::SetCursor(CursorKind kind) {
    calls.push_back(kind == CursorKind::Hidden ? "SetCursor(Hidden)" : "SetCursor(Arrow)");
}

intptr_t FakeShellPlatform::DefaultHandling(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    calls.push_back(MessageCall("Default", window, message, wParam, lParam));
    // DefWindowProc: WM_CLOSE destroys the window; the system menu's close
    // command sends WM_CLOSE; the rest needs nothing here.
    if (message == kWmClose) DestroyWindow(window);
    // Windows uses the low four bits of a system command itself, so they are masked off before
    // comparing: 0xF063 counts as 0xF060. The send is synchronous, so the window may already be
    // gone when this returns.
    if (message == kWmSysCommand && (wParam & 0xFFF0) == kScClose) SendMessage(window, kWmClose, 0, 0);
    return defaultResult;
}

bool FakeShellPlatform::IsNtFamily() {
    calls.push_back("IsNtFamily()");
    return ntFamily;
}

LibraryHandle FakeShellPlatform::LoadSystemLibrary(const char* name) {
    calls.push_back(std::string("LoadSystemLibrary(") + name + ")");
    // The name must match the map's key exactly, including upper and lower case.
    const auto found = libraries.find(name);
    return found == libraries.end() ? 0 : found->second.handle;
}

void* FakeShellPlatform::GetProcAddress(LibraryHandle library, const char* name) {
    calls.push_back("GetProcAddress(" + Num(library) + "," + name + ")");
    for (auto& [libraryName, entry] : libraries) {
        if (entry.handle != library) continue;
        const auto found = entry.exports.find(name);
        // A missing export is an ordinary answer that the shell has to cope with; an unknown
        // handle, below, fails the test.
        if (found == entry.exports.end()) return nullptr;
        // The set's element stands for the export's address.
        return const_cast<std::string*>(&*found);
    }
    ADD_FAILURE() << "GetProcAddress on a library that was not loaded: " << library;
    return nullptr;
}

// Only recorded: the entry stays in `libraries`, so the same library can be loaded again.
void FakeShellPlatform::FreeLibrary(LibraryHandle library) { calls.push_back("FreeLibrary(" + Num(library) + ")"); }

int FakeShellPlatform::CallVerifyScreenSavePwd(void* proc, WindowHandle parent) {
    calls.push_back("VerifyScreenSavePwd(" + Num(parent) + ")");
    // Undoes the cast in GetProcAddress, so `proc` must be null or a pointer that function
    // returned.
    const std::string* name = static_cast<const std::string*>(proc);
    EXPECT_TRUE(name != nullptr && *name == "VerifyScreenSavePwd") << "called through another export";
    // Counts refused nested calls too, since it comes before the depth check.
    ++verifyCalls;
    // The service's dialog is modal: a second one from inside the first is
    // a fault of the caller. Do not run the script again (no endless nesting).
    if (verifyDepth_ > 0) {
        ADD_FAILURE() << "VerifyScreenSavePwd entered again while its dialog is open";
        return 0;
    }
    ++verifyDepth_;
    if (whileVerifying) whileVerifying();
    --verifyDepth_;
    // Closes the bracket opened by the first entry: what stands between the two happened while the
    // dialog was open.
    calls.push_back("VerifyScreenSavePwd returns " + Num(verifyResult));
    return verifyResult;
}

void FakeShellPlatform::CallPwdChangePassword(void* proc, const char* provider, WindowHandle parent) {
    calls.push_back(std::string("PwdChangePasswordA(") + provider + "," + Num(parent) + ")");
    const std::string* name = static_cast<const std::string*>(proc);
    EXPECT_TRUE(name != nullptr && *name == "PwdChangePasswordA") << "called through another export";
}

bool FakeShellPlatform::RegisterWindowClass() {
    calls.push_back("RegisterWindowClass()");
    return registerSucceeds;
}

Point FakeShellPlatform::GetScreenSize() {
    calls.push_back("GetScreenSize()");
    return screenSize;
}

bool FakeShellPlatform::GetWindowRect(WindowHandle window, Rect* rect) {
    calls.push_back("GetWindowRect(" + Num(window) + ")");
    const auto found = hostWindows.find(window);
    // `*rect` is left untouched when the window is unknown.
    if (found == hostWindows.end()) return false;
    *rect = found->second;
    return true;
}

WindowHandle FakeShellPlatform::CreateSaverWindow(RunMode mode, WindowHandle parent, int width, int height) {
    calls.push_back(std::string("CreateSaverWindow(") + ModeName(mode) + "," + Num(parent) + "," + Num(width) + "," +
                    Num(height) + ")");
    // A refused creation leaves `windowAlive` alone and sends no WM_CREATE.
    if (!createSucceeds) return 0;
    // A child window needs a parent that exists.
    if (mode == RunMode::Preview && hostWindows.count(parent) == 0) return 0;
    EXPECT_FALSE(windowAlive) << "a second saver window";
    // Must be set before WM_CREATE is sent, or CallProc would drop that message.
    windowAlive = true;
    windowEverCreated = true;
    CallProc("Proc", kSaverWindow, kWmCreate, 0, 0);
    return kSaverWindow;
}

void FakeShellPlatform::SetScreenSaverRunning(bool running) {
    calls.push_back(std::string("SetScreenSaverRunning(") + (running ? "1" : "0") + ")");
}

DeviceContext FakeShellPlatform::GetDC(WindowHandle window) {
    calls.push_back("GetDC(" + Num(window) + ")");
    return kDc;
}

int FakeShellPlatform::ChoosePixelFormat(DeviceContext dc) {
    calls.push_back("ChoosePixelFormat(" + Num(dc) + ")");
    return pixelFormat;
}

bool FakeShellPlatform::SetPixelFormat(DeviceContext dc, int format) {
    calls.push_back("SetPixelFormat(" + Num(dc) + "," + Num(format) + ")");
    return setPixelFormatSucceeds;
}

RenderContext FakeShellPlatform::CreateContext(DeviceContext dc) {
    calls.push_back("CreateContext(" + Num(dc) + ")");
    return createContextSucceeds ? kContext : 0;
}

bool FakeShellPlatform::MakeCurrent(DeviceContext dc, RenderContext context) {
    calls.push_back("MakeCurrent(" + Num(dc) + "," + Num(context) + ")");
    // Releasing the current context (context 0) succeeds even when `makeCurrentSucceeds` is false;
    // the switch affects only making a context current.
    return context == 0 || makeCurrentSucceeds;
}

void FakeShellPlatform::ShowWindow(WindowHandle window, int showCommand) {
    calls.push_back("ShowWindow(" + Num(window) + "," + Num(showCommand) + ")");
}

bool FakeShellPlatform::PeekMessage(Message* message) {
    // With a limit of 10000, call 10001 reports the failure and returns WM_QUIT; later calls
    // return WM_QUIT without reporting again. PumpQueue does not add to this count.
    if (++peekCalls > peekLimit) {
        if (peekCalls == peekLimit + 1) ADD_FAILURE() << "the frame loop did not end after " << peekLimit << " passes";
        *message = Message{0, kWmQuit, 0, 0};
        return true;
    }
    if (queue.empty()) {
        calls.push_back("Peek(none)");
        return false;
    }
    *message = queue.front();
    queue.pop_front();
    calls.push_back("Peek(" + MessageName(message->message) + ")");
    return true;
}

void FakeShellPlatform::DispatchMessage(const Message& message) {
    CallProc("Dispatch", message.window, message.message, message.wParam, message.lParam);
}

void FakeShellPlatform::SwapBuffers(DeviceContext dc) { calls.push_back("SwapBuffers(" + Num(dc) + ")"); }

// Neither waits nor moves `tick`; a test that needs time to pass changes `tick` or sets
// `tickStep`.
void FakeShellPlatform::Sleep(uint32_t milliseconds) { calls.push_back("Sleep(" + Num(milliseconds) + ")"); }

void FakeShellPlatform::SleepMicroseconds(uint32_t microseconds) {
    calls.push_back("SleepMicroseconds(" + Num(microseconds) + ")");
}

void FakeShellPlatform::ReleaseDC(WindowHandle window, DeviceContext dc) {
    calls.push_back("ReleaseDC(" + Num(window) + "," + Num(dc) + ")");
}

void FakeShellPlatform::DeleteContext(RenderContext context) { calls.push_back("DeleteContext(" + Num(context) + ")"); }

void FakeShellPlatform::ShowError(const char* text) { calls.push_back(std::string("ShowError(") + text + ")"); }

// ---------------------------------------------------------------------------
// FakeRegistry

void FakeRegistry::SetDwordValue(const std::string& key, const std::string& name, uint32_t value) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12. A key or value that does not exist
    // yet is created, without an entry in `calls`.
    keys[key][name] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

uint32_t FakeRegistry::Dword(const std::string& key, const std::string& name) const {
    const auto k = keys.find(key);
    if (k == keys.end()) {
        ADD_FAILURE() << "no key " << key;
        return 0;
    }
    const auto v = k->second.find(name);
    if (v == k->second.end() || v->second.size() != 4) {
        ADD_FAILURE() << "no DWORD " << name << " in " << key;
        return 0;
    }
    const std::vector<uint8_t>& b = v->second;
    // Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool FakeRegistry::Has(const std::string& key, const std::string& name) const {
    const auto k = keys.find(key);
    // Uses find rather than operator[], which would create the key being asked about.
    return k != keys.end() && k->second.count(name) != 0;
}

RegistryKey FakeRegistry::Handle(const std::string& path) {
    handles_.push_back(path);
    // The size after the append is the handle, so the first is 1 and 0 stays invalid. Opening one
    // path twice gives two handles for the same key.
    return RegistryKey(handles_.size());
}

bool FakeRegistry::OpenKey(const char* path, RegistryKey* key) {
    calls.push_back(std::string("OpenKey(") + path + ")");
    if (keys.count(path) == 0) return false;
    *key = Handle(path);
    return true;
}

bool FakeRegistry::CreateKey(const char* path, RegistryKey* key) {
    calls.push_back(std::string("CreateKey(") + path + ")");
    if (createFails) {
        lastError_ = std::string("HKEY_CURRENT_USER\\") + path + ": creation refused";
        return false;
    }
    // Taken before the key is added, so a failed close also removes a key that this call created.
    // `closeFails` must therefore be set before CreateKey for CloseKey to have the right state to
    // return to.
    if (closeFails) beforeClose_ = keys;
    // Creates an empty key, or leaves an existing one with its values.
    keys[path];
    *key = Handle(path);
    return true;
}

bool FakeRegistry::QueryValue(RegistryKey key, const char* name, uint8_t* data, uint32_t* size) {
    calls.push_back(std::string("QueryValue(") + name + ")");
    if (key == 0 || key > handles_.size()) {
        ADD_FAILURE() << "QueryValue on a key that is not open";
        return false;
    }
    const auto& values = keys[handles_[key - 1]];
    const auto found = values.find(name);
    if (found == values.end()) return false;
    // `size` is both input and output: the room available is saved before the value's real size
    // replaces it. For a 4-byte value and room for 2, the caller gets false, a size of 4 and
    // untouched data.
    const uint32_t capacity = *size;
    *size = uint32_t(found->second.size());
    if (found->second.size() > capacity) return false;  // ERROR_MORE_DATA
    std::memcpy(data, found->second.data(), found->second.size());
    return true;
}

bool FakeRegistry::SetDword(RegistryKey key, const char* name, uint32_t value) {
    // Recorded before the checks, so refused attempts show up in `calls` as well.
    calls.push_back(std::string("SetDword(") + name + "," + std::to_string(value) + ")");
    if (key == 0 || key > handles_.size()) {
        ADD_FAILURE() << "SetDword on a key that is not open";
        return false;
    }
    if (setFails) {
        lastError_ = "HKEY_CURRENT_USER\\" + handles_[key - 1] + ": setting " + name + " refused";
        return false;
    }
    SetDwordValue(handles_[key - 1], name, value);
    return true;
}

bool FakeRegistry::CloseKey(RegistryKey) {
    calls.push_back("CloseKey()");
    if (!closeFails) return true;
    // Puts back the whole store as it was at the last CreateKey, not just the key being closed.
    keys = beforeClose_;  // nothing of it was stored
    lastError_ = "the store: changes not stored";
    return false;
}

// ---------------------------------------------------------------------------
// FakeDialog

void FakeDialog::CheckDlgButton(int id, unsigned checkState) {
    // The same text goes to both lists: `calls` shows the dialog alone, `alsoLog` its place among
    // another fake's calls.
    if (alsoLog) alsoLog->push_back("CheckDlgButton(" + std::to_string(id) + "," + std::to_string(checkState) + ")");
    calls.push_back("CheckDlgButton(" + std::to_string(id) + "," + std::to_string(checkState) + ")");
    state[id] = checkState;
}

unsigned FakeDialog::IsDlgButtonChecked(int id) {
    if (alsoLog) alsoLog->push_back("IsDlgButtonChecked(" + std::to_string(id) + ")");
    calls.push_back("IsDlgButtonChecked(" + std::to_string(id) + ")");
    const auto found = state.find(id);
    // A control that was never set reads as unchecked.
    return found == state.end() ? kBstUnchecked : found->second;
}

void FakeDialog::EndDialog(intptr_t dialogResult) {
    if (alsoLog) alsoLog->push_back("EndDialog(" + std::to_string(dialogResult) + ")");
    calls.push_back("EndDialog(" + std::to_string(dialogResult) + ")");
    // A second call fails the test but does not stop it, and its result replaces the first.
    EXPECT_FALSE(ended) << "EndDialog twice";
    ended = true;
    result = dialogResult;
}

// ---------------------------------------------------------------------------
// The scripted renderer

namespace {

// Shared by the factory, which has no parameter for it, and by the renderers the factory makes.
RendererScript gRenderer;

class FakeRenderer : public FrameRenderer {
public:
    ~FakeRenderer() override {
        ++gRenderer.deleted;
        if (gRenderer.log) gRenderer.log->push_back("~Engine");
    }
    bool RenderFrame(uint32_t flags) override {
        gRenderer.flags.push_back(flags);
        if (gRenderer.log) {
            char text[32];
            std::snprintf(text, sizeof(text), "RenderFrame(0x%X)", unsigned(flags));
            gRenderer.log->push_back(text);
        }
        // The flags were stored above, so their count is the 1-based number of this frame. It runs
        // on across renderers until ResetRenderer.
        const size_t frame = gRenderer.flags.size();
        // With results {true, false}, frame 2 returns false and frame 3, past the end, returns
        // true.
        const bool result = frame <= gRenderer.results.size() ? bool(gRenderer.results[frame - 1]) : true;
        // Called after the answer is fixed, so a callback that changes `results` affects later
        // frames only.
        if (gRenderer.afterFrame) gRenderer.afterFrame(int(frame));
        return result;
    }
    void Resize(int width, int height) override {
        if (gRenderer.log) gRenderer.log->push_back("Resize(" + std::to_string(width) + "," + std::to_string(height) + ")");
    }
};

}  // namespace

RendererScript& Renderer() { return gRenderer; }

void ResetRenderer(std::vector<std::string>* log) {
    // Replaces the whole script, including `afterFrame`, whose captures may refer to objects of
    // the previous test.
    gRenderer = RendererScript();
    gRenderer.log = log;
}

std::unique_ptr<FrameRenderer> FakeRendererFactory(int width, int height, uint32_t scopeTypes) {
    ++gRenderer.created;
    gRenderer.width = width;
    gRenderer.height = height;
    gRenderer.scopeTypes = scopeTypes;
    if (gRenderer.log)
        gRenderer.log->push_back("Engine(" + std::to_string(width) + "," + std::to_string(height) + "," +
                                 std::to_string(scopeTypes) + ")");
    return std::make_unique<FakeRenderer>();
}

// ---------------------------------------------------------------------------
// ShellTest

void ShellTest::SetUp() {
    ResetShellStateForTest();
    // The renderer writes into the platform's list, so a test can check, for instance, that a
    // frame is rendered before SwapBuffers.
    ResetRenderer(&platform_.calls);
    ShellState& shell = Shell();
    shell.platform = &platform_;
    shell.passwords = &platform_;
    shell.registry = &registry_;
    shell.settings = &settings_;
}

void ShellTest::TearDown() {
    ResetShellStateForTest();
    // `gRenderer` outlives the fixture, so it must not keep a pointer to platform_.calls.
    ResetRenderer(nullptr);
}

// Skips CreateSaverWindow, so `calls` has no entry for the creation itself, only for what the
// procedure does on WM_CREATE. The window is marked alive first, so that messages the procedure
// sends to it arrive.
void ShellTest::CreateWindow() {
    platform_.windowAlive = true;
    platform_.windowEverCreated = true;
    SaverWindowProc(FakeShellPlatform::kSaverWindow, kWmCreate, 0, 0);
}

}  // namespace vitrelle::test
