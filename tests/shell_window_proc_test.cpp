// The saver window's procedure, the closing rule, the password
// check and the password change.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "shell/saver_settings.h"
#include "shell/shell_state.h"
#include "shell/window_proc.h"
#include "tests/support/fake_shell_platform.h"

namespace vitrelle::test {
namespace {

using shell::Point;
using shell::RunMode;
using Calls = std::vector<std::string>;

// The window the fake creates, shown as 77 in the expected strings.
constexpr WindowHandle kWindow = FakeShellPlatform::kSaverWindow;
// Anything but 0 would do. A swallowed message returns 0, so the two outcomes can be told apart by
// their result.
constexpr intptr_t kDefault = 1234;  // what the fake's DefWindowProc returns

class WindowProcTest : public ShellTest {
protected:
    // Saver mode, window created at `tick` with the cursor at `cursor`.
    void StartSaver(uint32_t tick = 1000, Point cursor = {100, 100}) {
        // Mode, tick and cursor are set before the window is created, because WM_CREATE reads the
        // clock and the cursor as the starting point for the grace and the mouse threshold. The
        // calls are cleared afterwards, so a test sees only what follows creation.
        UseMode(RunMode::Saver);
        platform_.tick = tick;
        platform_.cursor = cursor;
        CreateWindow();
        platform_.calls.clear();
    }
    // The frame loop's part: dispatch what is waiting (WM_QUIT stays).
    int RunQueue() { return platform_.PumpQueue(); }
    // Looks through the waiting messages without removing any. It works after RunQueue because the
    // pump leaves WM_QUIT in place.
    bool QuitQueued() const {
        for (const shell::Message& m : platform_.queue)
            if (m.message == shell::kWmQuit) return true;
        return false;
    }
    // A counter of its own, so clearing the list of calls does not reset it.
    int Verifies() const { return platform_.verifyCalls; }
};

// ---------------------------------------------------------------------------
// The table, message by message, in its three columns.

enum class Column { SaverNotChecking, SaverChecking, Preview };

// One message in one column: what is sent, the exact calls it must cause, its result and whether
// it counts as a request to close. An empty list with result 0 means the procedure swallows the
// message.
struct ProcCase {
    const char* name;
    Column column;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    Calls calls;  // what the procedure does, in order
    intptr_t result;
    bool requestsClose;
};

// GoogleTest finds this by its name and parameter types, and prints the row's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const ProcCase& c, std::ostream* os) { *os << c.name; }

class ProcTable : public WindowProcTest, public ::testing::WithParamInterface<ProcCase> {};

// Creates the window in the row's mode, forces the checking flag to fit the column and delivers
// the message straight to the procedure. The queue is not pumped, so a posted WM_CLOSE shows as
// posted and has no effect yet.
TEST_P(ProcTable, Row) {
    const ProcCase& c = GetParam();
    UseMode(c.column == Column::Preview ? RunMode::Preview : RunMode::Saver);
    platform_.tick = 500;
    platform_.cursor = {100, 100};
    CreateWindow();
    platform_.calls.clear();
    // Set only after creation, together with the checking flag, so both apply to the row's message
    // alone.
    platform_.defaultResult = kDefault;
    settings_.checkingPassword = c.column == Column::SaverChecking ? 1 : 0;

    EXPECT_EQ(platform_.Deliver(c.message, c.wParam, c.lParam), c.result);
    EXPECT_EQ(platform_.calls, c.calls);
    EXPECT_EQ(settings_.closeRequested, c.requestsClose ? 1 : 0);
    // No single message may start or end a password check. The flag must be as the test left it.
    EXPECT_EQ(settings_.checkingPassword, c.column == Column::SaverChecking ? 1 : 0);
    EXPECT_EQ(Verifies(), 0);
}

// The call the fake records when a message goes to the default handling.
std::string Default(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    // Builds the string from the same numbers that are sent, so a row cannot expect one wParam and
    // deliver another by a slip in the text.
    return "Default(77," + MessageName(message) + "," + std::to_string(wParam) + "," + std::to_string(lParam) + ")";
}
// A close request is posted, so it waits for the loop. The default handling of SC_CLOSE sends its
// WM_CLOSE instead, and that one is handled before the call returns.
const std::string kPostClose = "PostMessage(77,WM_CLOSE,0,0)";
const std::string kSendClose = "SendMessage(77,WM_CLOSE,0,0)";
// DefWindowProc's WM_CLOSE: the window is destroyed, which posts the quit.
const Calls kDestroyed = {Default(shell::kWmClose), "DestroyWindow(77)", "PostQuitMessage(0)", Default(shell::kWmDestroy)};

// Takes the first list by value, so appending to it leaves the caller's list as it was.
Calls Then(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using shell::kScClose;
using shell::kScScreenSave;
using shell::kWmActivate;
using shell::kWmActivateApp;
using shell::kWmClose;
using shell::kWmCreate;
using shell::kWmDestroy;
using shell::kWmKeyDown;
using shell::kWmLButtonDown;
using shell::kWmMButtonDown;
using shell::kWmMouseMove;
using shell::kWmNcActivate;
using shell::kWmRButtonDown;
using shell::kWmSetCursor;
using shell::kWmSysCommand;
using shell::kWmSysKeyDown;
// Stands for the messages the procedure has no rule for; they go to the default handling in all
// three columns.
constexpr uint32_t kWmPaint = 0x000F;
// A system command that is let through in Saver, unlike close and screen save.
constexpr uintptr_t kScMinimize = 0xF020;
// 800 pixels from the starting cursor on both axes. If the procedure read the position from
// lParam, the MouseMoveUnmoved_N row would ask for a close.
constexpr intptr_t kFarAway = (900 << 16) | 900;  // message coordinates are not used

// The table's three columns: the saver not checking a password, the saver
// checking one, the preview.
const Column kSaver = Column::SaverNotChecking, kChecking = Column::SaverChecking, kPreview = Column::Preview;

// The suffixes _N, _C and _P name the column: not checking, checking, preview. The activation rows
// test the low word alone: 0x10000 has low word 0 and counts as lost, 0x10001 has low word 1 and
// counts as gained. The strings and lists used here are built at start-up in the order they are
// defined in this file, so the table must stay below them.
const ProcCase kRows[] = {
    // WM_CREATE: the same in all columns.
    {"Create_N", kSaver, kWmCreate, 0, 0, {"GetCursorPos()", "GetTickCount()", Default(kWmCreate)}, kDefault, false},
    {"Create_C", kChecking, kWmCreate, 0, 0, {"GetCursorPos()", "GetTickCount()", Default(kWmCreate)}, kDefault, false},
    {"Create_P", kPreview, kWmCreate, 0, 0, {"GetCursorPos()", "GetTickCount()", Default(kWmCreate)}, kDefault, false},
    // WM_DESTROY posts the quit.
    {"Destroy_N", kSaver, kWmDestroy, 0, 0, {"PostQuitMessage(0)", Default(kWmDestroy)}, kDefault, false},
    {"Destroy_C", kChecking, kWmDestroy, 0, 0, {"PostQuitMessage(0)", Default(kWmDestroy)}, kDefault, false},
    {"Destroy_P", kPreview, kWmDestroy, 0, 0, {"PostQuitMessage(0)", Default(kWmDestroy)}, kDefault, false},
    // Activation: losing it (low 16 bits 0) requests a close only in the first column.
    {"ActivateLost_N", kSaver, kWmActivate, 0, 0, {kPostClose, Default(kWmActivate)}, kDefault, true},
    {"ActivateLostMinimized_N", kSaver, kWmActivate, 0x10000, 0, {kPostClose, Default(kWmActivate, 0x10000)}, kDefault, true},
    {"ActivateGained_N", kSaver, kWmActivate, 1, 0, {Default(kWmActivate, 1)}, kDefault, false},
    {"ActivateClick_N", kSaver, kWmActivate, 2, 0, {Default(kWmActivate, 2)}, kDefault, false},
    {"ActivateGainedMinimized_N", kSaver, kWmActivate, 0x10001, 0, {Default(kWmActivate, 0x10001)}, kDefault, false},
    {"ActivateAppLost_N", kSaver, kWmActivateApp, 0, 0, {kPostClose, Default(kWmActivateApp)}, kDefault, true},
    {"ActivateAppGained_N", kSaver, kWmActivateApp, 1, 0, {Default(kWmActivateApp, 1)}, kDefault, false},
    {"NcActivateLost_N", kSaver, kWmNcActivate, 0, 0, {kPostClose, Default(kWmNcActivate)}, kDefault, true},
    {"NcActivateGained_N", kSaver, kWmNcActivate, 1, 0, {Default(kWmNcActivate, 1)}, kDefault, false},
    {"ActivateLost_C", kChecking, kWmActivate, 0, 0, {Default(kWmActivate)}, kDefault, false},
    {"ActivateAppLost_C", kChecking, kWmActivateApp, 0, 0, {Default(kWmActivateApp)}, kDefault, false},
    {"NcActivateLost_C", kChecking, kWmNcActivate, 0, 0, {Default(kWmNcActivate)}, kDefault, false},
    {"ActivateLost_P", kPreview, kWmActivate, 0, 0, {Default(kWmActivate)}, kDefault, false},
    {"ActivateAppLost_P", kPreview, kWmActivateApp, 0, 0, {Default(kWmActivateApp)}, kDefault, false},
    {"NcActivateLost_P", kPreview, kWmNcActivate, 0, 0, {Default(kWmNcActivate)}, kDefault, false},
    // WM_CLOSE nobody asked for: ignored in Saver, destroys in Preview.
    {"CloseUnasked_N", kSaver, kWmClose, 0, 0, {}, 0, false},
    {"Close_C", kChecking, kWmClose, 0, 0, {}, 0, false},
    {"Close_P", kPreview, kWmClose, 0, 0, kDestroyed, kDefault, false},
    // The cursor.
    {"SetCursor_N", kSaver, kWmSetCursor, 0, 0, {"SetCursor(Hidden)", Default(kWmSetCursor)}, kDefault, false},
    {"SetCursor_C", kChecking, kWmSetCursor, 0, 0, {"SetCursor(Arrow)", Default(kWmSetCursor)}, kDefault, false},
    {"SetCursor_P", kPreview, kWmSetCursor, 0, 0, {"SetCursor(Arrow)", Default(kWmSetCursor)}, kDefault, false},
    // Keys and buttons.
    {"KeyDown_N", kSaver, kWmKeyDown, 'A', 0, {kPostClose, Default(kWmKeyDown, 'A')}, kDefault, true},
    {"LButton_N", kSaver, kWmLButtonDown, 1, kFarAway, {kPostClose, Default(kWmLButtonDown, 1, kFarAway)}, kDefault, true},
    {"RButton_N", kSaver, kWmRButtonDown, 2, 0, {kPostClose, Default(kWmRButtonDown, 2)}, kDefault, true},
    {"MButton_N", kSaver, kWmMButtonDown, 16, 0, {kPostClose, Default(kWmMButtonDown, 16)}, kDefault, true},
    {"KeyDown_C", kChecking, kWmKeyDown, 'A', 0, {Default(kWmKeyDown, 'A')}, kDefault, false},
    {"LButton_C", kChecking, kWmLButtonDown, 1, 0, {Default(kWmLButtonDown, 1)}, kDefault, false},
    {"RButton_C", kChecking, kWmRButtonDown, 2, 0, {Default(kWmRButtonDown, 2)}, kDefault, false},
    {"MButton_C", kChecking, kWmMButtonDown, 16, 0, {Default(kWmMButtonDown, 16)}, kDefault, false},
    {"KeyDown_P", kPreview, kWmKeyDown, 'A', 0, {Default(kWmKeyDown, 'A')}, kDefault, false},
    {"LButton_P", kPreview, kWmLButtonDown, 1, 0, {Default(kWmLButtonDown, 1)}, kDefault, false},
    {"RButton_P", kPreview, kWmRButtonDown, 2, 0, {Default(kWmRButtonDown, 2)}, kDefault, false},
    {"MButton_P", kPreview, kWmMButtonDown, 16, 0, {Default(kWmMButtonDown, 16)}, kDefault, false},
    // System keys never close by themselves.
    {"SysKeyDown_N", kSaver, kWmSysKeyDown, 0x12, 0, {Default(kWmSysKeyDown, 0x12)}, kDefault, false},
    {"SysKeyDown_C", kChecking, kWmSysKeyDown, 0x12, 0, {Default(kWmSysKeyDown, 0x12)}, kDefault, false},
    {"SysKeyDown_P", kPreview, kWmSysKeyDown, 0x12, 0, {Default(kWmSysKeyDown, 0x12)}, kDefault, false},
    // A mouse move with the cursor where it started (the message's own
    // coordinates say otherwise, and are not used).
    {"MouseMoveUnmoved_N", kSaver, kWmMouseMove, 0, kFarAway, {"GetCursorPos()", Default(kWmMouseMove, 0, kFarAway)}, kDefault, false},
    {"MouseMove_C", kChecking, kWmMouseMove, 0, kFarAway, {Default(kWmMouseMove, 0, kFarAway)}, kDefault, false},
    {"MouseMove_P", kPreview, kWmMouseMove, 0, kFarAway, {Default(kWmMouseMove, 0, kFarAway)}, kDefault, false},
    // System commands: close and screen save swallowed in Saver (both columns).
    {"ScClose_N", kSaver, kWmSysCommand, kScClose, 0, {}, 0, false},
    {"ScScreenSave_N", kSaver, kWmSysCommand, kScScreenSave, 0, {}, 0, false},
    {"ScClose_C", kChecking, kWmSysCommand, kScClose, 0, {}, 0, false},
    {"ScScreenSave_C", kChecking, kWmSysCommand, kScScreenSave, 0, {}, 0, false},
    // The whole wParam is compared: SC_CLOSE with low bits set goes to the
    // default, whose WM_CLOSE the closing rule then ignores (nobody asked).
    {"ScCloseLowBits_N", kSaver, kWmSysCommand, kScClose | 2, 0, {Default(kWmSysCommand, kScClose | 2), kSendClose}, kDefault, false},
    {"ScMinimize_N", kSaver, kWmSysCommand, kScMinimize, 0, {Default(kWmSysCommand, kScMinimize)}, kDefault, false},
    {"ScMinimize_C", kChecking, kWmSysCommand, kScMinimize, 0, {Default(kWmSysCommand, kScMinimize)}, kDefault, false},
    {"ScClose_P", kPreview, kWmSysCommand, kScClose, 0, Then({Default(kWmSysCommand, kScClose), kSendClose}, kDestroyed), kDefault, false},
    {"ScScreenSave_P", kPreview, kWmSysCommand, kScScreenSave, 0, {Default(kWmSysCommand, kScScreenSave)}, kDefault, false},
    // Anything else.
    {"Paint_N", kSaver, kWmPaint, 0, 0, {Default(kWmPaint)}, kDefault, false},
    {"Paint_C", kChecking, kWmPaint, 0, 0, {Default(kWmPaint)}, kDefault, false},
    {"Paint_P", kPreview, kWmPaint, 0, 0, {Default(kWmPaint)}, kDefault, false},
};

// The row names become part of the test names, so they must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Messages, ProcTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ProcCase>& info) { return std::string(info.param.name); });

// The negative x shows that the start position keeps its sign, as a cursor to the left of the main
// screen needs.
TEST_F(WindowProcTest, CreateRecordsWindowCursorAndTick) {
    UseMode(RunMode::Saver);
    platform_.tick = 4242;
    platform_.cursor = {-3, 7};
    CreateWindow();
    EXPECT_EQ(settings_.window, kWindow);
    EXPECT_EQ(settings_.startCursor.x, -3);
    EXPECT_EQ(settings_.startCursor.y, 7);
    EXPECT_EQ(settings_.startTick, 4242u);
    EXPECT_EQ(settings_.closeRequested, 0);
}

// Preview closes on a plain WM_CLOSE that the window never asked for, with no password.
TEST_F(WindowProcTest, PreviewCloseDestroysAndQuits) {
    UseMode(RunMode::Preview);
    CreateWindow();
    platform_.PostMessage(kWindow, kWmClose, 0, 0);
    RunQueue();
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_TRUE(QuitQueued());
    EXPECT_EQ(Verifies(), 0);
}

// ---------------------------------------------------------------------------
// The closing rule.

TEST_F(WindowProcTest, WithinTheGraceClosesWithoutAsking) {
    // The password library is present on purpose. Without it the close would be granted anyway,
    // and the test could not tell the grace from a missing library.
    platform_.AddPasswordCpl();
    StartSaver(1000);
    // 3000 ms after the start, well inside the 15 seconds.
    platform_.tick = 1000 + 3000;
    platform_.Deliver(kWmKeyDown, 'A');
    EXPECT_TRUE(platform_.windowAlive);  // only posted so far
    RunQueue();
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_TRUE(QuitQueued());
    EXPECT_EQ(Verifies(), 0);
    // No library is loaded, the system family is not asked for and no WM_SETCURSOR is sent, so the
    // check was not even begun.
    EXPECT_EQ(Only(platform_.calls, {"LoadSystemLibrary", "IsNtFamily", "SendMessage"}), Calls{});
}

TEST_F(WindowProcTest, GraceEdgeExactlyClosesWithoutAsking) {
    platform_.AddPasswordCpl();
    StartSaver(1000);
    // Elapsed is 16000 - 1000 = 15000 ms, equal to the limit. The limit itself still belongs to
    // the grace.
    platform_.tick = 1000 + 15 * 1000;
    platform_.Deliver(kWmKeyDown, 'A');
    RunQueue();
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_EQ(Verifies(), 0);
}

TEST_F(WindowProcTest, OneMillisecondAfterTheGraceAsks) {
    platform_.AddPasswordCpl();
    platform_.verifyResult = 1;
    StartSaver(1000);
    // Elapsed is 15001 ms, the first value that asks.
    platform_.tick = 1000 + 15 * 1000 + 1;
    platform_.cursor = {130, 90};
    platform_.Deliver(kWmKeyDown, 'A');
    // Drops what the key itself caused, so the list below starts with the dispatch of the WM_CLOSE
    // it posted.
    platform_.calls.clear();
    RunQueue();
    // The order inside the check matters. The procedure picks the cursor from the checking flag,
    // so the flag has to change before each WM_SETCURSOR is sent; the other way round, the dialog
    // would open with a hidden cursor and the saver would go on with an arrow. The library is
    // freed only after the function from it has returned, and the window is destroyed only after
    // the check has been ended.
    EXPECT_EQ(platform_.calls, (Calls{
                                   "Dispatch(77,WM_CLOSE,0,0)",
                                   "GetTickCount()",
                                   // BeginPasswordCheck: flag, then the arrow at once.
                                   "SendMessage(77,WM_SETCURSOR,0,0)",
                                   "SetCursor(Arrow)",
                                   Default(kWmSetCursor),
                                   // VerifySaverPassword with the saver window as parent.
                                   "IsNtFamily()",
                                   "LoadSystemLibrary(PASSWORD.CPL)",
                                   "GetProcAddress(256,VerifyScreenSavePwd)",
                                   "VerifyScreenSavePwd(77)",
                                   "VerifyScreenSavePwd returns 1",
                                   "FreeLibrary(256)",
                                   // EndPasswordCheck: flag, hidden cursor, new start position.
                                   "SendMessage(77,WM_SETCURSOR,0,0)",
                                   "SetCursor(Hidden)",
                                   Default(kWmSetCursor),
                                   "GetCursorPos()",
                                   // Verified: destroyed.
                                   "DestroyWindow(77)",
                                   "PostQuitMessage(0)",
                                   Default(kWmDestroy),
                               }));
    EXPECT_EQ(Verifies(), 1);
    EXPECT_FALSE(platform_.windowAlive);
}

TEST_F(WindowProcTest, CheckingIsSetExactlyWhileTheDialogIsOpen) {
    platform_.AddPasswordCpl();
    platform_.verifyResult = 1;
    // Neither 0 nor 1, so a hook that never ran would be noticed.
    int seen = -1;
    platform_.whileVerifying = [&] { seen = settings_.checkingPassword; };
    StartSaver(0);
    platform_.tick = 20000;
    platform_.Deliver(kWmKeyDown);
    // The key only posts the request. The check begins when the WM_CLOSE is dispatched.
    EXPECT_EQ(settings_.checkingPassword, 0);
    RunQueue();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(settings_.checkingPassword, 0);
}

TEST_F(WindowProcTest, TheTickWrapKeepsTheGraceRight) {
    platform_.AddPasswordCpl();
    platform_.verifyResult = 0;
    // Elapsed time is an unsigned 32-bit difference, so it stays right across the wrap: 10904 -
    // 0xFFFFF000 gives 15000, just within the grace. A plain comparison of start + 15000 with the
    // clock, done in wider numbers, would go wrong here.
    StartSaver(0xFFFFF000u);  // 4096 ms before the wrap
    platform_.tick = 0xFFFFF000u + 15000u;  // wrapped: 10904
    // Makes sure the sum really wrapped; otherwise the test would prove nothing about it.
    ASSERT_LT(platform_.tick, 20000u);
    platform_.Deliver(kWmKeyDown);
    RunQueue();
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_EQ(Verifies(), 0);
}

TEST_F(WindowProcTest, TheTickWrapOneMillisecondLaterAsks) {
    platform_.AddPasswordCpl();
    platform_.verifyResult = 0;
    StartSaver(0xFFFFFFFFu);
    // The start is the last tick before the wrap, so a clock of 15000 means 15001 ms elapsed, one
    // more than the grace allows.
    platform_.tick = 0xFFFFFFFFu + 15001u;  // 15000
    platform_.Deliver(kWmKeyDown);
    RunQueue();
    // The check ran and was refused (verifyResult 0), so the window lives on.
    EXPECT_TRUE(platform_.windowAlive);
    EXPECT_EQ(Verifies(), 1);
}

TEST_F(WindowProcTest, ZeroDelay) {
    platform_.AddPasswordCpl();
    settings_.passwordDelay = 0;
    StartSaver(500);
    platform_.Deliver(kWmKeyDown);
    // The key came at 500 with 0 ms elapsed, but the clock is read when the WM_CLOSE is handled.
    // By then 1 ms has passed, which is more than a grace of 0.
    platform_.tick = 501;  // the WM_CLOSE is judged when it arrives
    RunQueue();
    EXPECT_EQ(Verifies(), 1);
    EXPECT_TRUE(platform_.windowAlive);

    platform_.tick = 500;  // (time standing still: elapsed 0 is within)
    platform_.Deliver(kWmKeyDown);
    RunQueue();
    // Still 1: the second close was granted without another check. The failed one had left
    // startTick at 500, so elapsed is 0 again.
    EXPECT_EQ(Verifies(), 1);
    EXPECT_FALSE(platform_.windowAlive);
}

TEST_F(WindowProcTest, TheGraceProductIs32BitUnsigned) {
    platform_.AddPasswordCpl();
    // The wrapped product makes the grace 704 ms rather than some 50 days. At 705 the password is
    // asked for, at 704 it is not. Widening the multiplication would change both outcomes.
    settings_.passwordDelay = 4294968;  // x 1000 = 4294968000 = 2^32 + 704
    StartSaver(0);
    platform_.tick = 705;
    platform_.Deliver(kWmKeyDown);
    RunQueue();
    EXPECT_EQ(Verifies(), 1);
    platform_.tick = 704;
    platform_.Deliver(kWmKeyDown);
    RunQueue();
    EXPECT_EQ(Verifies(), 1);
    EXPECT_FALSE(platform_.windowAlive);
}

TEST_F(WindowProcTest, AnUnaskedCloseIsIgnored) {
    StartSaver(0);
    // One time inside the grace and one long after it: without a request the time makes no
    // difference.
    for (uint32_t tick : {0u, 100000u}) {
        platform_.tick = tick;
        // Tries all three ways a close can arrive: delivered directly, posted and sent.
        EXPECT_EQ(platform_.Deliver(kWmClose), 0);
        platform_.PostMessage(kWindow, kWmClose, 0, 0);
        platform_.SendMessage(kWindow, kWmClose, 0, 0);
        RunQueue();
    }
    EXPECT_TRUE(platform_.windowAlive);
    // GetTickCount is absent because the request flag is tested before the clock is read. Default
    // is absent as well: the message is swallowed, since the default handling would destroy the
    // window.
    EXPECT_EQ(Only(platform_.calls, {"GetTickCount", "DestroyWindow", "SendMessage", "SetCursor", "Default"}),
              (Calls{kSendClose, kSendClose}));
    EXPECT_EQ(settings_.closeRequested, 0);
}

// ---------------------------------------------------------------------------
// The mouse threshold, per axis.

struct MoveCase {
    // The largest distance allowed on either axis; only more than this closes.
    int32_t threshold;
    // The cursor when the window was created, and when the mouse message arrives.
    Point start, now;
    bool closes;
};

// Runs the table below in Saver mode, outside any password check.
class MouseThreshold : public WindowProcTest, public ::testing::WithParamInterface<MoveCase> {};

// The position comes from the fake's cursor, not from the message, which carries 0. The close is
// only requested here, so the test looks at the flag and the single post, not at the window.
TEST_P(MouseThreshold, PerAxis) {
    const MoveCase& c = GetParam();
    settings_.mouseThreshold = c.threshold;
    StartSaver(0, c.start);
    platform_.cursor = c.now;
    EXPECT_EQ(platform_.Deliver(kWmMouseMove, 0, 0), 0);
    EXPECT_EQ(settings_.closeRequested, c.closes ? 1 : 0);
    EXPECT_EQ(Count(platform_.calls, kPostClose), c.closes ? 1 : 0);
}

// The rule is |now - start| > threshold on x or on y: 150 - 100 = 50 stays, 151 - 100 = 51 closes.
// With a threshold of -1 even a distance of 0 is greater, so a mouse message without movement
// closes too. In the rows with extreme positions the distance reaches 2^32 - 1, which does not fit
// in 32 bits; in the last row INT32_MAX - 1 - (-1) is exactly INT32_MAX, equal to the threshold,
// and stays.
const MoveCase kMoves[] = {
    {50, {100, 100}, {100, 100}, false},  // unmoved
    {50, {100, 100}, {150, 100}, false},  // exactly the threshold on x
    {50, {100, 100}, {100, 150}, false},  // on y
    {50, {100, 100}, {50, 100}, false},
    {50, {100, 100}, {100, 50}, false},
    {50, {100, 100}, {150, 150}, false},  // exactly on both axes
    {50, {100, 100}, {50, 50}, false},
    {50, {100, 100}, {140, 140}, false},  // 40/40: 56.6 px away, still within per axis
    {50, {100, 100}, {60, 140}, false},
    {50, {100, 100}, {151, 100}, true},  // one more on x
    {50, {100, 100}, {100, 151}, true},  // one more on y
    {50, {100, 100}, {49, 100}, true},
    {50, {100, 100}, {100, 49}, true},
    {50, {100, 100}, {151, 150}, true},
    {50, {100, 100}, {150, 151}, true},
    {0, {100, 100}, {100, 100}, false},
    {0, {100, 100}, {101, 100}, true},
    {-1, {100, 100}, {100, 100}, true},  // a negative threshold closes on any move
    {-1, {100, 100}, {101, 101}, true},
    {INT32_MIN, {0, 0}, {0, 0}, true},
    // Far-apart 32-bit positions do not overflow.
    {INT32_MAX, {INT32_MIN, 0}, {INT32_MAX, 0}, true},
    {INT32_MAX, {0, INT32_MAX}, {0, INT32_MIN}, true},
    {INT32_MAX, {-1, 0}, {INT32_MAX - 1, 0}, false},
};

INSTANTIATE_TEST_SUITE_P(Moves, MouseThreshold, ::testing::ValuesIn(kMoves));

// ---------------------------------------------------------------------------
// The password check.

TEST_F(WindowProcTest, FailedVerificationKeepsRunning) {
    platform_.AddPasswordCpl();
    platform_.verifyResult = 0;
    StartSaver(1000, {100, 100});
    // 99 seconds after the start, so the close has to be verified.
    platform_.tick = 100000;
    platform_.cursor = {300, 300};  // where the user left the mouse
    // 200 pixels from the start on both axes, so the move itself is the request to close.
    platform_.Deliver(kWmMouseMove);
    EXPECT_EQ(settings_.closeRequested, 1);
    platform_.cursor = {310, 320};  // moved on while the dialog was open
    RunQueue();

    EXPECT_TRUE(platform_.windowAlive);
    EXPECT_FALSE(QuitQueued());
    EXPECT_EQ(Verifies(), 1);
    // Because the request stands, a later WM_CLOSE is judged by the clock and the password again,
    // not ignored as unasked.
    EXPECT_EQ(settings_.closeRequested, 1);  // never cleared
    EXPECT_EQ(settings_.checkingPassword, 0);
    // A failed check earns no new grace, so the next key brings up the dialog at once.
    EXPECT_EQ(settings_.startTick, 1000u);   // unchanged
    // Taking the new position as the start is what keeps the saver from asking again at the first
    // mouse message after the dialog.
    EXPECT_EQ(settings_.startCursor.x, 310);  // the position after the check
    EXPECT_EQ(settings_.startCursor.y, 320);
    // The cursor is hidden again: the last cursor set is none.
    const Calls cursors = Only(platform_.calls, {"SetCursor"});
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.back(), "SetCursor(Hidden)");
    EXPECT_EQ(cursors, (Calls{"SetCursor(Arrow)", "SetCursor(Hidden)"}));
    EXPECT_EQ(platform_.Deliver(kWmSetCursor), 0);
    EXPECT_EQ(Only(platform_.calls, {"SetCursor"}).back(), "SetCursor(Hidden)");

    // A slight move from the new position does nothing.
    platform_.calls.clear();
    // 30 pixels from the new start (310, 320) on both axes. Measured from the old start (100, 100)
    // it would be 240 and 190, and would ask again.
    platform_.cursor = {340, 290};
    platform_.Deliver(kWmMouseMove);
    RunQueue();
    EXPECT_EQ(Count(platform_.calls, kPostClose), 0);
    EXPECT_EQ(Verifies(), 1);

    // A key asks again; this time the password is right.
    platform_.verifyResult = 1;
    platform_.Deliver(kWmKeyDown, 'A');
    RunQueue();
    EXPECT_EQ(Verifies(), 2);
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_TRUE(QuitQueued());
}

TEST_F(WindowProcTest, ReentrantMessagesDuringTheCheckAreHarmless) {
    platform_.AddPasswordCpl();
    platform_.verifyResult = 0;
    StartSaver(0);
    // Runs in the middle of the verification call, as the message loop of a real dialog would.
    // Sent messages enter the procedure at once, while the outer WM_CLOSE is still being handled.
    platform_.whileVerifying = [&] {
        // The password dialog takes the activation, the user types and moves
        // the mouse, another program closes us; the dialog's own loop
        // dispatches what is posted.
        platform_.cursor = {900, 900};
        platform_.SendMessage(kWindow, kWmActivate, 0, 0);
        platform_.SendMessage(kWindow, kWmActivateApp, 0, 0);
        platform_.SendMessage(kWindow, kWmNcActivate, 0, 0);
        platform_.SendMessage(kWindow, kWmKeyDown, 'B', 0);
        platform_.SendMessage(kWindow, kWmLButtonDown, 1, 0);
        platform_.SendMessage(kWindow, kWmMouseMove, 0, 0);
        platform_.SendMessage(kWindow, kWmSetCursor, 0, 0);
        // Swallowed with 0 although a close was requested: while a check is open, no second one
        // may begin.
        EXPECT_EQ(platform_.SendMessage(kWindow, kWmClose, 0, 0), 0);
        platform_.PostMessage(kWindow, kWmClose, 0, 0);
        platform_.PostMessage(kWindow, kWmKeyDown, 'C', 0);
        platform_.PostMessage(kWindow, kWmActivate, 0, 0);
        // The three messages posted just above, handled inside the check.
        EXPECT_EQ(platform_.PumpQueue(), 3);
    };
    platform_.tick = 50000;
    platform_.Deliver(kWmKeyDown, 'A');
    platform_.calls.clear();
    RunQueue();

    // Were the flag not tested on WM_CLOSE, the nested close would open a second dialog within the
    // first.
    EXPECT_EQ(Verifies(), 1);  // no second check from inside the first
    EXPECT_TRUE(platform_.windowAlive);
    // Keys, clicks, moves and lost activation post nothing during a check. Otherwise a request
    // left over from the dialog would ask again the moment it was refused.
    EXPECT_TRUE(platform_.queue.empty());  // nothing new was posted
    // The only posts are the hook's own three; the window asked for nothing.
    EXPECT_EQ(Only(platform_.calls, {"PostMessage", "DestroyWindow", "GetTickCount"}),
              (Calls{"GetTickCount()", "PostMessage(77,WM_CLOSE,0,0)", "PostMessage(77,WM_KEYDOWN,67,0)",
                     "PostMessage(77,WM_ACTIVATE,0,0)"}));
    // The arrow stays while the dialog is open; hidden afterwards.
    EXPECT_EQ(Only(platform_.calls, {"SetCursor"}), (Calls{"SetCursor(Arrow)", "SetCursor(Arrow)", "SetCursor(Hidden)"}));
    // Where the hook moved the cursor, read after the dialog had finished.
    EXPECT_EQ(settings_.startCursor.x, 900);
    EXPECT_EQ(settings_.closeRequested, 1);

    // Afterwards a key asks again.
    platform_.whileVerifying = nullptr;
    platform_.Deliver(kWmKeyDown, 'D');
    RunQueue();
    EXPECT_EQ(Verifies(), 2);
}

TEST_F(WindowProcTest, NtFamilyClosesAtOnceAfterTheGrace) {
    platform_.AddPasswordCpl();
    // The library is there and could be asked, so the missing LoadSystemLibrary shows that the
    // system family alone settles it: the close is granted before any library is looked for.
    platform_.ntFamily = true;
    StartSaver(0);
    platform_.tick = 1000000;
    platform_.Deliver(kWmLButtonDown);
    RunQueue();
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_EQ(Verifies(), 0);
    EXPECT_EQ(Only(platform_.calls, {"IsNtFamily", "LoadSystemLibrary", "GetProcAddress", "DestroyWindow"}),
              (Calls{"IsNtFamily()", "DestroyWindow(77)"}));
}

// Linux: after the grace the close is granted without a password, and
// changing the password shows nothing.
TEST_F(WindowProcTest, WithoutPasswordServicesTheCloseIsGrantedAndNothingChanges) {
    // The shell state keeps only a pointer, so the object has to outlive each call made below.
    shell::NoPasswordServices none;
    shell::Shell().passwords = &none;
    StartSaver(0);
    platform_.tick = 1000000;
    platform_.Deliver(kWmKeyDown);
    RunQueue();
    EXPECT_FALSE(platform_.windowAlive);
    // Both functions are also called directly. The filter afterwards shows that neither touched
    // the system family or a library.
    EXPECT_TRUE(shell::VerifySaverPassword(4321));
    shell::ChangeSaverPassword(4321);
    EXPECT_EQ(Only(platform_.calls, {"IsNtFamily", "LoadSystemLibrary", "VerifyScreenSavePwd", "DestroyWindow"}),
              (Calls{"DestroyWindow(77)"}));
}

// When there is nothing that could check a password, the close is granted. Refusing it would leave
// the user no way out of the saver.
TEST_F(WindowProcTest, MissingLibraryCloses) {
    StartSaver(0);
    platform_.tick = 1000000;
    platform_.Deliver(kWmKeyDown);
    RunQueue();
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_EQ(Only(platform_.calls, {"LoadSystemLibrary", "GetProcAddress", "FreeLibrary", "DestroyWindow"}),
              (Calls{"LoadSystemLibrary(PASSWORD.CPL)", "DestroyWindow(77)"}));
}

TEST_F(WindowProcTest, MissingExportCloses) {
    platform_.AddPasswordCpl(/*withExport=*/false);
    // Gives the library some other export, so the lookup fails on the name and not because the
    // library is empty.
    platform_.libraries["PASSWORD.CPL"].exports.insert("SomethingElse");
    StartSaver(0);
    platform_.tick = 1000000;
    platform_.Deliver(kWmKeyDown);
    RunQueue();
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_EQ(Verifies(), 0);
    // The library was loaded, so it is freed even though the function was not found. With no
    // library at all, as in the test before, there is nothing to free.
    EXPECT_EQ(Only(platform_.calls, {"LoadSystemLibrary", "GetProcAddress", "FreeLibrary", "DestroyWindow"}),
              (Calls{"LoadSystemLibrary(PASSWORD.CPL)", "GetProcAddress(256,VerifyScreenSavePwd)", "FreeLibrary(256)",
                     "DestroyWindow(77)"}));
}

TEST_F(WindowProcTest, VerifySaverPasswordResult) {
    platform_.AddPasswordCpl();
    StartSaver(0);
    // Any nonzero answer counts as verified, including -1 and 2; only 0 refuses. Comparing with 1
    // would lock those two out.
    for (int result : {0, 1, -1, 2}) {
        platform_.verifyResult = result;
        platform_.calls.clear();
        // Called directly with a parent of 4321, which must reach the dialog as it is. The grace
        // plays no part, since it is judged before this function is called.
        EXPECT_EQ(shell::VerifySaverPassword(4321), result != 0);
        EXPECT_EQ(platform_.calls,
                  (Calls{"IsNtFamily()", "LoadSystemLibrary(PASSWORD.CPL)", "GetProcAddress(256,VerifyScreenSavePwd)",
                         "VerifyScreenSavePwd(4321)", "VerifyScreenSavePwd returns " + std::to_string(result),
                         "FreeLibrary(256)"}));
    }
}

TEST_F(WindowProcTest, ALibraryOfAnotherNameIsNotTaken) {
    // Only the exact name loads.
    platform_.libraries["password.cpl.bak"] = {0x100, {"VerifyScreenSavePwd"}};
    // The expected request is for "MPR.DLL", so an entry without the extension must not match.
    platform_.libraries["MPR"] = {0x200, {"PwdChangePasswordA"}};
    StartSaver(0);
    // True because no library was found, not because a password was checked: the list below holds
    // no GetProcAddress.
    EXPECT_TRUE(shell::VerifySaverPassword(kWindow));
    shell::ChangeSaverPassword(5);
    EXPECT_EQ(Only(platform_.calls, {"LoadSystemLibrary", "GetProcAddress"}),
              (Calls{"LoadSystemLibrary(PASSWORD.CPL)", "LoadSystemLibrary(MPR.DLL)"}));
}

// ---------------------------------------------------------------------------
// Bursts of input.

TEST_F(WindowProcTest, ABurstWithinTheGraceClosesOnceAndNoneReachesTheDeadWindow) {
    platform_.AddPasswordCpl();
    StartSaver(0);
    platform_.tick = 2000;
    platform_.Deliver(kWmKeyDown);
    platform_.Deliver(kWmLButtonDown);
    platform_.cursor = {500, 500};
    platform_.Deliver(kWmMouseMove);
    platform_.Deliver(kWmActivateApp, 0);
    // Each input posts its own WM_CLOSE. An earlier request does not hold back the later ones, so
    // it falls to the handling of the queue to cope with four.
    EXPECT_EQ(Count(platform_.calls, kPostClose), 4);
    platform_.calls.clear();
    RunQueue();
    EXPECT_EQ(Count(platform_.calls, "DestroyWindow(77)"), 1);
    EXPECT_EQ(Count(platform_.calls, "PostQuitMessage(0)"), 1);
    // The first WM_CLOSE destroys the window; the fake drops the other three, as their window is
    // gone.
    EXPECT_EQ(Count(platform_.calls, "Dropped(77,WM_CLOSE,0,0)"), 3);
    EXPECT_EQ(Verifies(), 0);
    // Only the quit is left for the frame loop to find.
    ASSERT_EQ(platform_.queue.size(), 1u);
    EXPECT_EQ(platform_.queue.front().message, shell::kWmQuit);
}

TEST_F(WindowProcTest, ABurstAfterTheGraceIsJudgedCloseByClose) {
    // Without a dialog loop that drains them, each WM_CLOSE comes after the
    // check before it: each is handled by the closing rule and asks again.
    platform_.AddPasswordCpl();
    platform_.verifyResult = 0;
    StartSaver(0);
    platform_.tick = 60000;
    platform_.Deliver(kWmKeyDown);
    platform_.Deliver(kWmRButtonDown);
    platform_.Deliver(kWmMButtonDown);
    RunQueue();
    // The clock reads 60 s and each answer is no, so the three queued closes mean three dialogs
    // one after another.
    EXPECT_EQ(Verifies(), 3);
    EXPECT_TRUE(platform_.windowAlive);
}

TEST_F(WindowProcTest, ABurstDrainedByTheDialogIsIgnored) {
    platform_.AddPasswordCpl();
    platform_.verifyResult = 0;
    // Handles the two remaining closes while the check is open. They are ignored there, so one
    // dialog answers for the whole burst.
    platform_.whileVerifying = [&] { platform_.PumpQueue(); };
    StartSaver(0);
    platform_.tick = 60000;
    platform_.Deliver(kWmKeyDown);
    platform_.Deliver(kWmRButtonDown);
    platform_.Deliver(kWmMButtonDown);
    RunQueue();
    EXPECT_EQ(Verifies(), 1);
    EXPECT_TRUE(platform_.windowAlive);
    EXPECT_TRUE(platform_.queue.empty());
}

TEST_F(WindowProcTest, ABurstAfterAVerifiedCheckNeverReachesTheWindow) {
    platform_.AddPasswordCpl();
    // The same burst with the right password: the first close destroys the window, and the other
    // two are dropped without asking.
    platform_.verifyResult = 1;
    StartSaver(0);
    platform_.tick = 60000;
    platform_.Deliver(kWmKeyDown);
    platform_.Deliver(kWmKeyDown);
    platform_.Deliver(kWmKeyDown);
    platform_.calls.clear();
    RunQueue();
    EXPECT_EQ(Verifies(), 1);
    EXPECT_FALSE(platform_.windowAlive);
    EXPECT_EQ(Count(platform_.calls, "Dropped(77,WM_CLOSE,0,0)"), 2);
    EXPECT_EQ(Count(platform_.calls, "DestroyWindow(77)"), 1);
}

// ---------------------------------------------------------------------------
// ChangeSaverPassword.

TEST_F(WindowProcTest, ChangePasswordCallsTheServiceWithScrsaveAndTheParent) {
    // The parent handle is passed through unchanged, and the library is freed only after the
    // dialog function has returned.
    platform_.AddMprDll();
    shell::ChangeSaverPassword(4242);
    EXPECT_EQ(platform_.calls, (Calls{"LoadSystemLibrary(MPR.DLL)", "GetProcAddress(512,PwdChangePasswordA)",
                                      "PwdChangePasswordA(SCRSAVE,4242)", "FreeLibrary(512)"}));
}

TEST_F(WindowProcTest, ChangePasswordHasNoVersionTest) {
    platform_.AddMprDll();
    // Verification gives up early on this family, but the change of password is offered on it all
    // the same.
    platform_.ntFamily = true;
    shell::ChangeSaverPassword(0);
    EXPECT_EQ(Count(platform_.calls, "IsNtFamily()"), 0);
    EXPECT_EQ(Count(platform_.calls, "PwdChangePasswordA(SCRSAVE,0)"), 1);
}

// The library is absent from the fake unless a test adds it. The failed load must end the call
// without a lookup, a free or an error box.
TEST_F(WindowProcTest, ChangePasswordWithoutTheLibraryShowsNothing) {
    shell::ChangeSaverPassword(4242);
    EXPECT_EQ(platform_.calls, (Calls{"LoadSystemLibrary(MPR.DLL)"}));
}

TEST_F(WindowProcTest, ChangePasswordWithoutTheExportShowsNothing) {
    // Here the library loads but lacks the function, so it still has to be freed.
    platform_.AddMprDll(/*withExport=*/false);
    shell::ChangeSaverPassword(4242);
    EXPECT_EQ(platform_.calls,
              (Calls{"LoadSystemLibrary(MPR.DLL)", "GetProcAddress(512,PwdChangePasswordA)", "FreeLibrary(512)"}));
}

// The words of a message parameter, as LOWORD, HIWORD and MAKELPARAM: only
// 16 bits each, whatever lies above them.
TEST(MessageWordsTest, LowAndHighWordsOfAParameter) {
    // A whole parameter and the two words expected from it.
    struct Case {
        uintptr_t value;
        uint32_t low, high;
    };
    // In the last case the words are 0x5678 and 0xABCD; the 0x1234 above them belongs to neither.
    // Taking the high word by a shift alone, without cutting it to 16 bits, would give 0x1234ABCD.
    for (const Case& c : {Case{0, 0, 0}, Case{0x10000, 0, 1}, Case{(300 << 16) | 400, 400, 300},
                          Case{0xFFFFFFFFu, 0xFFFF, 0xFFFF}, Case{uintptr_t(0x1234ABCD5678ull), 0x5678, 0xABCD}}) {
        // Adds the value to the failure message, as the cases share the same lines.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(shell::LowWord(c.value), c.low);
        EXPECT_EQ(shell::HighWord(c.value), c.high);
        // Putting the words together again gives the low 32 bits of the value. Where intptr_t has
        // 64 bits, 0xFFFFFFFF must come back as 4294967295 and not be sign-extended to -1.
        EXPECT_EQ(shell::MakeLParam(c.low, c.high), intptr_t(c.value & 0xFFFFFFFFu));
    }
    // Each part is cut to 16 bits before joining: 0x12345 becomes 0x2345 and 0x6789A becomes
    // 0x789A. Without the cut, the extra 1 of the low part would spill into the high word.
    EXPECT_EQ(shell::MakeLParam(0x12345, 0x6789A), intptr_t(0x789A2345));
}

}  // namespace
}  // namespace vitrelle::test
