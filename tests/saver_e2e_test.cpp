// The real vitrelle program on an X server of its own: the saver, the
// preview, the dialog, and how the process ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/support/saver_process_fixture.h"

namespace vitrelle::test {
namespace {

// What a window manager, or a host, sends to close a window.
void SendClose(Display* display, Window window) {
    // Builds the WM_DELETE_WINDOW message from a zeroed event. With an empty event mask the X
    // server delivers it to the client that created the window, and XSync makes sure it has left
    // this process before the function returns.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XSync(display, False);
}

using SaverE2eTest = SaverProcessTest;

TEST_F(SaverE2eTest, SaverCoversTheScreenWithAMirroredPictureAndAKeyEndsIt) {
    // The pointer is placed before the start, so that this move cannot be taken for the user's.
    MovePointer(display(), 100, 100);
    auto saver = Start({"/s"});
    const Window window = WaitForWindow(display(), "SaverWindow", 20);
    ASSERT_NE(window, 0u) << saver->StandardError();
    int width = 0, height = 0;
    ASSERT_TRUE(WindowSize(display(), window, &width, &height));
    EXPECT_EQ(width, kScreenWidth);
    EXPECT_EQ(height, kScreenHeight);

    Pause(2.0);
    EXPECT_TRUE(FillsWithMirroredPicture(display(), window, kScreenWidth, kScreenHeight));
    // Checked just before the key press, so the end that follows can be put down to the key.
    ASSERT_TRUE(saver->Running());

    PressKey(display(), "space");
    EXPECT_TRUE(EndsWithZero(*saver, 5));
    EXPECT_TRUE(LeftOnlyTheSettingsFile());
    // Its shader cache went where the test run's variables say (this test
    // program draws nothing itself).
    const char* cache = std::getenv("MESA_SHADER_CACHE_DIR");
    // Stops the test here if the variable is missing, since building a std::string from a null
    // pointer is undefined.
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(std::string(cache) + "/mesa_shader_cache")) << cache;
}

TEST_F(SaverE2eTest, MouseMovesUpToTheThresholdOnEachAxisDoNotEndTheSaver) {
    MovePointer(display(), 200, 200);
    auto saver = Start({"/s"});
    ASSERT_NE(WaitForWindow(display(), "SaverWindow", 20), 0u) << saver->StandardError();
    Pause(0.5);
    // Default threshold 50: exactly 50 on either axis, and both at once, stay.
    for (auto [x, y] : {std::pair{250, 200}, {200, 250}, {250, 250}, {150, 150}, {200, 200}}) {
        // Distance counts from where the pointer was at the start, not from the last position: the
        // step from 250,250 to 150,150 is 100 on each axis, yet both points lie just 50 from
        // 200,200.
        MovePointer(display(), x, y);
        Pause(0.3);
        ASSERT_TRUE(saver->Running()) << "ended at " << x << "," << y;
    }
    // y is now 51 away and x has not moved, so one axis past the threshold is enough.
    MovePointer(display(), 200, 251);
    EXPECT_TRUE(EndsWithZero(*saver, 5));
}

TEST_F(SaverE2eTest, StoredThresholdIsUsed) {
    // Written before the start, so the saver finds it when it reads its settings. With a threshold
    // of 5, x = 305 is still allowed and x = 306 ends the saver.
    WriteFile(RegistryPath(),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\r\n"
              "\"Mouse Threshold\"=dword:00000005\r\n");
    MovePointer(display(), 300, 300);
    auto saver = Start({"/s"});
    ASSERT_NE(WaitForWindow(display(), "SaverWindow", 20), 0u) << saver->StandardError();
    Pause(0.5);
    MovePointer(display(), 305, 300);
    Pause(0.3);
    ASSERT_TRUE(saver->Running());
    MovePointer(display(), 306, 300);
    EXPECT_TRUE(EndsWithZero(*saver, 5));
}

TEST_F(SaverE2eTest, FocusTakenByAnotherWindowEndsTheSaver) {
    auto saver = Start({"/s"});
    ASSERT_NE(WaitForWindow(display(), "SaverWindow", 20), 0u) << saver->StandardError();
    Pause(1.0);
    // Its own grab moved the focus already; that did not count.
    ASSERT_TRUE(saver->Running());
    const Window other = MapTopLevel(display(), 0, 0, 10, 10);
    // Gives the new window time to be mapped: X refuses the focus to a window that is not
    // viewable.
    Pause(0.2);
    XSetInputFocus(display(), other, RevertToParent, CurrentTime);
    XSync(display(), False);
    EXPECT_TRUE(EndsWithZero(*saver, 5));
}

TEST_F(SaverE2eTest, EndSignalsEndTheSaverWithTheSignal) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        auto saver = Start({"/s"});
        ASSERT_NE(WaitForWindow(display(), "SaverWindow", 20), 0u) << saver->StandardError();
        Pause(0.3);
        saver->Signal(signal);
        int status = 0;
        ASSERT_TRUE(saver->Wait(5, &status)) << "signal " << signal;
        // The saver must die by the signal itself, not exit with a code, so that whoever started
        // it can see the cause.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
        // The grab went with the window: a new saver can take it again.
        Pause(0.2);
    }
}

