// The command line the screen-saver machinery starts the program with: one
// option letter (after at most one '-' or '/') and maybe a window handle.
#pragma once

#include <functional>

#include "shell/types.h"

namespace vitrelle::shell {

struct CommandLine {
    RunMode mode = RunMode::NoAction;
    WindowHandle window = 0;  // owner, parent or preview host; 0 = none
};

// Parses the whole command line, program name first. `foregroundWindow` is
// asked only for a bare "c".
CommandLine ParseCommandLine(const char* line, const std::function<WindowHandle()>& foregroundWindow);

// The C library's atoi: leading white space, an optional sign, digits up to
// the first non-digit; saturates at the 32-bit range instead of overflowing.
int32_t ParseAtoi(const char* text);

}  // namespace vitrelle::shell
