// vitrelle in a window made by another program, as a screen-saver daemon
// runs it: drawn into that window with its visual, following its size,
// leaving its input alone, and ending with the window or on a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/saver_process_fixture.h"

namespace vitrelle::test {
namespace {

constexpr long kInputMasks = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                             EnterWindowMask | FocusChangeMask;

// XSCREENSAVER_WINDOW for the programs started while it lives.
class DaemonWindowVariable {
public:
    explicit DaemonWindowVariable(const std::string& value) { setenv("XSCREENSAVER_WINDOW", value.c_str(), 1); }
    ~DaemonWindowVariable() { unsetenv("XSCREENSAVER_WINDOW"); }
};

std::string Hex(Window window) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%lx", (unsigned long)window);
    return text;
}

// Runs `action` and tells whether the server answered it without BadAccess.
int gBadAccess = 0;
int RecordBadAccess(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) gBadAccess = 1;
    return 0;
}
template <typename Action>
bool WithoutBadAccess(Display* display, Action action) {
    XSync(display, False);
    gBadAccess = 0;
    auto previous = XSetErrorHandler(&RecordBadAccess);
    action();
    XSync(display, False);
    XSetErrorHandler(previous);
    return gBadAccess == 0;
}

class DaemonE2eTest : public SaverProcessTest {
protected:
    // A window as the daemon makes one for each monitor.
    Window MakeWindow(int width, int height) { return MapTopLevel(display(), 0, 0, width, height); }

    // Waits until the window shows a picture.
    Screenshot WaitForPicture(Window window, Child& child, double seconds) {
        Screenshot shot;
        for (const double end = Now() + seconds; Now() < end && child.Running();) {
            shot = Capture(display(), window);
            if (!shot.rgba.empty() && !shot.Uniform()) break;
            Pause(0.1);
        }
        return shot;
    }
};


TEST_F(DaemonE2eTest, WindowIdDrawsIntoThatWindowFollowsItsSizeLeavesItsInputAndEndsWithIt) {
    struct Case {
        const char* option;
        bool hex;
    };
    for (const Case& c : {Case{"--window-id", true}, Case{"-window-id", false}}) {
        SCOPED_TRACE(std::string(c.option) + (c.hex ? " hex" : " decimal"));
        const Window window = MakeWindow(320, 240);
        auto saver = Start({c.option, c.hex ? Hex(window) : std::to_string(window)});
        ASSERT_FALSE(WaitForPicture(window, *saver, 20).Uniform()) << saver->StandardError();
        EXPECT_TRUE(FillsWithMirroredPicture(display(), window, 320, 240));
        // It draws into the window itself: no window of its own anywhere.
        EXPECT_TRUE(Children(display(), window).empty());
        EXPECT_EQ(WaitForWindow(display(), "SaverWindow", 0), 0u);

        // No client listens for the window's input, and another may.
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display(), window, &attributes));
        EXPECT_EQ(attributes.all_event_masks & kInputMasks, 0) << std::hex << attributes.all_event_masks;
        EXPECT_TRUE(WithoutBadAccess(display(), [&] { XSelectInput(display(), window, ButtonPressMask | KeyPressMask); }));
        XSelectInput(display(), window, NoEventMask);

        // Input over the window does not end it.
        MovePointer(display(), 100, 100);
        XTestFakeButtonEvent(display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(display(), 1, False, CurrentTime);
        PressKey(display(), "space");
        MovePointer(display(), 300, 200);
        Pause(0.5);
        ASSERT_TRUE(saver->Running()) << saver->StandardError();

        // A larger window is filled to its new edges.
        XResizeWindow(display(), window, 400, 300);
        XSync(display(), False);
        EXPECT_TRUE(FillsWithMirroredPicture(display(), window, 400, 300));

        XDestroyWindow(display(), window);
        XSync(display(), False);
        EXPECT_TRUE(EndsWithZero(*saver, 10));
    }
}