TEST_F(SaverE2eTest, SignalsIgnoredByTheLauncherStayIgnored) {
    // As under nohup, or in a background job of a non-interactive shell.
    ChildOptions options;
    // An ignored signal stays ignored across the start of a program, so the saver finds these two
    // already ignored and must not install handlers of its own over that.
    options.ignoredSignals = {SIGHUP, SIGINT};
    auto saver = Start({"/s"}, options);
    ASSERT_NE(WaitForWindow(display(), "SaverWindow", 20), 0u) << saver->StandardError();
    Pause(0.3);
    saver->Signal(SIGHUP);
    saver->Signal(SIGINT);
    Pause(0.5);
    ASSERT_TRUE(saver->Running()) << saver->StandardError();
    // SIGTERM was not in the ignored list, so it must still work, which also shows that signals do
    // reach this process.
    saver->Signal(SIGTERM);
    EXPECT_TRUE(EndsBySignal(*saver, SIGTERM, 5));
}

TEST_F(SaverE2eTest, ASignalEndsTheErrorBoxAndTheProcessWithTheSignal) {
    // No true-colour visual on an 8-bit screen: "ChoosePixelFormat() failed"
    // in a message box that nobody answers.
    XServer eightBit(320, 240, 8);
    ASSERT_TRUE(eightBit.ok());
    // Built directly to give it the name of the 8-bit server instead of the fixture's.
    Child saver(VITRELLE_SAVER_PATH, {"/s"}, eightBit.name(), config_.path());
    ASSERT_NE(WaitForWindow(eightBit.display(), "Error", 20), 0u) << saver.StandardError();
    saver.Signal(SIGTERM);
    // The short limit shows that the message box does not hold the signal up until someone
    // answers.
    EXPECT_TRUE(EndsBySignal(saver, SIGTERM, 1));
}

TEST_F(SaverE2eTest, LosingTheXServerEndsTheSaver) {
    auto saver = Start({"/s"});
    ASSERT_NE(WaitForWindow(display(), "SaverWindow", 20), 0u) << saver->StandardError();
    Pause(0.3);
    server_.Kill();
    // Any status is accepted, since only the end matters here. The test's own connection went with
    // the server, so display() is not used after the kill.
    EXPECT_TRUE(saver->Wait(5, nullptr)) << "still running without its X server";
}

// Plays the window that a preview is embedded in. It owns the window but only borrows the display,
// which must stay open until the host is gone. A window_ of 0 means the window has already been
// destroyed, so the destructor does not destroy it twice.
class PreviewHost {
public:
    PreviewHost(Display* display, int width, int height)
        : display_(display), window_(MapTopLevel(display, 10, 10, width, height)) {}
    ~PreviewHost() {
        if (window_ != 0) XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    Window window() const { return window_; }
    // Looks every 0.05 seconds and returns the first child, or 0 when the time is up. The time is
    // counted in pauses, so 20 seconds means about 400 looks and may take somewhat longer.
    Window WaitForChild(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            std::vector<Window> children = Children(display_, window_);
            if (!children.empty()) return children.front();
            Pause(0.05);
        }
        return 0;
    }
    void Destroy() {
        // X destroys the child windows along with their parent, so the preview loses its own
        // window at this moment.
        XDestroyWindow(display_, window_);
        XSync(display_, False);
        window_ = 0;
    }

private:
    Display* display_;
    Window window_;
};

