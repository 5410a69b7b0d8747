// The saver window on X11 and its message pump. X events become the window
// messages of the shell's procedure: KeyPress (WM_SYSKEYDOWN with Alt),
// ButtonPress 1 to 3, MotionNotify (after WM_SETCURSOR), EnterNotify (set
// cursor), FocusOut to another window (losing activation), DestroyNotify,
// and the window manager's close as SC_CLOSE. Posted messages wait in a
// queue of our own and come before X events, as on Windows.
// A window of ours that is not mapped (a host that redirects map requests
// holds it back) is not drawn: the pump sleeps in the event wait instead.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "backends/x11/x11_error_trap.h"
#include "backends/x11/x11_shell_platform.h"
#include "shell/window_proc.h"
#include "system/perf_counter.h"
#include "system/stop_request.h"
#include "xscreensaver/window_id.h"

namespace vitrelle::x11 {
namespace {

using shell::Message;

// Sleeps until the X server has sent something or a stop is requested, for
// at most `milliseconds` (-1: no limit). Without the stop pipe a signal only
// interrupts the poll, so the sleep is then kept short.
void WaitForEvents(Display* display, int milliseconds) {
    XFlush(display);
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {system::StopRequestFd(), POLLIN, 0}};
    if (fds[1].fd < 0 && (milliseconds < 0 || milliseconds > 100)) milliseconds = 100;
    poll(fds, 2, milliseconds);
}

intptr_t Proc(const Message& m) { return shell::SaverWindowProc(m.window, m.message, m.wParam, m.lParam); }

bool IsSystemKey(const XKeyEvent& key) {
    const KeySym sym = XLookupKeysym(const_cast<XKeyEvent*>(&key), 0);
    return (key.state & Mod1Mask) != 0 || sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L ||
           sym == XK_Meta_R || sym == XK_F10;
}

}  // namespace

X11ShellPlatform::X11ShellPlatform(Display* display, const SaverTarget& target, ErrorBox showErrorBox)
    : display_(display), target_(target), showErrorBox_(showErrorBox), screen_(0), root_(0) {
    if (display_ == nullptr) return;
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    static const char empty[1] = {0};
    Pixmap blank = XCreateBitmapFromData(display_, root_, empty, 1, 1);
    XColor black{};
    hiddenCursor_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display_, blank);
    arrowCursor_ = XCreateFontCursor(display_, XC_left_ptr);
}

X11ShellPlatform::~X11ShellPlatform() {
    if (display_ == nullptr) return;
    ReleaseGrabs();
    if (ownWindow_ && !destroyed_ && window_ != 0) XDestroyWindow(display_, window_);
    if (colormap_ != 0) XFreeColormap(display_, colormap_);
    if (hiddenCursor_ != 0) XFreeCursor(display_, hiddenCursor_);
    if (arrowCursor_ != 0) XFreeCursor(display_, arrowCursor_);
    XSync(display_, False);
}

shell::Point X11ShellPlatform::GetCursorPos() {
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
    return shell::Point{rootX, rootY};
}

uint32_t X11ShellPlatform::GetTickCount() {
    int64_t nanoseconds = 0;  // the system's counter, never a simulated one
    system::SystemPerfCounter().QueryCounter(&nanoseconds);
    return uint32_t(uint64_t(nanoseconds) / 1000000u);
}

void X11ShellPlatform::PostMessage(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window != window_ || destroyed_) return;
    posted_.push_back(Message{window, message, wParam, lParam});
}

intptr_t X11ShellPlatform::SendMessage(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window != window_ || destroyed_) return 0;
    return Proc(Message{window, message, wParam, lParam});
}

void X11ShellPlatform::DestroyWindow(shell::WindowHandle window) {
    if (window != window_ || destroyed_) return;
    destroyed_ = true;
    posted_.clear();  // nothing reaches a destroyed window
    Proc(Message{window, shell::kWmDestroy, 0, 0});
    ReleaseGrabs();
    if (ownWindow_) XDestroyWindow(display_, window_);
    XFlush(display_);
}

void X11ShellPlatform::PostQuitMessage(int) { quitPosted_ = true; }

void X11ShellPlatform::SetCursor(shell::CursorKind cursor) {
    // A foreign window's cursor belongs to its owner.
    if (!ownWindow_ || destroyed_ || cursor == cursor_) return;
    cursor_ = cursor;
    XDefineCursor(display_, window_, cursor == shell::CursorKind::Hidden ? hiddenCursor_ : arrowCursor_);
    XFlush(display_);
}

intptr_t X11ShellPlatform::DefaultHandling(shell::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == shell::kWmClose) {
        DestroyWindow(window);
    } else if (message == shell::kWmSysCommand && wParam == shell::kScClose) {
        SendMessage(window, shell::kWmClose, 0, 0);
    }
    return 0;
}

