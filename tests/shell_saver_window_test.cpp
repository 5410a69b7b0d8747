// RunSaverWindow: the order of the platform calls, the frame loop,
// the flags word, the teardown and the three failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/frame_renderer.h"
#include "shell/saver_settings.h"
#include "shell/saver_window.h"
#include "shell/shell_state.h"
#include "tests/support/fake_shell_platform.h"

namespace vitrelle::test {
namespace {

using shell::RunMode;
using Calls = std::vector<std::string>;

// The handle the fake gives the saver window, printed as 77 in the expected call strings. The
// tests post their messages to it.
constexpr WindowHandle W = FakeShellPlatform::kSaverWindow;
// An invented parent handle. SetUp gives it a rectangle in the fake, and only Preview runs pass it
// on, so 4567 in a call list shows that the host was used.
constexpr WindowHandle kHost = 4567;

class SaverWindowTest : public ShellTest {
protected:
    // The base SetUp runs first, then the values these tests count on are laid over it. The host
    // rectangle has an origin other than zero on purpose: its size is 330 - 10 = 320 by 260 - 20 =
    // 240, so code that took the right and bottom edges for the size would yield 330 by 260 and
    // fail.
    void SetUp() override {
        ShellTest::SetUp();
        platform_.tick = 1000;
        platform_.cursor = {10, 10};
        platform_.hostWindows[kHost] = shell::Rect{10, 20, 330, 260};
    }
    // What RunSaverWindow said failed, or nullptr.
    const char* Run(RunMode mode, int showCommand = 5) {
        // The mode must be in the shell state before the run, because RunSaverWindow is not given
        // it as an argument. Saver passes 0 as the parent, which is the 0 in
        // "CreateSaverWindow(Saver,0,...)".
        UseMode(mode);
        return shell::RunSaverWindow(mode == RunMode::Preview ? kHost : 0, showCommand, &FakeRendererFactory);
    }
    // Ends the loop after `frames` frames the way the user would: a key in
    // Saver (within the grace), the host's WM_CLOSE in Preview.
    void EndAfter(int frames) {
        // The hook runs after RenderFrame and before the swap, so a message posted here is seen on
        // the next pass of the loop and the current frame is still swapped and slept on. `frames`
        // is captured by value because EndAfter has returned by the time the loop calls the hook.
        // A test that sets its own afterFrame replaces this one and has to end the loop itself.
        Renderer().afterFrame = [this, frames](int frame) {
            // Frames are counted from 1. Testing for equality posts the message once, not again on
            // later frames.
            if (frame != frames) return;
            // The two modes need different endings. In Saver a WM_CLOSE that nobody asked for is
            // ignored, so a key has to make the window ask for it. In Preview a key does nothing,
            // so the close is posted directly. The wrong one would leave the loop running.
            if (shell::Shell().runMode == RunMode::Saver)
                platform_.PostMessage(W, shell::kWmKeyDown, 'A', 0);
            else
                platform_.PostMessage(W, shell::kWmClose, 0, 0);
        };
    }
};

// What the window procedure does for WM_CREATE. It runs inside the creation of the window, so
// these entries come straight after CreateSaverWindow and before anything else the run does.
const Calls kCreateProc = {"Proc(77,WM_CREATE,0,0)", "GetCursorPos()", "GetTickCount()", "Default(77,WM_CREATE,0,0)"};

// Joins lists in order, so that the shared kCreateProc can stand between literal parts of an
// expected sequence.
Calls Cat(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The complete list is compared, so an extra call fails as surely as a missing or misplaced one.
// The show command 3 comes back in ShowWindow(77,3), and scopeTypes 7 with mirrors on gives the
// flags 0x10000 | 7 = 0x10007. The clock stands at 1000 throughout, so the close is judged at 0 ms
// elapsed and needs no password.
TEST_F(SaverWindowTest, SaverOrderOfCalls) {
    settings_.scopeTypes = 7;
    settings_.useMirrors = 1;
    EndAfter(2);
    Run(RunMode::Saver, 3);
    EXPECT_EQ(platform_.calls,
              Cat({{"RegisterWindowClass()", "GetScreenSize()", "CreateSaverWindow(Saver,0,1280,1024)"},
                   kCreateProc,
                   {"SetScreenSaverRunning(1)", "GetDC(77)", "ChoosePixelFormat(220)", "SetPixelFormat(220,7)",
                    "CreateContext(220)", "MakeCurrent(220,204)",
                    // The engine only once a context is current; shown after it.
                    "Engine(1280,1024,7)", "ShowWindow(77,3)",
                    // Two frames, the second followed by the user's key.
                    "Peek(none)", "RenderFrame(0x10007)", "SwapBuffers(220)", "Sleep(10)",
                    "Peek(none)", "RenderFrame(0x10007)", "PostMessage(77,WM_KEYDOWN,65,0)", "SwapBuffers(220)", "Sleep(10)",
                    // One message per pass, no frame in between.
                    "Peek(WM_KEYDOWN)", "Dispatch(77,WM_KEYDOWN,65,0)", "PostMessage(77,WM_CLOSE,0,0)",
                    "Default(77,WM_KEYDOWN,65,0)",
                    "Peek(WM_CLOSE)", "Dispatch(77,WM_CLOSE,0,0)", "GetTickCount()", "DestroyWindow(77)",
                    "PostQuitMessage(0)", "Default(77,WM_DESTROY,0,0)",
                    "Peek(WM_QUIT)",
                    // Teardown.
                    "~Engine", "MakeCurrent(0,0)", "ReleaseDC(77,220)", "DeleteContext(204)",
                    "SetScreenSaverRunning(0)"}}));
    // The handle stays in the shell state after the window is destroyed, while the engine pointer
    // is reset to null. Code that runs later can test the engine pointer, but must not take a
    // nonzero handle as a sign of a living window.
    EXPECT_EQ(shell::Shell().window, W);
    EXPECT_EQ(shell::Shell().engine, nullptr);
    EXPECT_EQ(Renderer().created, 1);
    EXPECT_EQ(Renderer().deleted, 1);
    EXPECT_EQ(settings_.window, W);
    EXPECT_EQ(settings_.startTick, 1000u);
    // The loop takes WM_QUIT off the queue itself; nothing is left for a later run to trip over.
    EXPECT_TRUE(platform_.queue.empty());
}

// Differs from the Saver sequence in three ways: the size comes from the host's rectangle, the
// running state is not touched at either end, and WM_CLOSE goes straight to the default handling
// without a look at the clock.
TEST_F(SaverWindowTest, PreviewOrderOfCalls) {
    settings_.scopeTypes = 2;
    settings_.useMirrors = 0;
    EndAfter(1);
    Run(RunMode::Preview, 1);
    EXPECT_EQ(platform_.calls,
              Cat({{"RegisterWindowClass()", "GetWindowRect(4567)", "CreateSaverWindow(Preview,4567,320,240)"},
                   kCreateProc,
                   {"GetDC(77)", "ChoosePixelFormat(220)", "SetPixelFormat(220,7)", "CreateContext(220)",
                    "MakeCurrent(220,204)", "Engine(320,240,2)", "ShowWindow(77,1)",
                    "Peek(none)", "RenderFrame(0x2)", "PostMessage(77,WM_CLOSE,0,0)", "SwapBuffers(220)", "Sleep(10)",
                    "Peek(WM_CLOSE)", "Dispatch(77,WM_CLOSE,0,0)", "Default(77,WM_CLOSE,0,0)", "DestroyWindow(77)",
                    "PostQuitMessage(0)", "Default(77,WM_DESTROY,0,0)",
                    "Peek(WM_QUIT)",
                    "~Engine", "MakeCurrent(0,0)", "ReleaseDC(77,220)", "DeleteContext(204)"}}));
}

TEST_F(SaverWindowTest, PreviewTakesTheHostRectangleWhateverItIs) {
    // Negative edges are ordinary coordinates here: 75 - (-50) = 125 wide and 80 - (-20) = 100
    // high. The size must reach both the window and the engine.
    platform_.hostWindows[kHost] = shell::Rect{-50, -20, 75, 80};
    EndAfter(1);
    Run(RunMode::Preview);
    EXPECT_EQ(Count(platform_.calls, "CreateSaverWindow(Preview,4567,125,100)"), 1);
    EXPECT_EQ(Renderer().width, 125);
    EXPECT_EQ(Renderer().height, 100);
    // Preview neither asks for the screen size nor touches the running state, which belongs to a
    // full saver run.
    EXPECT_EQ(Only(platform_.calls, {"GetScreenSize", "SetScreenSaverRunning"}), Calls{});
}

TEST_F(SaverWindowTest, SaverTakesTheScreenSize) {
    // A size other than the 1280 by 1024 of the other tests, so that a fixed size would be
    // noticed.
    platform_.screenSize = {1920, 1080};
    EndAfter(1);
    Run(RunMode::Saver);
    EXPECT_EQ(Count(platform_.calls, "CreateSaverWindow(Saver,0,1920,1080)"), 1);
    EXPECT_EQ(Renderer().width, 1920);
    EXPECT_EQ(Renderer().height, 1080);
    EXPECT_EQ(Only(platform_.calls, {"GetWindowRect"}), Calls{});
}

// WM_SIZE (from the system on Windows, from ConfigureNotify on X11) reaches
// the engine through the window procedure; the count is of frames drawn and
// swapped, not of passes of the loop.
TEST_F(SaverWindowTest, SizeMessagesResizeTheEngineAndDrawnFramesAreCounted) {
    // One result per frame, returned by RenderFrame. False means there is nothing to swap, so
    // three frames are rendered here but only two are swapped, and framesDrawn ends at 2.
    Renderer().results = {true, false, true};
    Renderer().afterFrame = [this](int frame) {
        // Width in the low word, height in the high word: 300 * 65536 + 400 = 19661200, the number
        // in the expected strings. Exchanged words would show up as Resize(300,400).
        if (frame == 1) platform_.PostMessage(W, shell::kWmSize, 0, (300 << 16) | 400);
        if (frame == 3) platform_.PostMessage(W, shell::kWmClose, 0, 0);
    };
    Run(RunMode::Preview);
    EXPECT_EQ(Only(platform_.calls, {"Dispatch", "Resize", "RenderFrame", "SwapBuffers"}),
              (Calls{"RenderFrame(0x10007)", "SwapBuffers(220)", "Dispatch(77,WM_SIZE,0,19661200)", "Resize(400,300)",
                     "RenderFrame(0x10007)", "RenderFrame(0x10007)", "SwapBuffers(220)", "Dispatch(77,WM_CLOSE,0,0)"}));
    // The procedure passes WM_SIZE on to the default handling as well as resizing the engine.
    EXPECT_EQ(Count(platform_.calls, "Default(77,WM_SIZE,0,19661200)"), 1);
    EXPECT_EQ(shell::Shell().framesDrawn, 2u);
}

// A pause chosen for the run (-delay) replaces the frame loop's own.
TEST_F(SaverWindowTest, AChosenDelayIsThePauseAfterEachFrame) {
    // 20000 microseconds in place of the usual Sleep(10). Both kinds of sleep are in the filter
    // below, so a run that paused twice per frame would fail.
    shell::Shell().frameDelayMicroseconds = 20000;
    EndAfter(2);
    Run(RunMode::Preview);
    EXPECT_EQ(Only(platform_.calls, {"RenderFrame", "Sleep", "SleepMicroseconds"}),
              (Calls{"RenderFrame(0x10007)", "SleepMicroseconds(20000)", "RenderFrame(0x10007)",
                     "SleepMicroseconds(20000)"}));
}

// Three messages wait after the first frame. They take three passes, and the second frame comes
// only when a Peek finds the queue empty.
TEST_F(SaverWindowTest, OneMessagePerPassAndNoFrameInADispatchingPass) {
    Renderer().afterFrame = [this](int frame) {
        if (frame == 1) {
            // The same message twice, told apart by wParam 0 and 1, so that the expected list also
            // fixes first in, first out.
            platform_.PostMessage(W, 0x000F, 0, 0);
            platform_.PostMessage(W, 0x000F, 1, 0);
            platform_.PostMessage(W, shell::kWmSetCursor, 0, 0);
        }
        // The key makes the window post WM_CLOSE, and its destruction posts WM_QUIT. Each takes a
        // pass of its own, and no frame is drawn between them.
        if (frame == 2) platform_.PostMessage(W, shell::kWmKeyDown, 0, 0);
    };
    Run(RunMode::Saver);
    EXPECT_EQ(Only(platform_.calls, {"Peek", "Dispatch", "RenderFrame", "SwapBuffers", "Sleep"}),
              (Calls{"Peek(none)", "RenderFrame(0x10007)", "SwapBuffers(220)", "Sleep(10)",
                     "Peek(0x000F)", "Dispatch(77,0x000F,0,0)",
                     "Peek(0x000F)", "Dispatch(77,0x000F,1,0)",
                     "Peek(WM_SETCURSOR)", "Dispatch(77,WM_SETCURSOR,0,0)",
                     "Peek(none)", "RenderFrame(0x10007)", "SwapBuffers(220)", "Sleep(10)",
                     "Peek(WM_KEYDOWN)", "Dispatch(77,WM_KEYDOWN,0,0)",
                     "Peek(WM_CLOSE)", "Dispatch(77,WM_CLOSE,0,0)",
                     "Peek(WM_QUIT)"}));
}

TEST_F(SaverWindowTest, NoSwapWhenTheFrameWasNotForTheBackBufferButTheSleepStays) {
    // Frames 2 and 3 report false and lose their swap, but keep their Sleep(10). Without that
    // pause a stretch of such frames would spin the loop at full speed.
    Renderer().results = {true, false, false, true};
    EndAfter(4);
    Run(RunMode::Saver);
    EXPECT_EQ(Only(platform_.calls, {"RenderFrame", "SwapBuffers", "Sleep"}),
              (Calls{"RenderFrame(0x10007)", "SwapBuffers(220)", "Sleep(10)",
                     "RenderFrame(0x10007)", "Sleep(10)",
                     "RenderFrame(0x10007)", "Sleep(10)",
                     "RenderFrame(0x10007)", "SwapBuffers(220)", "Sleep(10)"}));
}

TEST_F(SaverWindowTest, FlagsAreReadFromTheSettingsEveryFrame) {
    settings_.scopeTypes = 7;
    settings_.useMirrors = 1;
    // The hook runs after a frame, so each change shows in the following one. Frame 1 draws with
    // 0x10007; mirrors off gives 0x7; scopeTypes 0x40001 is then passed on as it is; mirrors 5
    // adds bit 16, and 0x40001 | 0x10000 = 0x50001.
    Renderer().afterFrame = [this](int frame) {
        if (frame == 1) settings_.useMirrors = 0;
        if (frame == 2) settings_.scopeTypes = 0x40001;
        if (frame == 3) settings_.useMirrors = 5;
        if (frame == 4) platform_.PostMessage(W, shell::kWmKeyDown, 0, 0);
    };
    Run(RunMode::Saver);
    EXPECT_EQ(Renderer().flags, (std::vector<uint32_t>{0x10007, 0x7, 0x40001, 0x50001}));
    // The engine gets the mask once, when it is made. The later change to 0x40001 reaches it
    // through the frame flags alone.
    EXPECT_EQ(Renderer().scopeTypes, 7u);  // at creation
}

// One row: the two settings and the flags word they must produce.
struct FlagsCase {
    uint32_t scopeTypes;
    int32_t useMirrors;
    uint32_t flags;
};

// Adds the parameter to the window fixture, so each row can be checked against FrameFlags alone
// and then against a full run.
class FlagsWord : public SaverWindowTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(FlagsWord, ScopeTypesWholeAndBit16ForAnyNonzeroMirrors) {
    const FlagsCase& c = GetParam();
    EXPECT_EQ(shell::FrameFlags(c.scopeTypes, c.useMirrors), c.flags);
    settings_.scopeTypes = c.scopeTypes;
    settings_.useMirrors = c.useMirrors;
    // One frame is enough: the renderer has then recorded exactly one flags word, which is
    // compared as a list of one.
    EndAfter(1);
    Run(RunMode::Saver);
    EXPECT_EQ(Renderer().flags, std::vector<uint32_t>{c.flags});
    EXPECT_EQ(Renderer().scopeTypes, c.scopeTypes);  // the engine gets the mask whole too
}

// Bit 16 is set by OR, not by addition: 0x10000 with mirrors on stays 0x10000 where a sum would
// give 0x20000, and 0xFFFEFFFF becomes 0xFFFFFFFF. Mirrors off does not clear a bit 16 already in
// scopeTypes. INT32_MIN is there because its low bits are all zero, yet it still counts as on.
INSTANTIATE_TEST_SUITE_P(Flags, FlagsWord,
                         ::testing::Values(FlagsCase{7, 1, 0x10007}, FlagsCase{7, 0, 0x7}, FlagsCase{7, 5, 0x10007},
                                           FlagsCase{7, -1, 0x10007}, FlagsCase{7, INT32_MIN, 0x10007},
                                           FlagsCase{0, 0, 0}, FlagsCase{0, 1, 0x10000}, FlagsCase{15, 1, 0x1000F},
                                           FlagsCase{0x10000, 0, 0x10000}, FlagsCase{0x10000, 1, 0x10000},
                                           FlagsCase{0x80000008u, 1, 0x80010008u},
                                           FlagsCase{0xFFFFFFFFu, 0, 0xFFFFFFFFu},
                                           FlagsCase{0xFFFEFFFFu, 0, 0xFFFEFFFFu},
                                           FlagsCase{0xFFFEFFFFu, 2, 0xFFFFFFFFu}));

// ---------------------------------------------------------------------------
// Failures.

TEST_F(SaverWindowTest, TheThreeTexts) {
    // Compared to the letter, including the two spaces after each colon. The failure tests below
    // spell the same texts out again inside their ShowError entries.
    EXPECT_STREQ(shell::kRegisterClassFailed, "RegisterClass() failed:  Cannot register window class.");
    EXPECT_STREQ(shell::kChoosePixelFormatFailed, "ChoosePixelFormat() failed:  Cannot find a suitable pixel format.");
    EXPECT_STREQ(shell::kSetPixelFormatFailed, "SetPixelFormat() failed:  Cannot set format specified.");
}

// Registration comes before anything that depends on the mode, so both modes must give the same
// two calls. The list is cleared on each round, or the second comparison would still hold the
// first run's calls.
TEST_F(SaverWindowTest, RegisterClassFailureReportsAndReturns) {
    for (RunMode mode : {RunMode::Saver, RunMode::Preview}) {
        platform_.calls.clear();
        platform_.registerSucceeds = false;
        Run(mode);
        EXPECT_EQ(platform_.calls,
                  (Calls{"RegisterWindowClass()", "ShowError(RegisterClass() failed:  Cannot register window class.)"}));
    }
    EXPECT_EQ(Renderer().created, 0);
}

// The run stops before the running state is set, so there is no SetScreenSaverRunning(0) to pair
// with it. No WM_CREATE entries appear either.
TEST_F(SaverWindowTest, CreateWindowFailureReturnsSilently) {
    platform_.createSucceeds = false;
    Run(RunMode::Saver);
    EXPECT_EQ(platform_.calls,
              (Calls{"RegisterWindowClass()", "GetScreenSize()", "CreateSaverWindow(Saver,0,1280,1024)"}));
    EXPECT_EQ(Renderer().created, 0);
}

// A host the fake does not know yields a size of 0 by 0. The run still tries to create the window,
// and ends without a message when that fails.
TEST_F(SaverWindowTest, PreviewOfAHostThatIsNoWindowReturnsSilently) {
    platform_.hostWindows.clear();
    Run(RunMode::Preview);
    EXPECT_EQ(platform_.calls,
              (Calls{"RegisterWindowClass()", "GetWindowRect(4567)", "CreateSaverWindow(Preview,4567,0,0)"}));
}

TEST_F(SaverWindowTest, ChoosePixelFormatFailureInSaverClearsTheRunningState) {
    // A pixel format of 0 means that none was found, so SetPixelFormat must not be reached.
    platform_.pixelFormat = 0;
    Run(RunMode::Saver);
    EXPECT_EQ(platform_.calls,
              Cat({{"RegisterWindowClass()", "GetScreenSize()", "CreateSaverWindow(Saver,0,1280,1024)"},
                   kCreateProc,
                   {"SetScreenSaverRunning(1)", "GetDC(77)", "ChoosePixelFormat(220)",
                    "ShowError(ChoosePixelFormat() failed:  Cannot find a suitable pixel format.)",
                    "SetScreenSaverRunning(0)"}}));
    EXPECT_EQ(Renderer().created, 0);
}

TEST_F(SaverWindowTest, SetPixelFormatFailureInSaverClearsTheRunningState) {
    // A format is found (7) but cannot be set. The running state was already on, so this way out
    // has to turn it off as well.
    platform_.setPixelFormatSucceeds = false;
    Run(RunMode::Saver);
    EXPECT_EQ(platform_.calls,
              Cat({{"RegisterWindowClass()", "GetScreenSize()", "CreateSaverWindow(Saver,0,1280,1024)"},
                   kCreateProc,
                   {"SetScreenSaverRunning(1)", "GetDC(77)", "ChoosePixelFormat(220)", "SetPixelFormat(220,7)",
                    "ShowError(SetPixelFormat() failed:  Cannot set format specified.)", "SetScreenSaverRunning(0)"}}));
    EXPECT_EQ(Renderer().created, 0);
}

// Without a current context the engine is never made; the run gives up
// without a message box, releases what it holds and returns what failed.
TEST_F(SaverWindowTest, AContextThatCannotBeMadeOrSelectedEndsTheRunSayingWhichStepFailed) {
    platform_.createContextSucceeds = false;
    EXPECT_STREQ(Run(RunMode::Saver), shell::kCreateContextFailed);
    // Nothing was created, so there is no DeleteContext, only the release of the device context.
    // Peek and ShowError are in the filter to show that the loop was never entered and no message
    // box came up.
    EXPECT_EQ(Only(platform_.calls, {"CreateContext", "MakeCurrent", "ReleaseDC", "DeleteContext", "ShowError",
                                     "SetScreenSaverRunning", "Peek"}),
              (Calls{"SetScreenSaverRunning(1)", "CreateContext(220)", "ReleaseDC(77,220)", "SetScreenSaverRunning(0)"}));
    EXPECT_EQ(Renderer().created, 0);

    platform_.calls.clear();
    // Puts the fake back to having no window, so that the second run can create one afresh.
    platform_.windowAlive = false;
    // Creation has to work again, or the run would stop at the same step and never reach
    // MakeCurrent.
    platform_.createContextSucceeds = true;
    platform_.makeCurrentSucceeds = false;
    EXPECT_STREQ(Run(RunMode::Saver), shell::kMakeCurrentFailed);
    // Now a context exists and must be deleted, after the device context is released. There is no
    // MakeCurrent(0,0), because selecting it failed and there is nothing to deselect.
    EXPECT_EQ(Only(platform_.calls, {"CreateContext", "MakeCurrent", "ReleaseDC", "DeleteContext", "ShowError",
                                     "SetScreenSaverRunning", "Peek"}),
              (Calls{"SetScreenSaverRunning(1)", "CreateContext(220)", "MakeCurrent(220,204)", "ReleaseDC(77,220)",
                     "DeleteContext(204)", "SetScreenSaverRunning(0)"}));
    EXPECT_EQ(Renderer().created, 0);
}

// The same two failures as in Saver, but without the SetScreenSaverRunning(0) that follows them
// there: a preview never turned the state on.
TEST_F(SaverWindowTest, PixelFormatFailuresInPreviewLeaveTheRunningStateAlone) {
    platform_.pixelFormat = 0;
    Run(RunMode::Preview);
    EXPECT_EQ(Only(platform_.calls, {"ShowError", "SetScreenSaverRunning", "Peek"}),
              (Calls{"ShowError(ChoosePixelFormat() failed:  Cannot find a suitable pixel format.)"}));
    platform_.calls.clear();
    platform_.windowAlive = false;
    // Any nonzero format passes the first check. The 3 differs from the usual 7 and comes back in
    // SetPixelFormat(220,3), so the chosen number is handed on as it is.
    platform_.pixelFormat = 3;
    platform_.setPixelFormatSucceeds = false;
    Run(RunMode::Preview);
    EXPECT_EQ(Only(platform_.calls, {"ShowError", "SetScreenSaverRunning", "SetPixelFormat", "Peek"}),
              (Calls{"SetPixelFormat(220,3)", "ShowError(SetPixelFormat() failed:  Cannot set format specified.)"}));
    EXPECT_EQ(Renderer().created, 0);
}

}  // namespace
}  // namespace vitrelle::test