TEST_F(DaemonE2eTest, DaemonWindowVariableNamesTheWindowAndWindowIdWinsOverIt) {
    struct Case {
        std::vector<std::string> args;
        bool intoVariable;  // else into the window named by --window-id
    };
    const Window daemonWindow = MakeWindow(320, 240);
    const Window other = MakeWindow(200, 150);
    XMoveWindow(display(), other, 400, 300);
    XSync(display(), False);
    const DaemonWindowVariable variable(Hex(daemonWindow));
    for (const Case& c : {Case{{"/s"}, true}, Case{{"--root"}, true}, Case{{"-root", "--no-mirrors"}, true},
                          Case{{"--root", "--window-id", std::to_string(other)}, false}}) {
        SCOPED_TRACE(c.args.front() + " ... (" + std::to_string(c.args.size()) + " arguments)");
        auto saver = Start(c.args);
        const Window drawn = c.intoVariable ? daemonWindow : other;
        const Window untouched = c.intoVariable ? other : daemonWindow;
        EXPECT_FALSE(WaitForPicture(drawn, *saver, 20).Uniform()) << saver->StandardError();
        EXPECT_TRUE(Capture(display(), untouched).Uniform());
        EXPECT_EQ(WaitForWindow(display(), "SaverWindow", 0), 0u);
        saver->Signal(SIGTERM);
        int status = 0;
        ASSERT_TRUE(saver->Wait(10, &status));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
        // Clear what it drew for the next case.
        XClearWindow(display(), drawn);
        XSync(display(), False);
    }
}

TEST_F(DaemonE2eTest, RootWithoutTheDaemonWindowDrawsIntoTheRootWindow) {
    auto saver = Start({"--root"});
    const Window root = DefaultRootWindow(display());
    ASSERT_FALSE(WaitForPicture(root, *saver, 20).Uniform()) << saver->StandardError();
    EXPECT_TRUE(FillsWithMirroredPicture(display(), root, kScreenWidth, kScreenHeight));
    EXPECT_EQ(WaitForWindow(display(), "SaverWindow", 0), 0u);
    saver->Signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(saver->Wait(10, &status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

TEST_F(DaemonE2eTest, EndSignalsMidFrameEndItWithTheSignal) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        const Window window = MakeWindow(320, 240);
        auto saver = Start({"--window-id", Hex(window)});
        ASSERT_FALSE(WaitForPicture(window, *saver, 20).Uniform()) << saver->StandardError();
        const double sent = Now();
        saver->Signal(signal);
        int status = 0;
        // A generous bound: only a hang fails here.
        ASSERT_TRUE(saver->Wait(10, &status)) << "still running";
        RecordProperty("ms_to_end_on_signal_" + std::to_string(signal), int((Now() - sent) * 1000));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(saver->StandardError(), "");
        // The window is the owner's and outlives the program.
        XWindowAttributes attributes{};
        EXPECT_TRUE(XGetWindowAttributes(display(), window, &attributes));
        XDestroyWindow(display(), window);
    }
}

TEST_F(DaemonE2eTest, MalformedWindowIdsEndWithAMessage) {
    for (const char* id : {"", "0x", "0x12zz", "12abc", "-5", "99999999999", "0x100000000"}) {
        auto saver = Start({"--window-id", id});
        int status = 0;
        ASSERT_TRUE(saver->Wait(10, &status)) << id;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << id << ": status " << status;
        EXPECT_NE(saver->StandardError().find("--window-id"), std::string::npos) << id;
    }
}

TEST_F(DaemonE2eTest, DrawsWithTheVisualOfTheWindowItIsGiven) {
    // Not the screen's default visual: a DirectColor window of its own colormap.
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(display());
    wanted.c_class = DirectColor;
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(display(), VisualScreenMask | VisualClassMask, &wanted, &count);
    ASSERT_NE(visuals, nullptr) << "the server has no DirectColor visual";
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display(), DefaultRootWindow(display()), visuals[0].visual, AllocNone);
    set.border_pixel = 0;
    const Window window = XCreateWindow(display(), DefaultRootWindow(display()), 0, 0, 200, 150, 0, visuals[0].depth,
                                        InputOutput, visuals[0].visual, CWColormap | CWBorderPixel, &set);
    XFree(visuals);
    XMapWindow(display(), window);
    XSync(display(), False);
    auto saver = Start({"--window-id", Hex(window)});
    EXPECT_FALSE(WaitForPicture(window, *saver, 20).Uniform()) << saver->StandardError();
    EXPECT_EQ(Children(display(), DefaultRootWindow(display())).size(), 1u) << "it opened a window of its own";
    saver->Signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(saver->Wait(10, &status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    XFreeColormap(display(), set.colormap);
}

TEST_F(DaemonE2eTest, WindowIdThatNamesNoWindowEndsQuietly) {
    for (const char* id : {"0x3fffff0", "12345"}) {
        auto saver = Start({"--window-id", id});
        EXPECT_TRUE(EndsWithZero(*saver, 10)) << id;
    }
}

}  // namespace
}  // namespace vitrelle::test
