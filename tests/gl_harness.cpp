/*
 * Opens a mapped GLX window with a current context for tests, reads its pixels back and starts
 * GLUT. The constructor works through display, framebuffer config, visual, colormap, window and
 * context in that order and returns at the first failure with ok_ still false. The destructor
 * undoes whatever part of that chain was reached. The contexts share one X connection, which
 * outlives them.
 */
#include "tests/gl_harness.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace vitrelle::test {
namespace {

// Opened on the first call and kept for the process; a failed open is kept too, so later calls
// return the same null.
Display* SharedDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// Compares the window as well as the type, so a map event of another window on the shared
// connection does not end the wait.
Bool IsMapNotify(Display*, XEvent* event, XPointer window) {
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(window);
}

}  // namespace

struct GlContext::Impl {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
};

GlContext::GlContext(int width, int height) : impl_(new Impl), width_(width), height_(height) {
    Display* display = SharedDisplay();
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the X display\n");
        return;
    }
    impl_->display = display;
    const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                              GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                              GLX_DEPTH_SIZE, 16, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configs == nullptr || count == 0) return;
    GLXFBConfig config = configs[0];
    // Frees only the array; the config handle copied out of it stays valid.
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (visual == nullptr) return;

    Window root = RootWindow(display, visual->screen);
    impl_->colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes set{};
    set.colormap = impl_->colormap;
    // Selects the MapNotify that XIfEvent waits for below; without this mask the wait would never
    // end.
    set.event_mask = StructureNotifyMask;
    // Keeps a window manager from redirecting the map request or resizing the window.
    set.override_redirect = True;
    impl_->window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap | CWEventMask | CWOverrideRedirect, &set);
    XFree(visual);
    XMapWindow(display, impl_->window);
    XEvent event;
    XIfEvent(display, &event, IsMapNotify, reinterpret_cast<XPointer>(&impl_->window));

    impl_->context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (impl_->context == nullptr) return;
    if (!glXMakeContextCurrent(display, impl_->window, impl_->window, impl_->context)) return;
    EnsureGlutInit();
    ok_ = true;
}

GlContext::~GlContext() {
    Display* display = impl_->display;
    if (display == nullptr) return;
    // Released first, because a context that is still current is only marked for destruction.
    glXMakeContextCurrent(display, None, None, nullptr);
    if (impl_->context != nullptr) glXDestroyContext(display, impl_->context);
    if (impl_->window != 0) XDestroyWindow(display, impl_->window);
    if (impl_->colormap != 0) XFreeColormap(display, impl_->colormap);
    XSync(display, False);
}

void GlContext::SwapBuffers() { glXSwapBuffers(impl_->display, impl_->window); }

std::vector<uint8_t> GlContext::ReadPixels(GLenum buffer) const {
    std::vector<uint8_t> pixels(size_t(width_) * height_ * 4);
    // The read buffer is put back afterwards; the pack alignment stays at 1.
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_BUFFER, &previousRead);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(buffer);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(static_cast<GLenum>(previousRead));
    return pixels;
}

// Four bytes a pixel: at width 64, pixel (2, 1) starts at byte (64 + 2) * 4 = 264. The coordinates
// must lie inside the picture.
Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void EnsureGlutInit() {
    static bool done = false;
    if (done) return;
    done = true;
    int argc = 1;
    char name[] = "vitrelle-tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
}

}  // namespace vitrelle::test
