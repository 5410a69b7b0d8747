// The saver window's "pixel format" and OpenGL context on GLX. An X window's
// visual is fixed when it is created, so the configuration is chosen before
// the window; ChoosePixelFormat then reports whether one was found.
#include <GL/glx.h>

#include "backends/x11/glx_config.h"
#include "backends/x11/x11_error_trap.h"
#include "backends/x11/x11_shell_platform.h"

namespace vitrelle::x11 {

bool X11ShellPlatform::ChooseConfig(Visual* mustMatch) {
    haveConfig_ = ChooseGlxConfig(display_, screen_, mustMatch, &config_);
    return haveConfig_;
}

int X11ShellPlatform::ChoosePixelFormat(shell::DeviceContext) { return haveConfig_ ? 1 : 0; }

bool X11ShellPlatform::SetPixelFormat(shell::DeviceContext dc, int format) {
    return haveConfig_ && format == 1 && dc == window_;
}

shell::RenderContext X11ShellPlatform::CreateContext(shell::DeviceContext) {
    if (!haveConfig_) return 0;
    GLXContext context = nullptr;
    WithoutXError(display_, [&] { context = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True); });
    if (context == nullptr) return 0;
    return shell::RenderContext(context);
}

bool X11ShellPlatform::MakeCurrent(shell::DeviceContext dc, shell::RenderContext context) {
    if (context == 0) return glXMakeContextCurrent(display_, None, None, nullptr) == True;
    if (destroyed_) return false;
    bool current = false;
    const bool ok = WithoutXError(display_, [&] {
        current = glXMakeContextCurrent(display_, GLXDrawable(dc), GLXDrawable(dc), GLXContext(context)) == True;
    });
    return ok && current;
}

void X11ShellPlatform::SwapBuffers(shell::DeviceContext dc) {
    if (!destroyed_) glXSwapBuffers(display_, GLXDrawable(dc));
}

void X11ShellPlatform::DeleteContext(shell::RenderContext context) {
    if (context != 0) glXDestroyContext(display_, GLXContext(context));
}

}  // namespace vitrelle::x11
