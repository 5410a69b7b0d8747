// RunSaverWindow: the saver or preview window with its OpenGL context, the
// engine, and the frame loop that renders whenever no message waits.
#pragma once

#include "shell/frame_renderer.h"
#include "shell/types.h"

namespace vitrelle::shell {

constexpr uint32_t kFrameSleepMs = 10;

extern const char* const kRegisterClassFailed;
extern const char* const kChoosePixelFormatFailed;
extern const char* const kSetPixelFormatFailed;
extern const char* const kCreateContextFailed;
extern const char* const kMakeCurrentFailed;

// Returns when the window is gone and everything is released, or after a
// failure. Uses Shell()'s platform, settings and run mode. Returns what
// failed in the set-up (one of the texts above), or nullptr after a run.
const char* RunSaverWindow(WindowHandle hostWindow, int showCommand, FrameRendererFactory createEngine);

}  // namespace vitrelle::shell
