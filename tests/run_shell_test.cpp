// RunShell: the run order of one start, for each mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/run_shell.h"
#include "shell/saver_settings.h"
#include "shell/saver_window.h"
#include "shell/shell_state.h"
#include "tests/support/fake_shell_platform.h"

namespace vitrelle::test {
namespace {

// Differs from every handle named on a command line here, so an owner of 9999 can only have come
// from the foreground query.
constexpr WindowHandle kForeground = 9999;

// The registry log of one full start when both keys exist. Comparisons are exact, so the order
// counts too: the system key is read and closed before the program's own key is opened.
const std::vector<std::string> kBothReads = {
    std::string("OpenKey(") + shell::kSystemKey + ")",
    "QueryValue(Password Delay)",
    "QueryValue(Mouse Threshold)",
    "CloseKey()",
    std::string("OpenKey(") + shell::kOwnKey + ")",
    "QueryValue(UseMirrors)",
    "QueryValue(ScopeTypes)",
    "CloseKey()",
};

// Runs RunShell against the fake platform, registry and renderer of ShellTest. The actions record
// what the shell asks for, and the tests then compare those records and the fakes' call logs.
class RunShellTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The values differ from one another, so they can be recognised later: ScopeTypes 5 comes
        // back as the engine's scope types and in its flags.
        registry_.SetDwordValue(shell::kSystemKey, "Password Delay", 3);
        registry_.SetDwordValue(shell::kSystemKey, "Mouse Threshold", 20);
        registry_.SetDwordValue(shell::kOwnKey, "UseMirrors", 0);
        registry_.SetDwordValue(shell::kOwnKey, "ScopeTypes", 5);
        actions_.foregroundWindow = [this] {
            ++foregroundCalls_;
            return kForeground;
        };
        actions_.runConfigDialog = [this](WindowHandle owner) {
            dialogOwners_.push_back(owner);
            // The record is there and filled while the dialog runs.
            ASSERT_NE(shell::Shell().settings, nullptr);
            EXPECT_EQ(shell::Shell().settings->scopeTypes, 5u);
            EXPECT_EQ(shell::Shell().settings->useMirrors, 0);
            // The log must hold the reads of a single start, so a test that opens the dialog in a
            // later run has to clear registry_.calls first.
            EXPECT_EQ(registry_.calls, kBothReads);
        };
        actions_.createEngine = &FakeRendererFactory;
        // Saver and Preview runs end after one frame.
        Renderer().afterFrame = [this](int) { platform_.DestroyWindow(shell::Shell().window); };
        // A host of 200 by 150 pixels: 210 - 10 wide and 170 - 20 high.
        platform_.hostWindows[4567] = shell::Rect{10, 20, 210, 170};
    }

    int Run(const char* line, int showCommand = 5) {
        // The one fake platform stands in for two of RunShell's parameters, so calls made through
        // either land in the same log in their real order.
        return shell::RunShell(line, showCommand, platform_, platform_, registry_, actions_);
    }

    shell::ShellActions actions_;
    int foregroundCalls_ = 0;
    std::vector<WindowHandle> dialogOwners_;
};

TEST_F(RunShellTest, NoneReadsBothGroupsAndRunsNothing) {
    for (const char* line : {"saver.scr /x", "saver.scr //s", "saver.scr /", "saver.scr -"}) {
        SCOPED_TRACE(line);
        registry_.calls.clear();
        platform_.calls.clear();
        EXPECT_EQ(Run(line), 0);
        EXPECT_EQ(registry_.calls, kBothReads);
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty log.
        EXPECT_TRUE(platform_.calls.empty()) << platform_.calls.front();
        EXPECT_TRUE(dialogOwners_.empty());
        // Cast to int so that a mismatch prints as numbers.
        EXPECT_EQ(int(shell::Shell().runMode), int(shell::RunMode::NoAction));
        EXPECT_EQ(shell::Shell().settings, nullptr);
    }
    EXPECT_EQ(foregroundCalls_, 0);
    EXPECT_EQ(Renderer().created, 0);
}

TEST_F(RunShellTest, ConfigureRunsTheDialogWithTheOwner) {
    EXPECT_EQ(Run("saver.scr /c:1234"), 0);
    // The number after the colon becomes the dialog's owner, so the foreground window is not asked
    // for.
    EXPECT_EQ(dialogOwners_, std::vector<WindowHandle>{1234});
    EXPECT_EQ(foregroundCalls_, 0);
    EXPECT_TRUE(platform_.calls.empty());
    EXPECT_EQ(shell::Shell().settings, nullptr);  // deleted at the end
}

TEST_F(RunShellTest, BareConfigureAndEmptyLine) {
    EXPECT_EQ(Run("saver.scr /c"), 0);
    registry_.calls.clear();
    EXPECT_EQ(Run("saver.scr"), 0);
    // A bare "/c" asks once for the foreground window and uses it as owner. A line with no
    // argument also opens the dialog, but with owner 0 and without asking, so the count stays at
    // 1.
    EXPECT_EQ(dialogOwners_, (std::vector<WindowHandle>{kForeground, 0}));
    EXPECT_EQ(foregroundCalls_, 1);
}

