/*
 * Opens an X window with an OpenGL context that the caller can draw into and read back. Create
 * takes the one connection the process shares, picks a configuration, creates and maps the window
 * and leaves the new context current. ReadPixels works on whichever context is current, so with
 * several windows that is the last one created until another is selected. The destructor frees
 * what one window owns and leaves the connection open.
 */
#include "tools/glx_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "backends/x11/glx_config.h"
#include "backends/x11/x11_display.h"

namespace vitrelle::tools {
namespace {

Display* SharedDisplay(std::string* error) {
    static std::string reason;
    // Runs once per process, so a failed open is not tried again; the static reason lets later
    // calls report the same error.
    static Display* display = x11::OpenXDisplay(&reason);
    if (display == nullptr) *error = reason;
    return display;
}

Bool IsMapNotify(Display*, XEvent* event, XPointer window) {
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(window);
}

}  // namespace

struct GlxWindow::Impl {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
};

GlxWindow::GlxWindow(int width, int height) : impl_(new Impl), width_(width), height_(height) {}

std::unique_ptr<GlxWindow> GlxWindow::Create(int width, int height, std::string* error) {
    Display* display = SharedDisplay(error);
    if (display == nullptr) return nullptr;
    std::unique_ptr<GlxWindow> result(new GlxWindow(width, height));
    Impl& impl = *result->impl_;
    impl.display = display;

    GLXFBConfig config = nullptr;
    if (!x11::ChooseGlxConfig(display, DefaultScreen(display), nullptr, &config)) {
        *error = "no double-buffered RGBA visual with a depth buffer";
        // Returning early destroys result, whose destructor skips the handles that are still zero.
        return nullptr;
    }
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (visual == nullptr) {
        *error = "no X visual for the GLX configuration";
        return nullptr;
    }

    Window root = RootWindow(display, visual->screen);
    impl.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes set{};
    set.colormap = impl.colormap;
    // Without this mask the server sends no MapNotify, and the XIfEvent below would wait forever.
    set.event_mask = StructureNotifyMask;
    set.override_redirect = True;
    impl.window = XCreateWindow(display, root, 0, 0, unsigned(width), unsigned(height), 0, visual->depth,
                                InputOutput, visual->visual, CWColormap | CWEventMask | CWOverrideRedirect, &set);
    XFree(visual);
    XMapWindow(display, impl.window);
    XEvent event;
    // Blocks until this window's own MapNotify arrives; events that do not match stay queued for
    // others on the shared connection.
    XIfEvent(display, &event, IsMapNotify, reinterpret_cast<XPointer>(&impl.window));

    impl.context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (impl.context == nullptr || !glXMakeContextCurrent(display, impl.window, impl.window, impl.context)) {
        *error = "cannot create or select an OpenGL context";
        return nullptr;
    }
    return result;
}

GlxWindow::~GlxWindow() {
    Display* display = impl_->display;
    if (display == nullptr) return;
    // A context that is still current is only marked for destruction, so it is released first.
    if (glXGetCurrentContext() == impl_->context) glXMakeContextCurrent(display, None, None, nullptr);
    if (impl_->context != nullptr) glXDestroyContext(display, impl_->context);
    if (impl_->window != 0) XDestroyWindow(display, impl_->window);
    if (impl_->colormap != 0) XFreeColormap(display, impl_->colormap);
    XSync(display, False);
}

void GlxWindow::SwapBuffers() { glXSwapBuffers(impl_->display, impl_->window); }

void GlxWindow::ReadPixels(GLenum buffer, uint8_t* rgba) const {
    GLint previousRead = 0, previousAlignment = 0;
    glGetIntegerv(GL_READ_BUFFER, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    // Rows are packed without gaps: at alignment 8, a width of 3 would pad each 12-byte row to 16
    // and overrun the caller's buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(buffer);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glReadBuffer(GLenum(previousRead));
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
}

}  // namespace vitrelle::tools
