// ConfigDialogProc: dialog 104, where the user turns mirrors on or off and
// ticks scope types. OK stores both; Cancel changes nothing. When OK cannot
// store them, an "Error" box (ShellPlatform::ShowError) says so, naming the
// settings file or key and the cause, and the dialog then closes as after
// any OK: the stored settings stay as they were, and the user knows.
#pragma once

#include <cstdint>

#include "shell/types.h"

namespace vitrelle::shell {

constexpr int kDialogId = 104;
constexpr int kIdUseMirrors = 1001;
constexpr int kIdPlatonic = 1011;
constexpr int kIdParlor = 1012;
constexpr int kIdPhotos = 1013;

// The dialog's boxes as the procedure sees them.
class DialogControls {
public:
    virtual ~DialogControls() = default;
    virtual void CheckDlgButton(int id, unsigned state) = 0;
    virtual unsigned IsDlgButtonChecked(int id) = 0;
    virtual void EndDialog(intptr_t result) = 0;
};

// TRUE (1) for WM_INITDIALOG, FALSE (0) otherwise. Uses Shell()'s settings
// and settings store.
intptr_t ConfigDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace vitrelle::shell