TEST_F(RunShellTest, ChangePasswordCallsTheServiceWithTheParent) {
    platform_.AddMprDll();
    EXPECT_EQ(Run("saver.scr /a 88"), 0);
    EXPECT_EQ(registry_.calls, kBothReads);
    // The full sequence matters: the library is loaded, the function looked up and called with
    // parent 88, and the same handle 512 is released at the end.
    EXPECT_EQ(platform_.calls, (std::vector<std::string>{"LoadSystemLibrary(MPR.DLL)",
                                                         "GetProcAddress(512,PwdChangePasswordA)",
                                                         "PwdChangePasswordA(SCRSAVE,88)", "FreeLibrary(512)"}));
    EXPECT_TRUE(dialogOwners_.empty());
}

TEST_F(RunShellTest, SaverRunsTheWindowWithTheSettingsAndShowCommand) {
    EXPECT_EQ(Run("saver.scr /s", 3), 0);
    EXPECT_EQ(registry_.calls, kBothReads);
    EXPECT_EQ(Count(platform_.calls, "CreateSaverWindow(Saver,0,1280,1024)"), 1);
    // The 3 given to Run must arrive here instead of Run's default of 5.
    EXPECT_EQ(Count(platform_.calls, "ShowWindow(77,3)"), 1);
    EXPECT_EQ(Renderer().scopeTypes, 5u);
    EXPECT_EQ(Renderer().flags, std::vector<uint32_t>{5});  // mirrors off from the registry
    EXPECT_EQ(Renderer().deleted, 1);
    EXPECT_EQ(shell::Shell().settings, nullptr);
    EXPECT_TRUE(dialogOwners_.empty());
}

TEST_F(RunShellTest, PreviewRunsTheWindowInTheHost) {
    EXPECT_EQ(Run("saver.scr /p 4567"), 0);
    EXPECT_EQ(registry_.calls, kBothReads);
    EXPECT_EQ(Count(platform_.calls, "CreateSaverWindow(Preview,4567,200,150)"), 1);
    // The system is not told that a screen saver is running when there is only a preview.
    EXPECT_EQ(Count(platform_.calls, "SetScreenSaverRunning(1)"), 0);
    EXPECT_EQ(Renderer().created, 1);
}

TEST_F(RunShellTest, PreviewOfNoWindowEndsAtOnceWithoutAMessage) {
    // The first line gives no handle, the second one that is not among the fake's host windows.
    // Both end with status 0 before an engine is created.
    for (const char* line : {"saver.scr /p", "saver.scr /p 31337"}) {
        SCOPED_TRACE(line);
        platform_.calls.clear();
        EXPECT_EQ(Run(line), 0);
        EXPECT_EQ(Only(platform_.calls, {"ShowError", "ShowWindow", "GetDC", "SetScreenSaverRunning"}),
                  std::vector<std::string>{});
        EXPECT_EQ(Renderer().created, 0);
    }
}

TEST_F(RunShellTest, MirrorsOverrideReachesTheDrawingModesOnly) {
    // Stored: mirrors off. The override turns them on for drawing; the
    // dialog still sees the stored value, so its OK cannot store the override.
    actions_.useMirrorsOverride = 1;
    EXPECT_EQ(Run("saver.scr /s"), 0);
    // The stored scope types 5 plus 0x10000, which the saver run without the override does not
    // have.
    EXPECT_EQ(Renderer().flags, std::vector<uint32_t>{0x10005u});
    // The renderer adds to this list with each run, so it is emptied to leave the preview's flags
    // alone in it.
    Renderer().flags.clear();
    EXPECT_EQ(Run("saver.scr /p 4567"), 0);
    EXPECT_EQ(Renderer().flags, std::vector<uint32_t>{0x10005u});
    registry_.calls.clear();
    EXPECT_EQ(Run("saver.scr /c:1234"), 0);  // the dialog action checks useMirrors 0
    EXPECT_EQ(dialogOwners_, std::vector<WindowHandle>{1234});
}

TEST_F(RunShellTest, ReadsHappenEvenWithoutKeys) {
    registry_.keys.clear();
    EXPECT_EQ(Run("saver.scr /x"), 0);
    // A key that does not open is neither queried nor closed, and the failure of the first does
    // not keep the second from being tried.
    EXPECT_EQ(registry_.calls, (std::vector<std::string>{std::string("OpenKey(") + shell::kSystemKey + ")",
                                                         std::string("OpenKey(") + shell::kOwnKey + ")"}));
}

// A saver or preview whose GL set-up fails ends with status 1 and names the
// step; a run after it starts clean.
TEST_F(RunShellTest, AFailedGlSetUpEndsWithStatusOneAndNamesTheStep) {
    struct Case {
        bool createContext, makeCurrent;
        const char* failure;
    };
    // Each case fails one step and lets the other succeed, so the text can only name the step that
    // was made to fail.
    const Case cases[] = {{false, true, shell::kCreateContextFailed}, {true, false, shell::kMakeCurrentFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        platform_.createContextSucceeds = c.createContext;
        platform_.makeCurrentSucceeds = c.makeCurrent;
        // The fake outlives the single run, so its window state is put back before the next start.
        platform_.windowAlive = false;
        EXPECT_EQ(Run("saver.scr /s"), 1);
        EXPECT_STREQ(shell::Shell().failure, c.failure);
    }
    platform_.createContextSucceeds = platform_.makeCurrentSucceeds = true;
    registry_.calls.clear();
    EXPECT_EQ(Run("saver.scr /c"), 0);
    // The text of the failed run before must be gone, although that run belonged to another mode.
    EXPECT_EQ(shell::Shell().failure, nullptr);
}

}  // namespace
}  // namespace vitrelle::test
