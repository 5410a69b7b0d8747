/*
 * Sets up the window, pixel format, OpenGL context and engine in that order, then alternates
 * between handling messages and drawing until a quit message arrives. The platform, settings and
 * run mode come from the shell state and must be in place first. The window and engine are
 * published there in turn, so the window procedure can reach the engine.
 */
#include "shell/saver_window.h"

#include "engine/scope_engine.h"
#include "shell/shell_state.h"

namespace vitrelle::shell {

const char* const kRegisterClassFailed = "RegisterClass() failed:  Cannot register window class.";
const char* const kChoosePixelFormatFailed = "ChoosePixelFormat() failed:  Cannot find a suitable pixel format.";
const char* const kSetPixelFormatFailed = "SetPixelFormat() failed:  Cannot set format specified.";
const char* const kCreateContextFailed = "the OpenGL context could not be created";
const char* const kMakeCurrentFailed = "the OpenGL context could not be made current";

// Any nonzero useMirrors counts as on; with 0 the mask passes unchanged, so scope types 7 give
// flags 7.
uint32_t FrameFlags(uint32_t scopeTypes, int32_t useMirrors) { return scopeTypes | (useMirrors != 0 ? kFlagMirrorsOn : 0u); }

const char* RunSaverWindow(WindowHandle hostWindow, int showCommand, FrameRendererFactory createEngine) {
    ShellState& shell = Shell();
    ShellPlatform& platform = *shell.platform;
    SaverSettings& settings = *shell.settings;
    const bool saver = shell.runMode == RunMode::Saver;

    if (!platform.RegisterWindowClass()) {
        platform.ShowError(kRegisterClassFailed);
        return kRegisterClassFailed;
    }
    int width = 0, height = 0;
    // A preview fills its host, whose size is the difference of the edges: left 100 and right 252
    // give a width of 152.
    if (shell.runMode == RunMode::Preview) {
        Rect rect;
        platform.GetWindowRect(hostWindow, &rect);
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
    } else {
        const Point size = platform.GetScreenSize();
        width = size.x;
        height = size.y;
    }
    // SaverWindowProc already runs inside this call, before shell.window has its new value and
    // while shell.engine is still null.
    shell.window = platform.CreateSaverWindow(shell.runMode, shell.runMode == RunMode::Preview ? hostWindow : 0, width, height);
    if (shell.window == 0) return nullptr;
    // Set for the full saver only; each return below this point has to clear it again.
    if (saver) platform.SetScreenSaverRunning(true);

    const DeviceContext dc = platform.GetDC(shell.window);
    const int format = platform.ChoosePixelFormat(dc);
    const char* failure = nullptr;
    if (format == 0)
        failure = kChoosePixelFormatFailed;
    else if (!platform.SetPixelFormat(dc, format))
        failure = kSetPixelFormatFailed;
    if (failure != nullptr) {
        platform.ShowError(failure);
        if (saver) platform.SetScreenSaverRunning(false);
        return failure;
    }
    // Without a current context the engine's first GL call would have
    // nowhere to go: give up without a message box, and return what failed
    // for the caller to say.
    const RenderContext context = platform.CreateContext(dc);
    if (context == 0 || !platform.MakeCurrent(dc, context)) {
        platform.ReleaseDC(shell.window, dc);
        if (context != 0) platform.DeleteContext(context);
        if (saver) platform.SetScreenSaverRunning(false);
        return context == 0 ? kCreateContextFailed : kMakeCurrentFailed;
    }

    // The context is current by now, so the engine may issue GL calls from its construction on.
    std::unique_ptr<FrameRenderer> engine = createEngine(width, height, settings.scopeTypes);
    shell.engine = engine.get();
    platform.ShowWindow(shell.window, showCommand);

    for (;;) {
        Message message;
        // Waiting messages are drained one by one before the next frame, so input and resizes are
        // handled ahead of drawing.
        if (platform.PeekMessage(&message)) {
            if (message.message == kWmQuit) break;
            platform.DispatchMessage(message);
            continue;
        }
        if (engine && engine->RenderFrame(FrameFlags(settings.scopeTypes, settings.useMirrors))) {
            platform.SwapBuffers(dc);
            ++shell.framesDrawn;
        }
        // The pause also follows a pass that drew nothing, which keeps an idle engine from
        // spinning the loop.
        if (shell.frameDelayMicroseconds < 0) {
            platform.Sleep(kFrameSleepMs);
        } else {
            platform.SleepMicroseconds(uint32_t(shell.frameDelayMicroseconds));
        }
    }

    // The pointer is cleared before the engine dies so that no resize can reach a dead object. The
    // engine goes while its context is still current, as freeing GL objects needs one; only then
    // is the context released and deleted.
    shell.engine = nullptr;
    engine.reset();
    platform.MakeCurrent(0, 0);
    platform.ReleaseDC(shell.window, dc);
    platform.DeleteContext(context);
    if (saver) platform.SetScreenSaverRunning(false);
    return nullptr;
}

}  // namespace vitrelle::shell
