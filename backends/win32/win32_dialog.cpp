// The configuration dialog from resource 104; its check boxes through
// CheckDlgButton, IsDlgButtonChecked and EndDialog.
#include "backends/win32/win32_dialog.h"

#include "shell/config_dialog.h"

namespace vitrelle::win32 {
namespace {

// Shows a modal dialog and hands each of its messages to shell::ConfigDialogProc, together with an
// object that turns check box and closing requests into user32 calls on that dialog.
class Win32DialogControls : public shell::DialogControls {
public:
    explicit Win32DialogControls(HWND dialog) : dialog_(dialog) {}
    void CheckDlgButton(int id, unsigned state) override { ::CheckDlgButton(dialog_, id, state); }
    unsigned IsDlgButtonChecked(int id) override { return ::IsDlgButtonChecked(dialog_, id); }
    void EndDialog(intptr_t result) override { ::EndDialog(dialog_, result); }

private:
    HWND dialog_;
};

INT_PTR CALLBACK ConfigDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Built anew for each message: it holds only the window handle, so nothing has to survive
    // between calls.
    Win32DialogControls controls(dialog);
    return shell::ConfigDialogProc(controls, message, wParam, lParam);
}

}  // namespace

INT_PTR RunConfigDialog(HINSTANCE instance, shell::WindowHandle owner) {
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(shell::kDialogId), reinterpret_cast<HWND>(owner), &ConfigDlgProc, 0);
}

}  // namespace vitrelle::win32