shell::Rect X11ShellPlatform::PrimaryMonitor() {
    shell::Rect rect{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display_, &eventBase, &errorBase)) return rect;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_);
    if (resources == nullptr) return rect;
    const RROutput primary = XRRGetOutputPrimary(display_, root_);
    if (primary != None) {
        if (XRROutputInfo* output = XRRGetOutputInfo(display_, resources, primary)) {
            if (output->crtc != None) {
                if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, output->crtc)) {
                    if (crtc->width > 0 && crtc->height > 0)
                        rect = shell::Rect{crtc->x, crtc->y, crtc->x + int(crtc->width), crtc->y + int(crtc->height)};
                    XRRFreeCrtcInfo(crtc);
                }
            }
            XRRFreeOutputInfo(output);
        }
    }
    XRRFreeScreenResources(resources);
    return rect;
}

shell::Point X11ShellPlatform::GetScreenSize() {
    if (target_.foreign) {
        // Size changes are asked for before the size is read, so that one
        // made just after the read still reaches the engine as WM_SIZE.
        // Only what tells us about the window itself: its input is its owner's.
        shell::Rect rect;
        if (target_.window == 0 || !xscreensaver::FitsXWindowId(target_.window) ||
            !WithoutXError(display_, [&] { XSelectInput(display_, target_.window, StructureNotifyMask | ExposureMask); }) ||
            !GetWindowRect(target_.window, &rect))
            return shell::Point{0, 0};
        return shell::Point{rect.right - rect.left, rect.bottom - rect.top};
    }
    const shell::Rect primary = PrimaryMonitor();
    return shell::Point{primary.right - primary.left, primary.bottom - primary.top};
}

bool X11ShellPlatform::GetWindowRect(shell::WindowHandle window, shell::Rect* rect) {
    // The inside of the window: what a child of it can fill.
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    const Window target = Window(window);
    if (window == 0 || !xscreensaver::FitsXWindowId(window)) return false;
    const bool ok = WithoutXError(display_, [&] {
        if (XGetWindowAttributes(display_, target, &attributes))
            XTranslateCoordinates(display_, target, root_, 0, 0, &x, &y, &child);
    });
    if (!ok || attributes.width <= 0) return false;
    *rect = shell::Rect{x, y, x + attributes.width, y + attributes.height};
    return true;
}

shell::WindowHandle X11ShellPlatform::CreateSaverWindow(shell::RunMode mode, shell::WindowHandle parent, int width,
                                                        int height) {
    mode_ = mode;
    destroyed_ = false;
    const bool preview = mode == shell::RunMode::Preview;
    if (!preview && target_.foreign) return AdoptForeignWindow(width, height);
    return CreateOwnWindow(preview, parent, width, height);
}

shell::WindowHandle X11ShellPlatform::AdoptForeignWindow(int width, int height) {
    XWindowAttributes attributes{};
    if (target_.window == 0 || width <= 0 || height <= 0 ||
        !WithoutXError(display_, [&] {
            XSelectInput(display_, target_.window, StructureNotifyMask | ExposureMask);
            XGetWindowAttributes(display_, target_.window, &attributes);
        }) ||
        attributes.width <= 0)
        return 0;
    ChooseConfig(attributes.visual);
    window_ = target_.window;
    ownWindow_ = false;
    // The size the engine is made with (GetScreenSize): a change since then
    // is an event in the queue, and becomes WM_SIZE.
    width_ = width;
    height_ = height;
    Proc(Message{window_, shell::kWmCreate, 0, 0});
    return window_;
}

shell::WindowHandle X11ShellPlatform::CreateOwnWindow(bool preview, shell::WindowHandle parent, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    Window parentWindow = root_;
    int x = 0, y = 0;
    if (preview) {
        // The size came from the host's rectangle; a host that is gone by now
        // fails the selection below.
        if (parent == 0 || !xscreensaver::FitsXWindowId(parent)) return 0;
        parentWindow = Window(parent);
        host_ = parentWindow;
        // Follow the host's size; its other events stay its own.
        if (!WithoutXError(display_, [&] { XSelectInput(display_, host_, StructureNotifyMask); })) return 0;
    } else {
        const shell::Rect primary = PrimaryMonitor();
        x = primary.left;
        y = primary.top;
    }

    ChooseConfig(nullptr);
    XSetWindowAttributes set{};
    unsigned long valueMask = CWBorderPixel | CWBackPixmap | CWEventMask;
    set.background_pixmap = None;
    set.border_pixel = 0;
    Visual* visual = CopyFromParent;
    int depth = CopyFromParent;
    if (haveConfig_) {
        if (XVisualInfo* info = glXGetVisualFromFBConfig(display_, config_)) {
            visual = info->visual;
            depth = info->depth;
            colormap_ = XCreateColormap(display_, root_, visual, AllocNone);
            set.colormap = colormap_;
            valueMask |= CWColormap;
            XFree(info);
        } else {
            haveConfig_ = false;
        }
    }
    if (preview) {
        set.event_mask = StructureNotifyMask | EnterWindowMask | ExposureMask;
    } else {
        set.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask | EnterWindowMask | FocusChangeMask |
                         StructureNotifyMask | ExposureMask;
        set.override_redirect = True;
        valueMask |= CWOverrideRedirect;
    }
    Window window = 0;
    if (!WithoutXError(display_, [&] {
            window = XCreateWindow(display_, parentWindow, x, y, unsigned(width), unsigned(height), 0, depth,
                                   InputOutput, visual, valueMask, &set);
        }) ||
        window == 0)
        return 0;
    window_ = window;
    ownWindow_ = true;
    width_ = width;
    height_ = height;
    return SetUpAndMapOwnWindow(preview);
}

