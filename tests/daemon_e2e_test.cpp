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


// The tests of the window itself draw the Classic Parlor (--scope 1), whose
// every frame is the whole mirrored picture: a mirror check then ends with
// the first frame drawn at the window's size. The Platonic Solids' glow
// lights one side more than the other for stretches of ten seconds to half
// a minute (one start in two begins in one), and a check of that picture
// waits for the glow to end rather than for the saver.
TEST_F(DaemonE2eTest, WindowIdDrawsIntoThatWindowFollowsItsSizeLeavesItsInputAndEndsWithIt) {
    struct Case {
        const char* option;
        bool hex;
    };
    for (const Case& c : {Case{"--window-id", true}, Case{"-window-id", false}}) {
        SCOPED_TRACE(std::string(c.option) + (c.hex ? " hex" : " decimal"));
        const Window window = MakeWindow(320, 240);
        auto saver = Start({c.option, c.hex ? Hex(window) : std::to_string(window), "--scope", "1"});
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

// A window named from outside that names nothing: a word naming it, and
// status 1, from --window-id and from the daemon's variable alike.
TEST_F(DaemonE2eTest, AWindowIdThatNamesNoWindowIsNamedAndEndsWithOne) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* said;
    };
    const Case table[] = {
        {{"--window-id", "0x3fffff0"}, {}, "there is no window 0x3fffff0 to draw into"},
        {{"--window-id", "12345"}, {}, "there is no window 0x3039 to draw into"},
        {{"--root"}, {"XSCREENSAVER_WINDOW=0x3fffff1"}, "there is no window 0x3fffff1 to draw into"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.said);
        ChildOptions options;
        options.environment = c.environment;
        auto saver = Start(c.args, options);
        int status = 0;
        ASSERT_TRUE(saver->Wait(10, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_NE(saver->StandardError().find(c.said), std::string::npos) << saver->StandardError();
    }
}

// The standard options of the daemon's display modes, after --root too: the
// saver takes them and draws; -display sends every connection to that
// display; an option it does not know prints the usage and ends with 1.
TEST_F(DaemonE2eTest, TakesTheStandardOptionsAndRefusesOthersInTheDaemonsWindow) {
    const Window window = MakeWindow(320, 240);
    {
        auto saver = Start({"--root", "-no-fps", "-delay", "20000", "-install", "-visual", "default", "--window",
                            "-mono", "--pair", "--window-id", Hex(window)});
        ASSERT_FALSE(WaitForPicture(window, *saver, 20).Uniform()) << saver->StandardError();
        EXPECT_TRUE(saver->Running());
        saver->Signal(SIGTERM);
        EXPECT_TRUE(EndsBySignal(*saver, SIGTERM, 5));
    }
    {
        // DISPLAY names no server: -display names this one.
        ChildOptions options;
        options.environment = {"DISPLAY=:9876"};
        auto saver = Start({"-display", server_.name(), "-window-id", Hex(window)}, options);
        ASSERT_FALSE(WaitForPicture(window, *saver, 20).Uniform()) << saver->StandardError();
        saver->Signal(SIGTERM);
        EXPECT_TRUE(EndsBySignal(*saver, SIGTERM, 5));
    }
    struct Refused {
        std::vector<std::string> args;
        const char* first;  // the line the usage starts with
    };
    for (const Refused& c : {Refused{{"--root", "-bogus"}, "vitrelle: unknown option -bogus\n"},
                             Refused{{"-window-id", Hex(window), "--speed", "3"},
                                     "vitrelle: unknown option --speed\n"}}) {
        SCOPED_TRACE(c.first);
        auto saver = Start(c.args);
        int status = 0;
        ASSERT_TRUE(saver->Wait(10, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(saver->StandardError().rfind(std::string(c.first) + "Usage: vitrelle", 0), 0u)
            << saver->StandardError();
    }
    XDestroyWindow(display(), window);
}

// A -delay that is not a number, in the daemon's own window: the saver says
// so in one line and draws, with the default pause, until the daemon ends it.
TEST_F(DaemonE2eTest, ADelayThatIsNotANumberIsNamedAndTheSaverKeepsRunning) {
    const Window window = MakeWindow(320, 240);
    DaemonWindowVariable variable(Hex(window));
    auto saver = Start({"--root", "--delay", "abc", "--scope", "1"});
    ASSERT_FALSE(WaitForPicture(window, *saver, 20).Uniform()) << saver->StandardError();
    Pause(1.0);
    ASSERT_TRUE(saver->Running()) << saver->StandardError();
    saver->Signal(SIGTERM);
    EXPECT_TRUE(EndsBySignal(*saver, SIGTERM, 5));
    EXPECT_EQ(saver->StandardError(),
              "vitrelle: --delay abc is not a whole number of microseconds: using the default 10000\n");
    XDestroyWindow(display(), window);
}

// -fps: the rate in the lower left corner, white on an opaque black box.
TEST_F(DaemonE2eTest, FpsDrawsTheFrameRateInTheCorner) {
    const Window window = MakeWindow(320, 240);
    auto saver = Start({"--window-id", Hex(window), "-fps", "--scope", "2"});
    ASSERT_FALSE(WaitForPicture(window, *saver, 20).Uniform()) << saver->StandardError();
    bool shown = false;
    for (const double end = Now() + 20; !shown && Now() < end && saver->Running(); Pause(0.2)) {
        const Screenshot shot = Capture(display(), window);
        // The bottom rows of the window, near its left edge.
        int black = 0, white = 0;
        for (int y = shot.height - 12; y < shot.height - 2; ++y)
            for (int x = 2; x < 40; ++x) {
                const uint8_t* p = &shot.rgba[size_t(y * shot.width + x) * 4];
                black += p[0] == 0 && p[1] == 0 && p[2] == 0;
                white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            }
        shown = black > 100 && white > 10;
    }
    EXPECT_TRUE(shown) << saver->StandardError();
    XDestroyWindow(display(), window);
    XSync(display(), False);
    EXPECT_TRUE(EndsWithZero(*saver, 10));
}

// A window resized just after the start: the picture comes at the new size
// (the Classic Parlor, as above).
TEST_F(DaemonE2eTest, AWindowResizedRightAfterTheStartIsFilledAtItsNewSize) {
    for (double delay : {0.0, 0.02, 0.05, 0.1}) {
        SCOPED_TRACE(delay);
        const Window window = MakeWindow(160, 120);
        auto saver = Start({"--window-id", Hex(window), "--scope", "1"});
        Pause(delay);
        XResizeWindow(display(), window, 400, 300);
        XSync(display(), False);
        EXPECT_TRUE(FillsWithMirroredPicture(display(), window, 400, 300)) << saver->StandardError();
        XDestroyWindow(display(), window);
        XSync(display(), False);
        EXPECT_TRUE(EndsWithZero(*saver, 10));
    }
}

}  // namespace
}  // namespace vitrelle::test
