// The shell's process-wide state: run mode, settings record, the platform,
// password services and settings store in use, the saver window and the engine. One place, so
// tests can set it up and reset it.
#pragma once

#include <cstdint>

#include "shell/password_services.h"
#include "shell/registry.h"
#include "shell/saver_settings.h"
#include "shell/shell_platform.h"
#include "shell/types.h"

namespace vitrelle::shell {

class FrameRenderer;

struct ShellState {
    RunMode runMode = RunMode::NoAction;
    SaverSettings* settings = nullptr;
    ShellPlatform* platform = nullptr;
    PasswordServices* passwords = nullptr;
    Registry* registry = nullptr;
    WindowHandle window = 0;
    FrameRenderer* engine = nullptr;
    // Frames RunSaverWindow has drawn and swapped, over the process.
    uint64_t framesDrawn = 0;
    // What failed in the last run's window or GL set-up, or nullptr.
    const char* failure = nullptr;
    // The pause after each pass of the frame loop: -1 for kFrameSleepMs.
    int64_t frameDelayMicroseconds = -1;
};

ShellState& Shell();

// Back to the values at program start. For tests only.
void ResetShellStateForTest();

}  // namespace vitrelle::shell
