// The saver window's "pixel format" and OpenGL context on GLX. An X window's
// visual is fixed when it is created, so the configuration is chosen before
// the window; ChoosePixelFormat then reports whether one was found.
#include <GL/glx.h>
#include <X11/Xutil.h>

#include "platform/glx_window.h"
#include "platform/x11_shell_platform.h"
#include "platform/x_error_trap.h"

namespace vitrelle::platform {

bool X11ShellPlatform::ChooseConfig(Visual* mustMatch) {
    haveConfig_ = false;
    // RGBA, 8 bits a channel, double-buffered. The depth buffer must be asked
    // for (GLX prefers none otherwise) and the scopes depend on it.
    const int withDepth[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                             GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                             GLX_DEPTH_SIZE, 16, None};
    const int anyDepth[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                            GLX_DOUBLEBUFFER, True, None};
    const int* requests[] = {withDepth, anyDepth};
    // A window made by someone else has its visual already: find a
    // configuration for it, preferring one with depth.
    for (const int* request : requests) {
        if (mustMatch == nullptr && request == anyDepth) break;
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display_, screen_, request, &count);
        if (configs == nullptr) continue;
        for (int i = 0; i < count && !haveConfig_; ++i) {
            int visualId = 0;
            if (glXGetFBConfigAttrib(display_, configs[i], GLX_VISUAL_ID, &visualId) != Success || visualId == 0) continue;
            if (mustMatch != nullptr && VisualID(visualId) != XVisualIDFromVisual(mustMatch)) continue;
            config_ = configs[i];
            haveConfig_ = true;
        }
        XFree(configs);
        if (haveConfig_) return true;
    }
    return false;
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

}  // namespace vitrelle::platform
