// ConfigDialogProc against fake dialog boxes and registry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/config_dialog.h"
#include "shell/saver_settings.h"
#include "shell/shell_state.h"
#include "tests/support/fake_shell_platform.h"

namespace vitrelle::test {
namespace {

using shell::ConfigDialogProc;
using shell::kIdCancel;
using shell::kIdOk;
using shell::kIdParlor;
using shell::kIdPhotos;
using shell::kIdPlatonic;
using shell::kIdUseMirrors;
using shell::kWmCommand;
using shell::kWmInitDialog;
using Calls = std::vector<std::string>;

// Sends init and command messages to the dialog procedure and checks the boxes it ticks, the
// values it stores and the result it ends with. Settings travel from settings_ to the boxes at
// init, and from the boxes back to settings_ and the registry at OK. The fixture joins the
// dialog's log to the registry's, so a single sequence shows box reads, the registry write and
// EndDialog in order. The table test covers the init, edit and OK path; the later tests cover
// cancel, ignored messages and failing writes.
const std::string kOwn = shell::kOwnKey;

class ConfigDialogTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Dialog calls are also appended to the registry's list; without this the tests could not
        // tell whether EndDialog came before or after CloseKey.
        dialog_.alsoLog = &registry_.calls;
    }
    intptr_t Init() { return ConfigDialogProc(dialog_, kWmInitDialog, 0, 0); }
    // The low word of wParam holds the control id and the high word the notification code, so a
    // plain id stands for code 0.
    intptr_t Command(uintptr_t wParam) { return ConfigDialogProc(dialog_, kWmCommand, wParam, 0); }
    FakeDialog dialog_;
};

struct DialogCase {
    const char* name;
    // Signed and not limited to 0 and 1, so rows can feed in 5 or -1 and see what reaches the box.
    int32_t useMirrors;
    uint32_t scopeTypes;
    Calls initChecks;                 // CheckDlgButton calls, in order
    // Boxes not listed here keep the state that init gave them.
    std::map<int, unsigned> edits;    // what the user does to the boxes
    int32_t storedMirrors;            // after OK, in the record and the registry
    uint32_t storedTypes;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class DialogTable : public ConfigDialogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogTable, InitThenOk) {
    const DialogCase& c = GetParam();
    settings_.useMirrors = c.useMirrors;
    settings_.scopeTypes = c.scopeTypes;
    EXPECT_EQ(Init(), 1);
    EXPECT_EQ(dialog_.calls, c.initChecks);
    EXPECT_FALSE(dialog_.ended);
    EXPECT_TRUE(registry_.keys.empty());
    for (const auto& [id, state] : c.edits) dialog_.state[id] = state;
    // Init's CheckDlgButton calls are in this shared list too; clearing it leaves just what OK
    // does for the comparison below.
    registry_.calls.clear();

    EXPECT_EQ(Command(kIdOk), 0);
    EXPECT_EQ(settings_.useMirrors, c.storedMirrors);
    EXPECT_EQ(settings_.scopeTypes, c.storedTypes);
    // The four boxes are read before the key is created, and the dialog ends after the key is
    // closed. Moving EndDialog ahead of the write would fail here even if the stored values were
    // right.
    EXPECT_EQ(registry_.calls,
              (Calls{"IsDlgButtonChecked(1001)", "IsDlgButtonChecked(1012)", "IsDlgButtonChecked(1013)",
                     "IsDlgButtonChecked(1011)", "CreateKey(" + kOwn + ")",
                     "SetDword(UseMirrors," + std::to_string(c.storedMirrors) + ")",
                     "SetDword(ScopeTypes," + std::to_string(c.storedTypes) + ")", "CloseKey()", "EndDialog(1)"}));
    EXPECT_EQ(registry_.Dword(kOwn, "UseMirrors"), uint32_t(c.storedMirrors));
    EXPECT_EQ(registry_.Dword(kOwn, "ScopeTypes"), c.storedTypes);
    EXPECT_TRUE(dialog_.ended);
    EXPECT_EQ(dialog_.result, kIdOk);
}

// The arguments follow the order of the calls, not of the mask bits: platonic is bit 1 but comes
// last, parlor is bit 2 and photos bit 4. A mask of 5 (1 + 4) with mirrors on is therefore
// Checks(1, 0, 1, 1).
Calls Checks(unsigned mirrors, unsigned parlor, unsigned photos, unsigned platonic) {
    return {"CheckDlgButton(1001," + std::to_string(mirrors) + ")", "CheckDlgButton(1012," + std::to_string(parlor) + ")",
            "CheckDlgButton(1013," + std::to_string(photos) + ")", "CheckDlgButton(1011," + std::to_string(platonic) + ")"};
}

