// The command line, its run modes and window-handle argument, and
// the run order of one start.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/run_shell.h"
#include "shell/saver_settings.h"
#include "shell/shell_state.h"
#include "tests/fake_shell_platform.h"

namespace vitrelle::test {
namespace {

using shell::CommandLine;
using shell::ParseAtoi;
using shell::ParseCommandLine;
using shell::RunMode;

constexpr WindowHandle kForeground = 9999;

// A handle as the original forms it from a signed int.
WindowHandle H(int32_t value) { return WindowHandle(intptr_t(value)); }

struct LineCase {
    const char* line;
    RunMode mode;
    WindowHandle window;
    bool asksForeground;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << (c.line ? c.line : "(null)") << '"'; }

class CommandLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, ModeWindowAndForegroundQuery) {
    const LineCase& c = GetParam();
    int foregroundCalls = 0;
    const CommandLine parsed = ParseCommandLine(c.line, [&] {
        ++foregroundCalls;
        return kForeground;
    });
    EXPECT_EQ(int(parsed.mode), int(c.mode));
    EXPECT_EQ(parsed.window, c.window);
    EXPECT_EQ(foregroundCalls, c.asksForeground ? 1 : 0);
}

const LineCase kLines[] = {
    // Nothing after the program name: Configure with no owner.
    {"saver.scr", RunMode::Configure, 0, false},
    {"saver.scr ", RunMode::Configure, 0, false},
    {"saver.scr     ", RunMode::Configure, 0, false},
    {"\"C:\\Program Files\\Vitrelle\\saver.scr\"", RunMode::Configure, 0, false},
    {"\"C:\\Program Files\\Vitrelle\\saver.scr\"   ", RunMode::Configure, 0, false},
    {"", RunMode::Configure, 0, false},
    {nullptr, RunMode::Configure, 0, false},
    // An unterminated quote: the whole line is the name.
    {"\"C:\\Program Files\\saver.scr /s", RunMode::Configure, 0, false},

    // A quoted path with spaces, then the option.
    {"\"C:\\Program Files\\Vitrelle\\saver.scr\" /s", RunMode::Saver, 0, false},
    {"\"C:\\Program Files\\Vitrelle\\saver.scr\"    /p 4567", RunMode::Preview, 4567, false},
    // The option right after the closing quote.
    {"\"saver.scr\"/s", RunMode::Saver, 0, false},
    {"\"saver.scr\"s", RunMode::Saver, 0, false},
    // An unquoted path ends at its first space: "Files\..." is then the option.
    {"C:\\Program Files\\Vitrelle\\saver.scr /s", RunMode::NoAction, 0, false},
    {"C:\\PROGRA~1\\saver.scr /s", RunMode::Saver, 0, false},
    {"saver.scr    /s", RunMode::Saver, 0, false},

    // Only the space is blank: a tab after an unquoted name is part of it.
    {"saver.scr\t/s", RunMode::Configure, 0, false},
    // ... up to the first space: here "4567" is the option character.
    {"saver.scr\t/p 4567", RunMode::NoAction, 0, false},
    // After a quoted name the tab is the option character.
    {"\"saver.scr\"\t/s", RunMode::NoAction, 0, false},
    {"saver.scr \t/s", RunMode::NoAction, 0, false},

    // Configure: bare c asks for the foreground window, and only then.
    {"saver.scr /c", RunMode::Configure, kForeground, true},
    {"saver.scr /C", RunMode::Configure, kForeground, true},
    {"saver.scr c", RunMode::Configure, kForeground, true},
    {"saver.scr -c", RunMode::Configure, kForeground, true},
    {"saver.scr /c   ", RunMode::Configure, kForeground, true},
    {"saver.scr /c:", RunMode::Configure, kForeground, true},
    {"saver.scr /c : :", RunMode::Configure, kForeground, true},
    {"saver.scr /c:1234", RunMode::Configure, 1234, false},
    {"saver.scr /C 1234", RunMode::Configure, 1234, false},
    {"saver.scr /c: :1234", RunMode::Configure, 1234, false},
    {"saver.scr /c x", RunMode::Configure, 0, false},
    {"saver.scr /cx", RunMode::Configure, 0, false},
    // A tab is not skipped by the letter's own skip, so something follows
    // and atoi (which does skip it) finds no number.
    {"saver.scr /c\t", RunMode::Configure, 0, false},
    {"saver.scr /c\t77", RunMode::Configure, 77, false},

    // Preview.
    {"saver.scr /p 4567", RunMode::Preview, 4567, false},
    {"saver.scr /P:4567", RunMode::Preview, 4567, false},
    {"saver.scr /l 4567", RunMode::Preview, 4567, false},
    {"saver.scr /L4567", RunMode::Preview, 4567, false},
    {"saver.scr -p 4567", RunMode::Preview, 4567, false},
    {"saver.scr -P::  ::4567", RunMode::Preview, 4567, false},
    {"saver.scr p 4567", RunMode::Preview, 4567, false},
    {"saver.scr /p", RunMode::Preview, 0, false},
    {"saver.scr /p x", RunMode::Preview, 0, false},

    // ChangePassword.
    {"saver.scr /a", RunMode::ChangePassword, 0, false},
    {"saver.scr /A 88", RunMode::ChangePassword, 88, false},
    {"saver.scr -a:88", RunMode::ChangePassword, 88, false},
    {"saver.scr a88", RunMode::ChangePassword, 88, false},

    // Saver: whatever follows the letter is ignored.
    {"saver.scr /s", RunMode::Saver, 0, false},
    {"saver.scr /S anything", RunMode::Saver, 0, false},
    {"saver.scr /s 1234", RunMode::Saver, 0, false},
    {"saver.scr -S", RunMode::Saver, 0, false},
    {"saver.scr s", RunMode::Saver, 0, false},
    {"saver.scr /saver", RunMode::Saver, 0, false},

    // Not recognised: None, handle 0.
    {"saver.scr /x", RunMode::NoAction, 0, false},
    {"saver.scr //s", RunMode::NoAction, 0, false},
    {"saver.scr -/s", RunMode::NoAction, 0, false},
    {"saver.scr /-s", RunMode::NoAction, 0, false},
    {"saver.scr /", RunMode::NoAction, 0, false},
    {"saver.scr -", RunMode::NoAction, 0, false},
    {"saver.scr / s", RunMode::NoAction, 0, false},
    {"saver.scr /1234", RunMode::NoAction, 0, false},
    {"saver.scr x 4567", RunMode::NoAction, 0, false},

    // The number as atoi reads it.
    {"saver.scr /p -5", RunMode::Preview, H(-5), false},
    {"saver.scr /p +42", RunMode::Preview, 42, false},
    {"saver.scr /p - 5", RunMode::Preview, 0, false},
    {"saver.scr /p +-5", RunMode::Preview, 0, false},
    {"saver.scr /p :-7", RunMode::Preview, H(-7), false},
    {"saver.scr /p \t 77", RunMode::Preview, 77, false},
    {"saver.scr /p \t\n\v\f\r77", RunMode::Preview, 77, false},
    {"saver.scr /p :\t:5", RunMode::Preview, 0, false},
    {"saver.scr /p 12ab", RunMode::Preview, 12, false},
    {"saver.scr /p 12 34", RunMode::Preview, 12, false},
    {"saver.scr /p 0x10", RunMode::Preview, 0, false},
    {"saver.scr /p 000123", RunMode::Preview, 123, false},
    {"saver.scr /p 2147483647", RunMode::Preview, H(INT32_MAX), false},
    {"saver.scr /p 2147483648", RunMode::Preview, H(INT32_MAX), false},
    {"saver.scr /p 99999999999999999999999", RunMode::Preview, H(INT32_MAX), false},
    {"saver.scr /p -2147483648", RunMode::Preview, H(INT32_MIN), false},
    {"saver.scr /p -2147483649", RunMode::Preview, H(INT32_MIN), false},
    {"saver.scr /p -99999999999999999999999", RunMode::Preview, H(INT32_MIN), false},
    {"saver.scr /c -1", RunMode::Configure, H(-1), false},
    {"saver.scr /a 4294967297", RunMode::ChangePassword, H(INT32_MAX), false},
};

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTable, ::testing::ValuesIn(kLines));

