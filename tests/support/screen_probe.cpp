/*
 * Finds, measures, captures and drives windows over an Xlib connection that the caller passes in.
 * Waiting is done by polling: WaitForWindow walks the window tree again on each round, and
 * FillsWithMirroredPicture takes new screenshots until one passes or the time is up. The functions
 * that map a window or send input end with XSync, so the server has handled their requests by the
 * time they return.
 */
#include "tests/support/screen_probe.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>

#include "tests/support/test_clock.h"
#include "tools/x11_capture.h"

namespace vitrelle::test {

namespace {

Window FindByName(Display* display, Window window, const std::string& name) {
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName != nullptr) {
        // The string has to go back through XFree on both paths, so the result of the comparison
        // is kept first.
        const bool match = name == windowName;
        XFree(windowName);
        if (match) return window;
    }
    for (Window child : Children(display, window))
        if (Window found = FindByName(display, child, name)) return found;
    return 0;
}

}  // namespace

Window MapTopLevel(Display* display, int x, int y, int width, int height) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

std::vector<Window> Children(Display* display, Window parent) {
    Window root = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, parent, &root, &parentReturn, &children, &count)) {
        result.assign(children, children + count);
        if (children != nullptr) XFree(children);
    }
    return result;
}

Window WaitForWindow(Display* display, const std::string& name, double seconds) {
    const double deadline = Now() + seconds;
    // Looks at least once, even when seconds is 0.
    do {
        if (Window w = FindByName(display, DefaultRootWindow(display), name)) {
            // A window can be found before it is shown: viewable means that it and all its
            // ancestors are mapped. Until then the polling goes on.
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable) return w;
        }
        Pause(0.05);
    } while (Now() < deadline);
    return 0;
}

bool WindowSize(Display* display, Window window, int* width, int* height) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return false;
    *width = a.width;
    *height = a.height;
    return true;
}

bool Screenshot::Uniform() const {
    // Alpha is left out of the comparison. An empty capture or a single pixel counts as uniform,
    // as the loop never runs.
    for (size_t i = 4; i < rgba.size(); i += 4)
        if (std::memcmp(&rgba[i], &rgba[0], 3) != 0) return false;
    return true;
}

Screenshot Capture(Display* display, Window window) {
    Screenshot shot;
    tools::WindowPixels pixels;
    // A failed read gives an empty 0x0 shot, which the size check in FillsWithMirroredPicture then
    // turns down.
    if (!tools::ReadWindowPixels(display, window, false, &pixels)) return shot;
    shot.width = pixels.width;
    shot.height = pixels.height;
    shot.rgba = std::move(pixels.rgba);
    return shot;
}

::testing::AssertionResult FillsWithMirroredPicture(Display* display, Window window, int width, int height,
                                                    double seconds) {
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no capture";
    for (const double end = Now() + seconds; !result && Now() < end; Pause(0.4)) {
        const Screenshot shot = Capture(display, window);
        if (shot.width != width || shot.height != height) {
            result = ::testing::AssertionFailure() << "window is " << shot.width << "x" << shot.height;
            continue;
        }
        const BlockMirror m = shot.MirrorImage();
        // Whole-number division: 100 lit blocks allow at most 4 misses (fewer than 100 / 20 = 5),
        // and 21 to 39 lit blocks allow none.
        if (!shot.Uniform() && m.litBlocks > 20 && m.litQuadrants == 4 && m.misses < m.litBlocks / 20)
            return ::testing::AssertionSuccess();
        result = ::testing::AssertionFailure() << m.litBlocks << " lit blocks in " << m.litQuadrants << " quadrants, "
                                               << m.misses << " without their mirror image";
    }
    return result;
}

void PressKey(Display* display, const char* keysymName) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysymName));
    // The last argument is a delay in milliseconds; CurrentTime is 0, so press and release follow
    // at once. No modifier is pressed along with the key.
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void MovePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

}  // namespace vitrelle::test
