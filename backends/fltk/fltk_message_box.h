// The "Error" message box on Linux, with FLTK: the analog of
// MessageBoxA(..., "Error", MB_OK).
#pragma once

namespace vitrelle::fltk {

// Writes "vitrelle: <text>" to standard error, then shows a message box
// titled "Error" with the text and one OK button when a display can be
// opened. Returns when the box is closed or a stop is requested, or at once
// without a display.
void ShowErrorBox(const char* text);

}  // namespace vitrelle::fltk