TEST(ParseAtoi, AsTheCLibraryWithSaturation) {
    EXPECT_EQ(ParseAtoi(""), 0);
    EXPECT_EQ(ParseAtoi("+"), 0);
    EXPECT_EQ(ParseAtoi("-"), 0);
    EXPECT_EQ(ParseAtoi("-0"), 0);
    EXPECT_EQ(ParseAtoi(" \t\n\v\f\r-12x"), -12);
    EXPECT_EQ(ParseAtoi("42"), 42);
    EXPECT_EQ(ParseAtoi("4 2"), 4);
    EXPECT_EQ(ParseAtoi(" + 4"), 0);
    EXPECT_EQ(ParseAtoi("2147483647"), INT32_MAX);
    EXPECT_EQ(ParseAtoi("2147483648"), INT32_MAX);
    EXPECT_EQ(ParseAtoi("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseAtoi("-2147483649"), INT32_MIN);
    EXPECT_EQ(ParseAtoi("123456789012345678901234567890"), INT32_MAX);
    EXPECT_EQ(ParseAtoi("-123456789012345678901234567890"), INT32_MIN);
}

TEST(ParseCommandLine, NoForegroundFunctionGivesNoOwner) {
    const CommandLine parsed = ParseCommandLine("saver.scr /c", nullptr);
    EXPECT_EQ(int(parsed.mode), int(RunMode::Configure));
    EXPECT_EQ(parsed.window, 0u);
}

// ---------------------------------------------------------------------------
// RunShell: the run order.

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

class RunShellTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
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
            EXPECT_EQ(registry_.calls, kBothReads);
        };
        actions_.createEngine = &FakeRendererFactory;
        // Saver and Preview runs end after one frame.
        Renderer().afterFrame = [this](int) { platform_.DestroyWindow(shell::Shell().window); };
        platform_.hostWindows[4567] = shell::Rect{10, 20, 210, 170};
    }

    int Run(const char* line, int showCommand = 5) {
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
        EXPECT_TRUE(platform_.calls.empty()) << platform_.calls.front();
        EXPECT_TRUE(dialogOwners_.empty());
        EXPECT_EQ(int(shell::Shell().runMode), int(shell::RunMode::NoAction));
        EXPECT_EQ(shell::Shell().settings, nullptr);
    }
    EXPECT_EQ(foregroundCalls_, 0);
    EXPECT_EQ(Renderer().created, 0);
}