TEST_F(SaverE2eTest, PreviewFillsItsHostFollowsItsSizeIgnoresKeysAndEndsWithIt) {
    PreviewHost host(display(), 320, 240);
    auto preview = Start({"/p", std::to_string(host.window())});
    const Window child = host.WaitForChild(20);
    ASSERT_NE(child, 0u) << preview->StandardError();
    int width = 0, height = 0;
    ASSERT_TRUE(WindowSize(display(), child, &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    // Pointer moves and a key press, all of which would end a full-screen saver, must leave the
    // preview running.
    MovePointer(display(), 100, 100);
    PressKey(display(), "space");
    MovePointer(display(), 300, 200);
    Pause(1.0);
    ASSERT_TRUE(preview->Running());
    Screenshot shot = Capture(display(), child);
    EXPECT_FALSE(shot.Uniform());

    XResizeWindow(display(), host.window(), 400, 300);
    XSync(display(), False);
    // The resize reaches the preview's window only after the program has reacted to it, so the
    // size is polled for up to 100 times 0.05 seconds. The two checks after the loop report a size
    // that never arrived.
    for (int i = 0; i < 100 && !(width == 400 && height == 300); ++i) {
        Pause(0.05);
        WindowSize(display(), child, &width, &height);
    }
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    Pause(1.0);
    // The picture follows: mirror-symmetric about the new centre line, which
    // an old 320-pixel viewport would not be.
    EXPECT_TRUE(FillsWithMirroredPicture(display(), child, 400, 300));

    host.Destroy();
    EXPECT_TRUE(EndsWithZero(*preview, 5));
}

TEST_F(SaverE2eTest, PreviewEndsWhenItsHostClosesIt) {
    PreviewHost host(display(), 200, 150);
    auto preview = Start({"/p", std::to_string(host.window())});
    const Window child = host.WaitForChild(20);
    ASSERT_NE(child, 0u) << preview->StandardError();
    Pause(0.5);
    // The message goes to the preview's window, not to the host's. The host stays, and must have
    // no child left once the program has ended.
    SendClose(display(), child);
    EXPECT_TRUE(EndsWithZero(*preview, 5));
    EXPECT_TRUE(Children(display(), host.window()).empty());
}

// A host that redirects its children's map requests, as xev's window does,
// and answers none of them: the preview stays unmapped until the host maps
// it itself.
class RedirectingHost : public PreviewHost {
public:
    RedirectingHost(Display* display, int width, int height) : PreviewHost(display, width, height) {
        // With this mask the X server turns a child's map request into an event for the host
        // instead of carrying it out. It is selected in the constructor, before a preview can be
        // started on the window.
        XSelectInput(display, window(), SubstructureRedirectMask);
        XSync(display, False);
    }
};

TEST_F(SaverE2eTest, PreviewThatIsNeverMappedEndsAtOnceOnASignalOrWithItsHost) {
    {
        // While it waits for the map.
        RedirectingHost host(display(), 200, 150);
        auto preview = Start({"/p", std::to_string(host.window())});
        ASSERT_NE(host.WaitForChild(20), 0u) << preview->StandardError();
        preview->Signal(SIGTERM);
        // One second is too short for a preview that would first sit out its wait for the map, so
        // the wait itself must react to the signal.
        EXPECT_TRUE(EndsBySignal(*preview, SIGTERM, 1));
    }
    {
        RedirectingHost host(display(), 200, 150);
        auto preview = Start({"/p", std::to_string(host.window())});
        ASSERT_NE(host.WaitForChild(20), 0u) << preview->StandardError();
        // Same wait, but now the host disappears, which counts as a normal end with status 0.
        host.Destroy();
        EXPECT_TRUE(EndsWithZero(*preview, 1));
    }
}

TEST_F(SaverE2eTest, PreviewDrawsOnlyWhileMapped) {
    RedirectingHost host(display(), 200, 150);
    ChildOptions options;
    // Makes the program report its frame count on standard error, which is read after it has
    // ended.
    options.environment = {"VITRELLE_FRAME_STATS=1"};
    auto preview = Start({"/p", std::to_string(host.window())}, options);
    const Window child = host.WaitForChild(20);
    ASSERT_NE(child, 0u) << preview->StandardError();
    // Past the wait for the map: it sleeps, drawing nothing.
    Pause(3.0);
    ASSERT_TRUE(preview->Running()) << preview->StandardError();
    // The count has to come out even when a signal ends the preview.
    preview->Signal(SIGTERM);
    ASSERT_TRUE(EndsBySignal(*preview, SIGTERM, 1));
    EXPECT_NE(preview->StandardError().find("vitrelle: 0 frames"), std::string::npos) << preview->StandardError();

    // Once the host maps it, the picture comes.
    RedirectingHost later(display(), 200, 150);
    auto shown = Start({"/p", std::to_string(later.window())});
    const Window window = later.WaitForChild(20);
    ASSERT_NE(window, 0u) << shown->StandardError();
    Pause(2.5);
    // This request is carried out although the host redirects, because redirection does not apply
    // to the client that selected it, and both use the same connection.
    XMapWindow(display(), window);
    XSync(display(), False);
    bool drawn = false;
    // The deadline is fixed once, and a capture is taken every 0.1 seconds until one is not of a
    // single colour. The first drawn frame ends the loop early.
    for (double end = Now() + 10; !drawn && Now() < end; Pause(0.1)) drawn = !Capture(display(), window).Uniform();
    EXPECT_TRUE(drawn);
    later.Destroy();
    EXPECT_TRUE(EndsWithZero(*shown, 5));
}

TEST_F(SaverE2eTest, PreviewOfAWindowThatDoesNotExistEndsAtOnceAndQuietly) {
    // A number that belongs to no window, zero, a negative number and one beyond 32 bits. The
    // empty standard error matters as much as the status, since Xlib's default handler would print
    // an error for a bad window.
    for (const char* id : {"12345", "0", "-7", "99999999999"}) {
        auto preview = Start({"/p", id});
        EXPECT_TRUE(EndsWithZero(*preview, 10)) << id;
        EXPECT_EQ(preview->StandardError(), "") << id;
    }
}

// Holds a comment, a foreign section and an extra value, so that a rewrite which drops anything
// shows up. Tests find the digits to change by searching, so the first "00000001" must stay the
// one of UseMirrors and the first "0000000f" the one of ScopeTypes.
constexpr const char* kStoredSettings =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; kept as it is\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"Name\"=\"value\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork]\r\n"
    "\"UseMirrors\"=dword:00000001\r\n"
    "\"ScopeTypes\"=dword:0000000f\r\n"
    "\"Extra\"=hex:01,02,03,04,05\r\n";

// Answers the dialog with keys; the focus starts on OK, the first tab stop.
void AnswerDialog(Display* display, Window dialog, const std::vector<const char*>& keys) {
    // Keys go to the window that has the focus, so the dialog is given it first. The pauses let
    // the program take in the focus change and each key before the next one comes.
    XSetInputFocus(display, dialog, RevertToParent, CurrentTime);
    XSync(display, False);
    Pause(0.2);
    for (const char* key : keys) {
        PressKey(display, key);
        Pause(0.05);
    }
}

TEST_F(SaverE2eTest, DialogStoresTheBoxesOnOkAndKeepsTheRestOfTheFile) {
    struct Case {
        std::vector<const char*> keys;
        const char* mirrors;
        const char* types;
    };
    // Mask 15 shows three boxes ticked: OK alone stores 7. Tab, Tab reaches
    // "Use Mirrors".
    for (const Case& c : {Case{{"Return"}, "00000001", "00000007"},
                          Case{{"Tab", "Tab", "space", "Return"}, "00000000", "00000007"}}) {
        WriteFile(RegistryPath(), kStoredSettings);
        auto dialog = Start({"/c"});
        const Window window = WaitForWindow(display(), "Config dialog", 20);
        ASSERT_NE(window, 0u) << dialog->StandardError();
        AnswerDialog(display(), window, c.keys);
        ASSERT_TRUE(EndsWithZero(*dialog, 10));
        // The expected file is the stored text with eight digits replaced in two places, and the
        // whole file is compared. Scope types go from 15 (8+4+2+1) to 7 (4+2+1), because the bit
        // without a box is not kept.
        std::string expected = kStoredSettings;
        expected.replace(expected.find("00000001"), 8, c.mirrors);
        expected.replace(expected.find("0000000f"), 8, c.types);
        EXPECT_EQ(ReadFile(RegistryPath()), expected);
        // Nothing of FLTK's, in the home or beside the settings.
        EXPECT_TRUE(LeftOnlyTheSettingsFile());
    }
}

TEST_F(SaverE2eTest, DialogCancelEscapeAndCloseBoxChangeNothing) {
    for (int way = 0; way < 3; ++way) {
        WriteFile(RegistryPath(), kStoredSettings);
        auto dialog = Start({"/c"});
        const Window window = WaitForWindow(display(), "Config dialog", 20);
        ASSERT_NE(window, 0u) << dialog->StandardError();
        // Untick "Use Mirrors" first, then leave without OK.
        AnswerDialog(display(), window, {"Tab", "Tab", "space"});
        if (way == 0) {
            // Shift+Tab back to Cancel, then press it.
            const KeyCode shift = XKeysymToKeycode(display(), XStringToKeysym("Shift_L"));
            // Shift is pressed and released separately, so that it is held down while Tab is
            // struck.
            XTestFakeKeyEvent(display(), shift, True, CurrentTime);
            PressKey(display(), "Tab");
            XTestFakeKeyEvent(display(), shift, False, CurrentTime);
            PressKey(display(), "space");
        } else if (way == 1) {
            PressKey(display(), "Escape");
        } else {
            SendClose(display(), window);  // the close box
        }
        ASSERT_TRUE(EndsWithZero(*dialog, 10)) << "way " << way;
        EXPECT_EQ(ReadFile(RegistryPath()), kStoredSettings) << "way " << way;
        EXPECT_TRUE(LeftOnlyTheSettingsFile()) << "way " << way;
    }
}

TEST_F(SaverE2eTest, EndSignalsEndTheDialogWritingNothing) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        WriteFile(RegistryPath(), kStoredSettings);
        auto dialog = Start({"/c"});
        const Window window = WaitForWindow(display(), "Config dialog", 20);
        ASSERT_NE(window, 0u) << dialog->StandardError();
        // Untick "Use Mirrors"; then the signal, and a Return that would be OK.
        AnswerDialog(display(), window, {"Tab", "Tab", "space"});
        dialog->Signal(signal);
        // Sent after the signal on purpose: had the dialog gone on handling keys, this would press
        // OK and store the unticked box.
        PressKey(display(), "Return");
        EXPECT_TRUE(EndsBySignal(*dialog, signal, 1)) << "signal " << signal;
        EXPECT_EQ(ReadFile(RegistryPath()), kStoredSettings) << "signal " << signal;
    }
}

