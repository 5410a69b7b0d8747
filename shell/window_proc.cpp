/*
 * Handles the messages of the saver and preview windows and decides when the saver may close.
 * Input or lost activation calls RequestClose, which posts a close message; HandleClose then
 * destroys the window at once or after a password check. Destruction posts the quit message that
 * ends the frame loop. The checkingPassword flag, held in the shared settings, keeps input during
 * the check from asking for another close.
 */
#include "shell/window_proc.h"

#include <cstdlib>

#include "shell/frame_renderer.h"
#include "shell/shell_state.h"

namespace vitrelle::shell {
namespace {

ShellPlatform& Platform() { return *Shell().platform; }
SaverSettings& Settings() { return *Shell().settings; }

intptr_t Default(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Platform().DefaultHandling(window, message, wParam, lParam);
}

// Absolute difference without overflow: positions are 32-bit signed.
int64_t Distance(int32_t a, int32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }

// Acts only on a close that RequestClose has marked, and not while a check is already running.
void HandleClose() {
    SaverSettings& settings = Settings();
    if (settings.closeRequested == 0 || settings.checkingPassword == 1) return;
    ShellPlatform& platform = Platform();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // is 512 ms.
    const uint32_t elapsed = platform.GetTickCount() - settings.startTick;
    const uint32_t grace = settings.passwordDelay * 1000u;
    const WindowHandle window = settings.window;
    // Within the delay no password is asked. With a delay of 15 the limit is 15000 ms, and exactly
    // 15000 still counts as within.
    if (elapsed <= grace) {
        platform.DestroyWindow(window);
        return;
    }
    BeginPasswordCheck();
    const bool verified = VerifySaverPassword(window);
    EndPasswordCheck();
    if (verified) platform.DestroyWindow(window);
}

intptr_t SaverProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    SaverSettings& settings = Settings();
    const bool checking = settings.checkingPassword == 1;
    switch (message) {
    case kWmActivate:
    case kWmActivateApp:
    case kWmNcActivate:
        // All three messages report lost activation as a zero low word. A password dialog takes
        // activation itself, so this is ignored during the check.
        if (!checking && LowWord(wParam) == kWaInactive) RequestClose();
        break;
    case kWmClose:
        HandleClose();
        // Returns without the default handling, which on Win32 would destroy the window whatever
        // HandleClose decided.
        return 0;
    case kWmSetCursor:
        Platform().SetCursor(checking ? CursorKind::Arrow : CursorKind::Hidden);
        break;
    case kWmKeyDown:
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmMButtonDown:
        if (!checking) RequestClose();
        break;
    case kWmMouseMove:
        if (!checking) {
            const Point now = Platform().GetCursorPos();
            const int64_t threshold = settings.mouseThreshold;
            // Each axis is tested alone and must exceed the threshold: with 50, a move of 50
            // pixels is ignored and 51 closes.
            if (Distance(now.x, settings.startCursor.x) > threshold || Distance(now.y, settings.startCursor.y) > threshold)
                RequestClose();
        }
        break;
    case kWmSysCommand:
        if (wParam == kScScreenSave || wParam == kScClose) return 0;
        break;
    default:
        break;
    }
    return Default(window, message, wParam, lParam);
}

// Outside Saver mode input does not request a close; the window just shows an arrow cursor.
intptr_t OtherModeProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == kWmSetCursor) Platform().SetCursor(CursorKind::Arrow);
    return Default(window, message, wParam, lParam);
}

}  // namespace

intptr_t SaverWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ShellPlatform& platform = Platform();
    SaverSettings& settings = Settings();
    if (message == kWmCreate) {
        // Taken from the parameter because CreateSaverWindow has not returned yet; RequestClose
        // and HandleClose rely on this handle.
        settings.window = window;
        settings.startCursor = platform.GetCursorPos();
        settings.startTick = platform.GetTickCount();
        return Default(window, message, wParam, lParam);
    }
    if (message == kWmSize) {
        // A preview host or a foreign window changed size: the picture follows.
        const int width = int(LowWord(uintptr_t(lParam))), height = int(HighWord(uintptr_t(lParam)));
        // The engine is null while the window is being created and again after teardown, so a size
        // message then changes nothing.
        if (Shell().engine != nullptr) Shell().engine->Resize(width, height);
        return Default(window, message, wParam, lParam);
    }
    if (message == kWmDestroy) {
        platform.PostQuitMessage(0);
        return Default(window, message, wParam, lParam);
    }
    if (Shell().runMode == RunMode::Saver) return SaverProc(window, message, wParam, lParam);
    return OtherModeProc(window, message, wParam, lParam);
}

// The close is posted, not sent, so the current message finishes before HandleClose can destroy
// the window.
void RequestClose() {
    Settings().closeRequested = 1;
    Platform().PostMessage(Settings().window, kWmClose, 0, 0);
}

// The flag is set before the cursor message goes out, because SaverProc picks the arrow by it.
void BeginPasswordCheck() {
    Settings().checkingPassword = 1;
    Platform().SendMessage(Settings().window, kWmSetCursor, 0, 0);
}

void EndPasswordCheck() {
    Settings().checkingPassword = 0;
    Platform().SendMessage(Settings().window, kWmSetCursor, 0, 0);
    // The pointer may have moved far during the check; without a new start point the next small
    // move would request a close again.
    Settings().startCursor = Platform().GetCursorPos();
}

// Returns true when no check can be made: on the NT family, or when the library or its entry point
// is missing. A false result makes HandleClose leave the window open.
bool VerifySaverPassword(WindowHandle parentWindow) {
    PasswordServices& passwords = *Shell().passwords;
    if (passwords.IsNtFamily()) return true;
    const LibraryHandle library = passwords.LoadSystemLibrary("PASSWORD.CPL");
    if (library == 0) return true;
    void* verify = passwords.GetProcAddress(library, "VerifyScreenSavePwd");
    if (verify == nullptr) {
        passwords.FreeLibrary(library);
        return true;
    }
    const int result = passwords.CallVerifyScreenSavePwd(verify, parentWindow);
    // The library is freed only after the call, since the called code lives in it.
    passwords.FreeLibrary(library);
    return result != 0;
}

// Does nothing when the library or its entry point cannot be found.
void ChangeSaverPassword(WindowHandle parentWindow) {
    PasswordServices& passwords = *Shell().passwords;
    const LibraryHandle library = passwords.LoadSystemLibrary("MPR.DLL");
    if (library == 0) return;
    if (void* change = passwords.GetProcAddress(library, "PwdChangePasswordA"))
        passwords.CallPwdChangePassword(change, "SCRSAVE", parentWindow);
    passwords.FreeLibrary(library);
}

}  // namespace vitrelle::shell