TEST_F(RunShellTest, ConfigureRunsTheDialogWithTheOwner) {
    EXPECT_EQ(Run("saver.scr /c:1234"), 0);
    EXPECT_EQ(dialogOwners_, std::vector<WindowHandle>{1234});
    EXPECT_EQ(foregroundCalls_, 0);
    EXPECT_TRUE(platform_.calls.empty());
    EXPECT_EQ(shell::Shell().settings, nullptr);  // deleted at the end
}

TEST_F(RunShellTest, BareConfigureAndEmptyLine) {
    EXPECT_EQ(Run("saver.scr /c"), 0);
    registry_.calls.clear();
    EXPECT_EQ(Run("saver.scr"), 0);
    EXPECT_EQ(dialogOwners_, (std::vector<WindowHandle>{kForeground, 0}));
    EXPECT_EQ(foregroundCalls_, 1);
}

TEST_F(RunShellTest, ChangePasswordCallsTheServiceWithTheParent) {
    platform_.AddMprDll();
    EXPECT_EQ(Run("saver.scr /a 88"), 0);
    EXPECT_EQ(registry_.calls, kBothReads);
    EXPECT_EQ(platform_.calls, (std::vector<std::string>{"LoadSystemLibrary(MPR.DLL)",
                                                         "GetProcAddress(512,PwdChangePasswordA)",
                                                         "PwdChangePasswordA(SCRSAVE,88)", "FreeLibrary(512)"}));
    EXPECT_TRUE(dialogOwners_.empty());
}

TEST_F(RunShellTest, SaverRunsTheWindowWithTheSettingsAndShowCommand) {
    EXPECT_EQ(Run("saver.scr /s", 3), 0);
    EXPECT_EQ(registry_.calls, kBothReads);
    EXPECT_EQ(Count(platform_.calls, "CreateSaverWindow(Saver,0,1280,1024)"), 1);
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
    EXPECT_EQ(Count(platform_.calls, "SetScreenSaverRunning(1)"), 0);
    EXPECT_EQ(Renderer().created, 1);
}

TEST_F(RunShellTest, PreviewOfNoWindowEndsAtOnceWithoutAMessage) {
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
    EXPECT_EQ(Renderer().flags, std::vector<uint32_t>{0x10005u});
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
    EXPECT_EQ(registry_.calls, (std::vector<std::string>{std::string("OpenKey(") + shell::kSystemKey + ")",
                                                         std::string("OpenKey(") + shell::kOwnKey + ")"}));
}

}  // namespace
}  // namespace vitrelle::test
