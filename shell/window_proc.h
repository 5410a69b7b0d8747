// SaverWindowProc: what the saver window does with each message. In Saver
// mode any sign of the user asks the window to close, and the close is
// granted at once within the grace period, afterwards only with a verified
// password. In Preview it reacts to creation, destruction and the cursor.
#pragma once

#include "shell/types.h"

namespace vitrelle::shell {

intptr_t SaverWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void RequestClose();
void BeginPasswordCheck();
void EndPasswordCheck();
// True when the saver may close.
bool VerifySaverPassword(WindowHandle parentWindow);
void ChangeSaverPassword(WindowHandle parentWindow);

}  // namespace vitrelle::shell
