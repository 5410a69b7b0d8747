/*
 * Picks a framebuffer configuration by trying attribute lists in order of preference and taking
 * the first entry whose X visual is usable.
 */
#include "backends/x11/glx_config.h"

#include <X11/Xutil.h>

namespace vitrelle::x11 {

bool ChooseGlxConfig(Display* display, int screen, Visual* mustMatch, GLXFBConfig* config) {
    const int withDepth[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                             GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                             GLX_DEPTH_SIZE, 16, None};
    const int anyDepth[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                            GLX_DOUBLEBUFFER, True, None};
    const int* requests[] = {withDepth, anyDepth};
    for (const int* request : requests) {
        // Without a fixed visual, depth is compulsory: the second list is skipped and the result
        // is false.
        if (mustMatch == nullptr && request == anyDepth) break;
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, screen, request, &count);
        if (configs == nullptr) continue;
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            int visualId = 0;
            // Visual ID 0 marks a configuration with no X visual, which no window could be created
            // with.
            if (glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &visualId) != Success || visualId == 0) continue;
            if (mustMatch != nullptr && VisualID(visualId) != XVisualIDFromVisual(mustMatch)) continue;
            *config = configs[i];
            found = true;
        }
        // Frees the array alone; the handle copied to *config stays valid.
        XFree(configs);
        if (found) return true;
    }
    return false;
}

}  // namespace vitrelle::x11