// OK rebuilds the mask from three boxes, so it can store 0 to 7 and nothing higher: 0x80000005
// ticks platonic and photos and comes back as 1 + 4 = 5. In the last row the states 2, 2 and 3
// count as unchecked, which leaves mirrors 0 and photos alone, mask 4.
const DialogCase kDialogs[] = {
    {"Defaults", 1, 7, Checks(1, 1, 1, 1), {}, 1, 7},
    // Bit 3 is shown nowhere and lost on OK.
    {"Mask15", 1, 15, Checks(1, 1, 1, 1), {}, 1, 7},
    {"Mask0", 0, 0, Checks(0, 0, 0, 0), {}, 0, 0},
    {"EachBit1", 1, 1, Checks(1, 0, 0, 1), {}, 1, 1},
    {"EachBit2", 1, 2, Checks(1, 1, 0, 0), {}, 1, 2},
    {"EachBit4", 0, 4, Checks(0, 0, 1, 0), {}, 0, 4},
    {"HighBitsLost", 1, 0x80000005u, Checks(1, 0, 1, 1), {}, 1, 5},
    // A stored 5 goes to the box unchanged; checked, OK stores 1.
    {"Mirrors5Checked", 5, 7, Checks(5, 1, 1, 1), {{kIdUseMirrors, 1}}, 1, 7},
    {"MirrorsNegative", -1, 7, Checks(4294967295u, 1, 1, 1), {{kIdUseMirrors, 1}}, 1, 7},
    // The user's edits.
    {"UncheckAllTypes", 1, 7, Checks(1, 1, 1, 1), {{kIdPlatonic, 0}, {kIdParlor, 0}, {kIdPhotos, 0}}, 1, 0},
    {"MirrorsOff", 1, 7, Checks(1, 1, 1, 1), {{kIdUseMirrors, 0}}, 0, 7},
    {"ComingSoonStoredLikeTheFirst", 0, 1, Checks(0, 0, 0, 1), {{kIdParlor, 1}, {kIdPhotos, 1}}, 0, 7},
    // Only exactly BST_CHECKED counts: indeterminate (2) and other states do not.
    {"IndeterminateIsNotChecked", 1, 7, Checks(1, 1, 1, 1),
     {{kIdUseMirrors, 2}, {kIdPlatonic, 2}, {kIdParlor, 3}, {kIdPhotos, 1}}, 0, 4},
};

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTable, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigDialogTest, NoStoredKeyShowsFourCheckedBoxesAndOkCreatesIt) {
    // The registry is empty here, so the four ticks below come from the defaults, mirrors 1 and
    // mask 7.
    settings_.ReadOwnSettings(registry_);
    EXPECT_EQ(Init(), 1);
    EXPECT_EQ(dialog_.calls, Checks(1, 1, 1, 1));
    EXPECT_EQ(Command(kIdOk), 0);
    EXPECT_EQ(registry_.Dword(kOwn, "UseMirrors"), 1u);
    EXPECT_EQ(registry_.Dword(kOwn, "ScopeTypes"), 7u);
}

TEST_F(ConfigDialogTest, CancelChangesNeitherSettingsNorRegistry) {
    registry_.SetDwordValue(kOwn, "UseMirrors", 1);
    registry_.SetDwordValue(kOwn, "ScopeTypes", 3);
    settings_.ReadOwnSettings(registry_);
    // A copy, compared at the end to show that no key or value changed.
    const auto before = registry_.keys;
    EXPECT_EQ(Init(), 1);
    // The boxes are set to the opposite of the stored values: mask 3 is stored, while these states
    // would give 4. If Cancel stored anything, both the record and the registry would show it.
    dialog_.state = {{kIdUseMirrors, 0}, {kIdPlatonic, 0}, {kIdParlor, 0}, {kIdPhotos, 1}};
    registry_.calls.clear();
    dialog_.calls.clear();
    // Cancel, Escape and the close box all come as IDCANCEL; the
    // notification code in the high word is not examined.
    EXPECT_EQ(Command((1u << 16) | kIdCancel), 0);
    EXPECT_EQ(registry_.calls, Calls{"EndDialog(2)"});
    EXPECT_EQ(dialog_.result, kIdCancel);
    EXPECT_EQ(settings_.useMirrors, 1);
    EXPECT_EQ(settings_.scopeTypes, 3u);
    EXPECT_EQ(registry_.keys, before);
}

TEST_F(ConfigDialogTest, TheNotificationCodeIsNotExamined) {
    Init();
    EXPECT_EQ(Command((1u << 16) | kIdOk), 0);
    EXPECT_EQ(dialog_.result, kIdOk);
    EXPECT_TRUE(registry_.Has(kOwn, "ScopeTypes"));
}

