// Types and message numbers the shell logic shares with every backend. The
// numbers are the Win32 ones, so the Windows backend passes its messages
// through unchanged and the X11 backend produces the same records.
#pragma once

#include <cstdint>

namespace vitrelle::shell {

// A window: an HWND on Windows, an X window id on Linux; 0 is none.
using WindowHandle = uintptr_t;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// What one start does, from its command line. NoAction is the mode "None":
// no switch the saver knows, so the run shows nothing.
enum class RunMode : int { NoAction = 0, Configure = 1, ChangePassword = 2, Preview = 3, Saver = 4 };

// One window message: what the pump hands to the window procedure.
struct Message {
    WindowHandle window = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmSize = 0x0005;  // lParam: width in the low word, height in the high word
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmActivateApp = 0x001C;
constexpr uint32_t kWmSetCursor = 0x0020;
constexpr uint32_t kWmNcActivate = 0x0086;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmMButtonDown = 0x0207;

// WM_ACTIVATE's low word, and WM_ACTIVATEAPP's and WM_NCACTIVATE's flag, when
// the window loses activation (WA_INACTIVE, FALSE).
constexpr uint32_t kWaInactive = 0;

constexpr uintptr_t kScClose = 0xF060;
constexpr uintptr_t kScScreenSave = 0xF140;

// The two 16-bit words of a message parameter, as Win32's LOWORD, HIWORD and
// MAKELPARAM take and make them: a control id, an activation state, a width
// and a height.
constexpr uint32_t LowWord(uintptr_t value) { return uint32_t(value & 0xFFFF); }
constexpr uint32_t HighWord(uintptr_t value) { return uint32_t((value >> 16) & 0xFFFF); }
constexpr intptr_t MakeLParam(uint32_t low, uint32_t high) {
    return intptr_t(((high & 0xFFFF) << 16) | (low & 0xFFFF));
}

// Dialog results and check states.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr unsigned kBstUnchecked = 0;
constexpr unsigned kBstChecked = 1;

}  // namespace vitrelle::shell
