// Dialog 104 on Windows: DialogBoxParamA with ConfigDialogProc behind a
// DLGPROC.
#pragma once

#include <windows.h>

#include "shell/types.h"

namespace vitrelle::win32 {

// Runs the configuration dialog modally with `owner` (0: none); returns
// DialogBoxParamA's result.
INT_PTR RunConfigDialog(HINSTANCE instance, shell::WindowHandle owner);

}  // namespace vitrelle::win32