TEST_F(ConfigDialogTest, OtherIdsAndMessagesReturnFalseAndDoNothing) {
    settings_.useMirrors = 1;
    settings_.scopeTypes = 7;
    Init();
    // With the four boxes clear, a mistaken store would turn 1 and 7 into 0 and 0, which the last
    // two checks would catch.
    dialog_.state = {{kIdUseMirrors, 0}, {kIdPlatonic, 0}, {kIdParlor, 0}, {kIdPhotos, 0}};
    registry_.calls.clear();
    // The box ids arrive here as clicks, which must not store before OK. 0x10000 has a nonzero
    // notification code over id 0, and 0xFFFF is the largest id a low word can hold.
    for (uintptr_t id : {uintptr_t(kIdUseMirrors), uintptr_t(kIdPlatonic), uintptr_t(kIdParlor), uintptr_t(kIdPhotos),
                         uintptr_t(0), uintptr_t(3), uintptr_t(0xFFFF), uintptr_t(0x10000)})
        EXPECT_EQ(Command(id), 0) << id;
    // kIdOk is passed as wParam so that a procedure which looked at the id without first checking
    // the message would store and end the dialog.
    for (uint32_t message : {0u, 0x0010u /*WM_CLOSE*/, 0x0002u, 0x0112u})
        EXPECT_EQ(ConfigDialogProc(dialog_, message, kIdOk, 0), 0) << message;
    EXPECT_EQ(registry_.calls, Calls{});
    EXPECT_FALSE(dialog_.ended);
    EXPECT_EQ(settings_.useMirrors, 1);
    EXPECT_EQ(settings_.scopeTypes, 7u);
}

TEST_F(ConfigDialogTest, AKeyThatCannotBeCreatedLosesTheChoicesAndSaysSo) {
    registry_.createFails = true;
    Init();
    dialog_.state[kIdPhotos] = 0;
    EXPECT_EQ(Command(kIdOk), 0);
    EXPECT_TRUE(registry_.keys.empty());
    // The record takes the new mask, 7 - 4 = 3, although nothing reached the registry: a failed
    // write does not roll the settings back.
    EXPECT_EQ(settings_.scopeTypes, 3u);
    EXPECT_EQ(dialog_.result, kIdOk);
    EXPECT_EQ(Only(platform_.calls, {"ShowError"}),
              Calls{"ShowError(The settings could not be saved.\nHKEY_CURRENT_USER\\" + kOwn + ": creation refused)"});
}

// Whichever call of the write fails, OK shows one "Error" box with the
// store's reason, then ends the dialog; what was stored stays.
TEST_F(ConfigDialogTest, AFailedWriteShowsTheErrorThenCloses) {
    struct Case {
        const char* label;
        // A pointer to the fake's fault switch, so that the same loop body can turn on a different
        // failure for each row.
        bool FakeRegistry::*fault;
        std::string reason;
    };
    const Case cases[] = {
        {"CreateKey", &FakeRegistry::createFails, "HKEY_CURRENT_USER\\" + kOwn + ": creation refused"},
        {"SetDword", &FakeRegistry::setFails, "HKEY_CURRENT_USER\\" + kOwn + ": setting UseMirrors refused"},
        {"CloseKey", &FakeRegistry::closeFails, "the store: changes not stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        registry_ = FakeRegistry();
        platform_.calls.clear();
        dialog_ = FakeDialog();
        // The new FakeDialog has lost the link made in SetUp, so it is joined again. registry_ was
        // assigned in place, so the address of its call list is unchanged.
        dialog_.alsoLog = &registry_.calls;
        // Seeded after the reset and before the fault is switched on, so the snapshot holds a real
        // value to compare with.
        registry_.SetDwordValue(kOwn, "ScopeTypes", 1);
        const auto before = registry_.keys;
        registry_.*c.fault = true;
        settings_.useMirrors = 1;
        settings_.scopeTypes = 1;
        Init();
        // Ticking parlor makes the mask 1 + 2 = 3, which differs from the stored 1, so a write
        // that got through would be visible.
        dialog_.state[kIdParlor] = 1;
        EXPECT_EQ(Command(kIdOk), 0);
        EXPECT_EQ(Only(platform_.calls, {"ShowError"}),
                  Calls{"ShowError(The settings could not be saved.\n" + c.reason + ")"});
        EXPECT_EQ(registry_.calls.back(), "EndDialog(1)") << "the dialog ends after the write";
        EXPECT_EQ(dialog_.result, kIdOk);
        // A refused creation or a failed close must leave the old ScopeTypes of 1. In the close
        // case the values have already been set by then, so this shows that they take effect with
        // the close. The SetDword case is not held to this.
        if (c.fault != &FakeRegistry::setFails) {
            EXPECT_EQ(registry_.keys, before);
        }
    }
}

TEST_F(ConfigDialogTest, AStoredWriteShowsNoBox) {
    Init();
    EXPECT_EQ(Command(kIdOk), 0);
    EXPECT_EQ(Only(platform_.calls, {"ShowError"}), Calls{});
}

// The nonzero wParam and lParam show that init ignores both. The shared log holds just the four
// box calls, so init works from settings_ and does not touch the registry.
TEST_F(ConfigDialogTest, InitDialogReturnsTrueAndReadsNothing) {
    EXPECT_EQ(ConfigDialogProc(dialog_, kWmInitDialog, 0x1234, 0x5678), 1);
    EXPECT_EQ(registry_.calls, Checks(1, 1, 1, 1));
}

}  // namespace
}  // namespace vitrelle::test