shell::WindowHandle X11ShellPlatform::SetUpAndMapOwnWindow(bool preview) {
    MapWait wait = MapWait::TimedOut;
    bool failed = false;
    {
        // The host may go while we set the window up and wait for its map.
        XErrorTrap trap(display_);
        XStoreName(display_, window_, "SaverWindow");
        XClassHint hint{const_cast<char*>("vitrelle"), const_cast<char*>("OpenGL")};
        XSetClassHint(display_, window_, &hint);
        XSetWMProtocols(display_, window_, &wmDeleteWindow_, 1);
        cursor_ = shell::CursorKind::Arrow;
        XDefineCursor(display_, window_, arrowCursor_);

        Proc(Message{window_, shell::kWmCreate, 0, 0});
        if (destroyed_) return window_;

        // Created visible, like a window made with WS_VISIBLE on Windows.
        XMapRaised(display_, window_);
        XSync(display_, False);
        wait = WaitForMap();
        failed = trap.Failed();
    }
    if (wait == MapWait::Gone || wait == MapWait::Stopped || (wait == MapWait::TimedOut && preview && failed)) {
        // The host went away while we waited, or a signal came: no window.
        DestroyWindow(window_);
        return 0;
    }
    if (!preview) {
        WithoutXError(display_, [&] { XSetInputFocus(display_, window_, RevertToParent, CurrentTime); });
        GrabInput();
    }
    return window_;
}

X11ShellPlatform::MapWait X11ShellPlatform::WaitForMap() {
    // A host that redirects its children's map requests (it selects
    // SubstructureRedirect) may never map us: two seconds at most, then the
    // frame loop sleeps until the window is mapped.
    const uint32_t start = GetTickCount();
    for (;;) {
        XEvent event;
        // Only these two: every other event keeps its place in the queue.
        if (XCheckTypedWindowEvent(display_, window_, MapNotify, &event)) {
            mapped_ = true;
            return MapWait::Mapped;
        }
        if (XCheckTypedWindowEvent(display_, window_, DestroyNotify, &event)) return MapWait::Gone;
        if (system::StopRequested()) return MapWait::Stopped;
        const uint32_t waited = GetTickCount() - start;
        if (waited >= kMapWaitMs) return MapWait::TimedOut;
        WaitForEvents(display_, int(kMapWaitMs - waited));
    }
}

void X11ShellPlatform::GrabInput() {
    // Another client may hold a grab for a moment (an open menu): retry for
    // up to half a second, then run without.
    bool keyboard = false, pointer = false;
    for (int attempt = 0; attempt < 50 && !(keyboard && pointer); ++attempt) {
        if (!keyboard)
            keyboard = XGrabKeyboard(display_, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!pointer)
            pointer = XGrabPointer(display_, window_, True, ButtonPressMask | PointerMotionMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        if (!(keyboard && pointer)) Sleep(10);
    }
    grabbed_ = keyboard || pointer;
    if (!keyboard || !pointer)
        std::fprintf(stderr, "vitrelle: could not grab the %s\n", !keyboard ? "keyboard" : "pointer");
}

void X11ShellPlatform::ReleaseGrabs() {
    if (!grabbed_) return;
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    grabbed_ = false;
}

void X11ShellPlatform::ShowWindow(shell::WindowHandle window, int) {
    if (window != window_ || destroyed_ || !ownWindow_) return;
    XMapRaised(display_, window_);
    XFlush(display_);
}

bool X11ShellPlatform::FollowSize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return false;
    width_ = width;
    height_ = height;
    return true;
}