TEST_F(SaverE2eTest, MirrorsOverrideDoesNotReachTheDialog) {
    // Stored: mirrors on. The dialog shows that, and OK stores it.
    WriteFile(RegistryPath(), kStoredSettings);
    auto dialog = Start({"--no-mirrors", "/c"});
    const Window window = WaitForWindow(display(), "Config dialog", 20);
    ASSERT_NE(window, 0u) << dialog->StandardError();
    AnswerDialog(display(), window, {"Return"});
    ASSERT_TRUE(EndsWithZero(*dialog, 10));
    std::string expected = kStoredSettings;
    // Only the scope types change. Had the override reached the dialog, OK would have stored
    // 00000000 for the mirrors.
    expected.replace(expected.find("0000000f"), 8, "00000007");
    EXPECT_EQ(ReadFile(RegistryPath()), expected);
}

TEST_F(SaverE2eTest, ProgramNameNeverChangesTheMode) {
    // "/a" changes nothing on Linux and ends at once, whatever the name.
    for (const char* name : {"\"vit", " \"", "a \"b"}) {
        ChildOptions options;
        // The names contain blanks and unpaired quotes. If the name were split together with the
        // arguments, such a quote could swallow "/a" or turn part of the name into an argument.
        options.argv0 = name;
        auto child = Start({"/a"}, options);
        EXPECT_TRUE(EndsWithZero(*child, 10)) << name;
    }
}

TEST_F(SaverE2eTest, CommandLinesThatNameNoModeEndAtOnce) {
    // Covers an unknown letter, a doubled slash, a switch character with no letter after it, and
    // "/a". Each must end with status 0 instead of falling back to the saver or the dialog.
    for (const char* arg : {"/x", "//s", "/", "-", "/a"}) {
        auto child = Start({arg});
        EXPECT_TRUE(EndsWithZero(*child, 10)) << arg;
    }
}

}  // namespace
}  // namespace vitrelle::test
