/*
 * Fills the dialog's boxes from the shared settings record, and on OK copies them back into it and
 * writes it to the store. Shell().settings must be set before the first message arrives. The
 * record changes only in the OK branch, so Cancel has nothing to undo.
 */
#include "shell/config_dialog.h"

#include <string>

#include "shell/shell_state.h"

namespace vitrelle::shell {

intptr_t ConfigDialogProc(DialogControls& dialog, uint32_t message, uintptr_t wParam, intptr_t) {
    SaverSettings& settings = *Shell().settings;
    if (message == kWmInitDialog) {
        // The stored value itself is the check state; a box shows any
        // nonzero state as checked.
        dialog.CheckDlgButton(kIdUseMirrors, unsigned(settings.useMirrors));
        dialog.CheckDlgButton(kIdParlor, (settings.scopeTypes & kScopeParlorBit) ? kBstChecked : kBstUnchecked);
        dialog.CheckDlgButton(kIdPhotos, (settings.scopeTypes & kScopePhotosBit) ? kBstChecked : kBstUnchecked);
        dialog.CheckDlgButton(kIdPlatonic, (settings.scopeTypes & kScopePlatonicBit) ? kBstChecked : kBstUnchecked);
        return 1;
    }
    if (message != kWmCommand) return 0;
    // The low word holds the control id; the high word plays no part here.
    switch (int(LowWord(wParam))) {
    case kIdOk:
        settings.useMirrors = dialog.IsDlgButtonChecked(kIdUseMirrors) == kBstChecked ? 1 : 0;
        // Starting from zero, each ticked box adds its own distinct bit, so the sum equals a
        // bitwise OR: Parlor and Photos alone give 2 + 4 = 6, and no ticks give 0.
        settings.scopeTypes = 0;
        if (dialog.IsDlgButtonChecked(kIdParlor) == kBstChecked) settings.scopeTypes += kScopeParlorBit;
        if (dialog.IsDlgButtonChecked(kIdPhotos) == kBstChecked) settings.scopeTypes += kScopePhotosBit;
        if (dialog.IsDlgButtonChecked(kIdPlatonic) == kBstChecked) settings.scopeTypes += kScopePlatonicBit;
        if (std::string error; Shell().registry != nullptr && !settings.WriteOwnSettings(*Shell().registry, &error)) {
            // The choice is lost: the user must know, and why.
            const std::string text = "The settings could not be saved.\n" + error;
            if (Shell().platform != nullptr) Shell().platform->ShowError(text.c_str());
        }
        dialog.EndDialog(kIdOk);
        break;
    case kIdCancel:
        dialog.EndDialog(kIdCancel);
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace vitrelle::shell