bool X11ShellPlatform::TranslateEvent(const XEvent& event, Message* message) {
    const Window window = event.xany.window;
    if (event.type == ConfigureNotify) {
        const XConfigureEvent& configure = event.xconfigure;
        if (host_ != 0 && configure.window == host_ && !destroyed_) {
            WithoutXError(display_, [&] {
                XResizeWindow(display_, window_, unsigned(std::max(1, configure.width)),
                              unsigned(std::max(1, configure.height)));
            });
            return false;
        }
        // Our window's new size goes to the procedure as WM_SIZE, as Windows sends it.
        if (configure.window != window_ || !FollowSize(configure.width, configure.height)) return false;
        *message = Message{window_, shell::kWmSize, 0,
                           shell::MakeLParam(uint32_t(configure.width), uint32_t(configure.height))};
        return true;
    }
    if (window != window_) return false;
    *message = Message{window_, 0, 0, 0};
    switch (event.type) {
    case MapNotify:
        mapped_ = true;
        return false;
    case UnmapNotify:
        mapped_ = false;
        return false;
    case KeyPress:
        message->message = IsSystemKey(event.xkey) ? shell::kWmSysKeyDown : shell::kWmKeyDown;
        message->wParam = event.xkey.keycode;
        return true;
    case ButtonPress:
        // Wheel and side buttons are not clicks.
        if (event.xbutton.button == Button1) message->message = shell::kWmLButtonDown;
        else if (event.xbutton.button == Button2) message->message = shell::kWmMButtonDown;
        else if (event.xbutton.button == Button3) message->message = shell::kWmRButtonDown;
        else return false;
        return true;
    case MotionNotify: {
        // Coalesce a burst of moves into one, as Windows does.
        XEvent later;
        while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &later)) {
        }
        message->message = shell::kWmMouseMove;
        return true;
    }
    case EnterNotify:
        message->message = shell::kWmSetCursor;
        return true;
    case FocusIn:
    case FocusOut:
        // Focus moves that our own grab causes, or within our window, are not
        // a change of activation.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) return false;
        if (event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer) return false;
        message->message = shell::kWmActivate;
        message->wParam = event.type == FocusIn ? 1 : 0;
        return true;
    case DestroyNotify:
        if (event.xdestroywindow.window != window_) return false;
        message->message = shell::kWmDestroy;
        return true;
    case ClientMessage:
        if (event.xclient.message_type == wmProtocols_ && Atom(event.xclient.data.l[0]) == wmDeleteWindow_) {
            message->message = shell::kWmSysCommand;
            message->wParam = shell::kScClose;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool X11ShellPlatform::PeekMessage(Message* message) {
    for (;;) {
        if (system::StopRequested() && !destroyed_ && window_ != 0) DestroyWindow(window_);
        if (!posted_.empty()) {
            *message = posted_.front();
            posted_.pop_front();
            return true;
        }
        if (quitPosted_) {
            quitPosted_ = false;
            *message = Message{0, shell::kWmQuit, 0, 0};
            return true;
        }
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (TranslateEvent(event, message)) return true;
        }
        // A window of ours that is not mapped shows nothing: rather than
        // draw, sleep until the server or a stop request has news.
        if (!ownWindow_ || destroyed_ || window_ == 0 || mapped_) break;
        WaitForEvents(display_, -1);
    }
    return false;
}

void X11ShellPlatform::DispatchMessage(const Message& message) {
    if (message.window != window_) return;
    if (message.message == shell::kWmDestroy) {
        // The window's owner destroyed it (or its parent).
        if (destroyed_) return;
        destroyed_ = true;
        posted_.clear();
        Proc(message);
        return;
    }
    if (destroyed_) return;
    if (message.message == shell::kWmMouseMove) Proc(Message{window_, shell::kWmSetCursor, 0, 0});
    Proc(message);
}

void X11ShellPlatform::Sleep(uint32_t milliseconds) {
    timespec pause{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

void X11ShellPlatform::SleepMicroseconds(uint32_t microseconds) {
    timespec pause{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000L};
    nanosleep(&pause, nullptr);
}

void X11ShellPlatform::ShowError(const char* text) {
    // In another program's window that program holds the screen and the
    // input: a message box would wait for a click nobody can give.
    if (target_.foreign && mode_ == shell::RunMode::Saver) {
        std::fprintf(stderr, "vitrelle: %s\n", text != nullptr ? text : "");
        return;
    }
    // The message box must be seen and answered: out of the way with our
    // full-screen window and our grabs first.
    ReleaseGrabs();
    if (ownWindow_ && !destroyed_ && window_ != 0) XUnmapWindow(display_, window_);
    if (display_ != nullptr) XSync(display_, False);
    if (showErrorBox_ != nullptr)
        showErrorBox_(text);
    else
        std::fprintf(stderr, "vitrelle: %s\n", text != nullptr ? text : "");
}

}  // namespace vitrelle::x11
