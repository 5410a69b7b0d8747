// The run order of one start: parse the command line, read the settings,
// run the mode's one action, and return the exit code: 1 when the saver
// window's set-up failed (Shell().failure says what), else 0.
#pragma once

#include <functional>

#include "shell/command_line.h"
#include "shell/frame_renderer.h"
#include "shell/password_services.h"
#include "shell/registry.h"
#include "shell/shell_platform.h"

namespace vitrelle::shell {

// What the entry point needs beyond the window platform.
struct ShellActions {
    std::function<WindowHandle()> foregroundWindow;
    // Runs dialog 104 modally with the owner; its result is not used.
    std::function<void(WindowHandle owner)> runConfigDialog;
    // The engine of the saver window; the entry point passes CreateScopeEngine.
    FrameRendererFactory createEngine;
    // -1: "UseMirrors" as stored; 0 or 1 replaces it for this run only, in
    // Saver and Preview (the dialog always shows the stored value).
    int useMirrorsOverride = -1;
    // -1: the frame loop's own pause (kFrameSleepMs); else the pause
    // between frames in microseconds for this run.
    int64_t frameDelayMicroseconds = -1;
};

int RunShell(const char* commandLine, int showCommand, ShellPlatform& platform, PasswordServices& passwords,
             Registry& registry, const ShellActions& actions);

}  // namespace vitrelle::shell
