// The FLTK dialog and message box on a real X display (Xvfb): geometry from
// the template, keyboard handling through ConfigDialogProc, the owner, and
// the "Error" box with and without a display.
// gtest before Xlib: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include "backends/fltk/fltk_dialog.h"
#include "backends/fltk/fltk_message_box.h"
#include "backends/x11/x11_window_lookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/dialog_template.h"
#include "shell/config_dialog.h"
#include "shell/saver_settings.h"
#include "shell/shell_state.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_dir.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vitrelle::test {
namespace {

using fltk::DialogBaseUnits;
using fltk::FltkDialog;
using fltk::PixelRect;
using resources::ControlKind;
using resources::kConfigDialog;

// ---------------------------------------------------------------------------
// The dialog on the display

enum class Key { Return, Escape, Tab, ShiftTab, Space, CloseBox };

// Delivers a key as FLTK's X event handling would, to the focus first.
void Press(Fl_Window& window, Key key) {
    // Static because Fl::e_text keeps pointing here after the function has returned.
    static char text[2];
    if (key == Key::CloseBox) {
        // The close box is no key: FLTK answers FL_CLOSE by running the window's callback, so none
        // of the key state below is needed.
        Fl::handle(FL_CLOSE, &window);
        return;
    }
    int sym = 0;
    switch (key) {
    case Key::Return: sym = FL_Enter; text[0] = '\r'; break;
    case Key::Escape: sym = FL_Escape; text[0] = '\033'; break;
    case Key::Tab:
    case Key::ShiftTab: sym = FL_Tab; text[0] = '\t'; break;
    case Key::Space: sym = ' '; text[0] = ' '; break;
    case Key::CloseBox: break;
    }
    text[1] = '\0';
    // FLTK's widgets read the current event from these globals, so they must be filled in before
    // Fl::handle is called.
    Fl::e_keysym = sym;
    // Shift+Tab is the Tab key with the shift state set; the state alone turns the movement
    // backwards.
    Fl::e_state = key == Key::ShiftTab ? FL_SHIFT : 0;
    Fl::e_text = text;
    Fl::e_length = 1;
    // A key that the focused control does not take is offered again as a shortcut, so Return can
    // work while a check box has the focus.
    Fl::handle(FL_KEYBOARD, &window);
    // Clears the shift, which would otherwise still be set for whatever reads the event state
    // next.
    Fl::e_state = 0;
}

// The id of the control that has the focus; 0 for none of them.
int FocusedId(const FltkDialog& dialog) {
    // Matches by index, which holds because the dialog builds its controls in template order;
    // BuiltFromTheTemplateInTemplateOrder checks that.
    for (int i = 0; i < dialog.ControlCount(); ++i)
        if (Fl::focus() == dialog.Control(i)) return kConfigDialog.controls[i].id;
    return 0;
}

// Gives each test an open display and a shell state that points at the fixture's own settings and
// registry, so the dialog procedure reads and stores there. X windows made through MakeTopLevel
// are destroyed at the end.
class FltkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here skips the test's body, but gtest still calls TearDown, which
        // therefore has to cope with a null fl_display.
        ASSERT_TRUE(fltk::OpenFltkDisplay(&error)) << error;
        shell::ResetShellStateForTest();
        // The shell state keeps plain pointers to these members, so it must not outlive the
        // fixture; TearDown resets it while they still exist.
        shell::Shell().settings = &settings_;
        shell::Shell().registry = &registry_;
    }
    void TearDown() override {
        for (::Window w : windows_) XDestroyWindow(fl_display, w);
        if (fl_display != nullptr) XSync(fl_display, False);
        shell::ResetShellStateForTest();
    }

    // A mapped top-level X window of another "application" at x, y.
    ::Window MakeTopLevel(int x, int y) {
        const ::Window w = XCreateSimpleWindow(fl_display, RootWindow(fl_display, fl_screen), x, y, 200, 150, 0, 0, 0);
        windows_.push_back(w);
        XMapWindow(fl_display, w);
        // Waits until the server has handled the requests, so that the window is mapped before a
        // test looks it up or gives it the focus.
        XSync(fl_display, False);
        return w;
    }
    ::Window MakeChild(::Window parent) {
        // Not recorded in windows_: destroying the parent destroys the child with it, and a second
        // destroy would be an X error.
        const ::Window w = XCreateSimpleWindow(fl_display, parent, 10, 10, 50, 50, 0, 0, 0);
        XMapWindow(fl_display, w);
        XSync(fl_display, False);
        return w;
    }

    // A scratch home, where FLTK 1.3 would keep its preferences.
    const TempDir home_{"home"};
    // Declared after home_ because it takes the folder's path; members are destroyed in reverse,
    // so it also goes before the folder does.
    const ScopedVariable homeVariable_{"HOME", home_.path()};
    shell::SaverSettings settings_;
    FakeRegistry registry_;
    std::vector<::Window> windows_;
};

TEST_F(FltkDialogTest, BuiltFromTheTemplateInTemplateOrder) {
    FltkDialog dialog(kConfigDialog, &shell::ConfigDialogProc, 0);
    const Fl_Window& window = dialog.Window();
    const DialogBaseUnits units = dialog.BaseUnits();
    // Helvetica at 11 pixels: about 6 or 7 pixels per letter, 12 to 14 per line.
    EXPECT_GE(units.x, 5);
    // A range, not one value, since the measured width depends on the font the display supplies.
    EXPECT_LE(units.x, 8);
    EXPECT_GE(units.y, 11);
    EXPECT_LE(units.y, 15);

    EXPECT_STREQ(window.label(), "Config dialog");
    const PixelRect size = fltk::DialogUnitsToPixels(0, 0, kConfigDialog.width, kConfigDialog.height, units);
    EXPECT_EQ(window.w(), size.width);
    EXPECT_EQ(window.h(), size.height);
    EXPECT_TRUE(window.modal());

    ASSERT_EQ(dialog.ControlCount(), kConfigDialog.controlCount);
    // Equal counts mean that the window holds no widget beyond the template's controls.
    ASSERT_EQ(window.children(), kConfigDialog.controlCount);
    for (int i = 0; i < kConfigDialog.controlCount; ++i) {
        const resources::DialogControl& c = kConfigDialog.controls[i];
        Fl_Widget* widget = dialog.Control(i);
        SCOPED_TRACE(c.text);
        // FLTK moves the focus in child order, so the position in the window decides the Tab order
        // and must follow the template.
        ASSERT_EQ(widget, window.child(i));
        EXPECT_STREQ(widget->label(), c.text);
        const PixelRect r = fltk::DialogUnitsToPixels(c.x, c.y, c.width, c.height, units);
        EXPECT_EQ(widget->x(), r.x);
        EXPECT_EQ(widget->y(), r.y);
        EXPECT_EQ(widget->w(), r.width);
        EXPECT_EQ(widget->h(), r.height);
        EXPECT_EQ(widget->labelfont(), FL_HELVETICA);
        EXPECT_EQ(widget->labelsize(), fltk::kDialogFontPixels);
        // An id of -1 marks a control that cannot be looked up, so the lookup is checked only for
        // the others.
        if (c.id != -1) {
            EXPECT_EQ(dialog.ControlById(c.id), widget);
        }
        switch (c.kind) {
        case ControlKind::DefPushButton:
            EXPECT_NE(dynamic_cast<Fl_Return_Button*>(widget), nullptr);
            break;
        case ControlKind::PushButton:
            EXPECT_NE(dynamic_cast<Fl_Button*>(widget), nullptr);
            // Fl_Return_Button derives from Fl_Button, so the check above would pass for it as
            // well; only this one tells a plain button from the default one.
            EXPECT_EQ(dynamic_cast<Fl_Return_Button*>(widget), nullptr);
            break;
        case ControlKind::AutoCheckBox:
            EXPECT_NE(dynamic_cast<Fl_Check_Button*>(widget), nullptr);
            break;
        case ControlKind::StaticText:
            ASSERT_NE(dynamic_cast<Fl_Box*>(widget), nullptr);
            EXPECT_EQ(widget->box(), FL_NO_BOX);
            EXPECT_TRUE(widget->align() & FL_ALIGN_LEFT);
            EXPECT_TRUE(widget->align() & FL_ALIGN_INSIDE);
            break;
        case ControlKind::GroupBox:
            ASSERT_NE(dynamic_cast<Fl_Box*>(widget), nullptr);
            EXPECT_EQ(widget->box(), FL_ENGRAVED_FRAME);
            break;
        }
    }
    // The id passed over in the loop finds nothing, and neither does 1014, which no control
    // carries.
    EXPECT_EQ(dialog.ControlById(-1), nullptr);
    EXPECT_EQ(dialog.ControlById(1014), nullptr);
}

TEST_F(FltkDialogTest, XWindowIsNamedConfigDialog) {
    FltkDialog dialog(kConfigDialog, &shell::ConfigDialogProc, 0);
    dialog.Show();
    ASSERT_TRUE(dialog.Window().shown());
    char* name = nullptr;
    // Reads the name back from the server, where window managers and other programs see it, not
    // from FLTK's label. Xlib allocates the string, hence the XFree.
    ASSERT_TRUE(XFetchName(fl_display, fl_xid(&dialog.Window()), &name));
    EXPECT_STREQ(name, "Config dialog");
    XFree(name);
}

// Bit 1 of the scope types ticks Platonic, 2 Parlor and 4 Photos, so 5 ticks the first and the
// last; the extra bit in 15 changes nothing. The mirrors box is ticked for a value other than 0,
// -1 included. The settings are filled in before the dialog is built, which takes its boxes from
// them.
TEST_F(FltkDialogTest, InitShowsTheStoredChoicesAndFocusesOk) {
    struct Case {
        int32_t useMirrors;
        uint32_t scopeTypes;
        bool mirrors, platonic, parlor, photos;
    } const cases[] = {
        {1, 7, true, true, true, true},     {0, 0, false, false, false, false},
        {0, 2, false, false, true, false},  {5, 15, true, true, true, true},
        {-1, 5, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useMirrors << "/" << c.scopeTypes);
        settings_.useMirrors = c.useMirrors;
        settings_.scopeTypes = c.scopeTypes;
        FltkDialog dialog(kConfigDialog, &shell::ConfigDialogProc, 0);
        dialog.Show();
        EXPECT_EQ(dialog.IsDlgButtonChecked(shell::kIdUseMirrors), c.mirrors ? 1u : 0u);
        EXPECT_EQ(dialog.IsDlgButtonChecked(shell::kIdPlatonic), c.platonic ? 1u : 0u);
        EXPECT_EQ(dialog.IsDlgButtonChecked(shell::kIdParlor), c.parlor ? 1u : 0u);
        EXPECT_EQ(dialog.IsDlgButtonChecked(shell::kIdPhotos), c.photos ? 1u : 0u);
        EXPECT_EQ(FocusedId(dialog), shell::kIdOk);
        EXPECT_FALSE(dialog.Ended());
    }
    // Showing the dialog five times has stored nothing; only OK writes to the registry.
    EXPECT_TRUE(registry_.keys.empty());
}

TEST_F(FltkDialogTest, TabFollowsTemplateOrderOverTabStops) {
    FltkDialog dialog(kConfigDialog, &shell::ConfigDialogProc, 0);
    dialog.Show();
    std::vector<int> forward;
    for (int i = 0; i < 6; ++i) {
        Press(dialog.Window(), Key::Tab);
        forward.push_back(FocusedId(dialog));
    }
    // The focus starts on OK, id 1, so the first Tab reaches Cancel, id 2. The sixth wraps round
    // to OK, from where Shift+Tab goes back to the last box, 1013.
    EXPECT_EQ(forward, (std::vector<int>{2, 1001, 1011, 1012, 1013, 1}));
    Press(dialog.Window(), Key::ShiftTab);
    EXPECT_EQ(FocusedId(dialog), 1013);
    EXPECT_FALSE(dialog.Ended());
}

// FLTK's options (focus box, arrow keys, tooltips) keep FLTK's defaults, and
// its preference files are never written: the home stays empty, and the
// system's file, which root could write, stays as it was.
TEST_F(FltkDialogTest, FltkOptionsAreItsDefaultsAndItsPreferencesAreNotWritten) {
    const char* const systemFile = "/etc/fltk/fltk.org/fltk.prefs";
    struct stat before {};
    // The file need not exist on the machine, so its absence is recorded too and must also remain
    // unchanged.
    const bool existed = stat(systemFile, &before) == 0;
    {
        // The block destroys the dialog before the checks, so that a write made while closing
        // would be noticed.
        FltkDialog dialog(kConfigDialog, &shell::ConfigDialogProc, 0);
        dialog.Show();
        Press(dialog.Window(), Key::Tab);
        // Draws at once what is pending, so the run includes drawing with a moved focus.
        Fl::flush();
        Press(dialog.Window(), Key::Escape);
        ASSERT_TRUE(dialog.Ended());
    }
    EXPECT_FALSE(Fl::option(Fl::OPTION_ARROW_FOCUS));
    EXPECT_TRUE(Fl::option(Fl::OPTION_VISIBLE_FOCUS));
    EXPECT_TRUE(Fl::option(Fl::OPTION_DND_TEXT));
    EXPECT_TRUE(Fl::option(Fl::OPTION_SHOW_TOOLTIPS));
    EXPECT_EQ(FolderEntries(home_.path()), std::vector<std::string>{});
    struct stat after {};
    const bool exists = stat(systemFile, &after) == 0;
    EXPECT_EQ(exists, existed) << systemFile;
    // Times are compared only if the file was there both times; had it appeared or vanished, the
    // check above reports it.
    if (exists && existed) {
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << systemFile;
        // The nanoseconds catch a write within the same second as the earlier one.
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << systemFile;
    }
}

// Replays key sequences that start with the focus on OK. In the toggling case two Tabs reach the
// mirrors box, and Space clears it; one more Tab reaches Platonic, where Space takes bit 1 out of
// 7 and leaves 6, and Return stores 0 and 6. The cancelling cases toggle a box as well, yet the
// settings stay as they were, so ticks must remain in the dialog until OK.
TEST_F(FltkDialogTest, KeysEndTheDialogThroughTheProcedure) {
    using K = Key;
    struct Case {
        const char* name;
        int32_t useMirrors;
        uint32_t scopeTypes;
        std::vector<Key> keys;
        intptr_t result;
        bool stored;
        int32_t useMirrorsAfter;
        uint32_t scopeTypesAfter;
    } const cases[] = {
        {"Return presses OK", 1, 7, {K::Return}, shell::kIdOk, true, 1, 7},
        {"OK keeps only the three known bits", 1, 15, {K::Return}, shell::kIdOk, true, 1, 7},
        {"Space toggles the focused boxes", 1, 7, {K::Tab, K::Tab, K::Space, K::Tab, K::Space, K::Return},
         shell::kIdOk, true, 0, 6},
        {"no scope type at all is stored", 1, 7,
         {K::Tab, K::Tab, K::Tab, K::Space, K::Tab, K::Space, K::Tab, K::Space, K::Return}, shell::kIdOk, true, 1, 0},
        {"Space on OK stores", 0, 0, {K::Tab, K::Tab, K::Space, K::Tab, K::Tab, K::Tab, K::Tab, K::Space},
         shell::kIdOk, true, 1, 0},
        {"Escape cancels", 1, 7, {K::Tab, K::Tab, K::Space, K::Escape}, shell::kIdCancel, false, 1, 7},
        {"the close box cancels", 0, 3, {K::Tab, K::Tab, K::Space, K::CloseBox}, shell::kIdCancel, false, 0, 3},
        {"Return on the focused Cancel cancels", 1, 7, {K::Tab, K::Return}, shell::kIdCancel, false, 1, 7},
        {"Space on Cancel cancels", 1, 7, {K::Tab, K::Space}, shell::kIdCancel, false, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning empties the registry in place; its address stays the same, so the pointer in
        // the shell state remains valid.
        registry_ = FakeRegistry();
        settings_.useMirrors = c.useMirrors;
        settings_.scopeTypes = c.scopeTypes;
        FltkDialog dialog(kConfigDialog, &shell::ConfigDialogProc, 0);
        dialog.Show();
        for (Key key : c.keys) {
            // Only the last key may end the dialog; an earlier end would leave the remaining keys
            // going to a hidden window.
            ASSERT_FALSE(dialog.Ended()) << "ended before the last key";
            Press(dialog.Window(), key);
        }
        ASSERT_TRUE(dialog.Ended());
        EXPECT_EQ(dialog.Result(), c.result);
        EXPECT_FALSE(dialog.Window().shown());
        EXPECT_EQ(settings_.useMirrors, c.useMirrorsAfter);
        EXPECT_EQ(settings_.scopeTypes, c.scopeTypesAfter);
        if (c.stored) {
            // The mirrors value is signed in the settings but read back as an unsigned DWORD,
            // hence the cast.
            EXPECT_EQ(registry_.Dword(shell::kOwnKey, "UseMirrors"), uint32_t(c.useMirrorsAfter));
            EXPECT_EQ(registry_.Dword(shell::kOwnKey, "ScopeTypes"), c.scopeTypesAfter);
        } else {
            // Cancelling creates no key at all, not even one with the old values.
            EXPECT_TRUE(registry_.keys.empty());
        }
    }
}

// Presses Return in the shown dialog from inside its modal loop; hides any
// window after a while so that a broken loop cannot hang the test.
void PressReturnInDialog(void* tries) {
    int& count = *static_cast<int*>(tries);
    Fl_Window* window = Fl::first_window();
    // The label is checked so that Return goes to this dialog and not to some other window that
    // happens to be first.
    if (window != nullptr && window->shown() && window->label() != nullptr &&
        std::string(window->label()) == "Config dialog") {
        Press(*window, Key::Return);
    } else if (++count < 100) {
        // A timeout fires once, so it is set again for each try: at 0.02 seconds apart, 100 tries
        // give up after about two seconds.
        Fl::repeat_timeout(0.02, &PressReturnInDialog, tries);
        return;
    }
    // Reached after the key press and after giving up. If Return has closed the dialog, no window
    // is left to hide; otherwise hiding it lets the modal loop finish.
    if (Fl::first_window() != nullptr) Fl::first_window()->hide();
}

TEST_F(FltkDialogTest, RunConfigDialogRunsUntilTheDialogEnds) {
    settings_.useMirrors = 0;
    settings_.scopeTypes = 2;
    int tries = 0;
    // Set before the call, because RunConfigDialog does not return until its loop ends and the key
    // has to come from inside that loop.
    Fl::add_timeout(0.02, &PressReturnInDialog, &tries);
    fltk::RunConfigDialog(0);
    // Removes a timeout that may still be pending, since it holds a pointer to the local counter.
    Fl::remove_timeout(&PressReturnInDialog, &tries);
    EXPECT_EQ(Fl::first_window(), nullptr);
    EXPECT_EQ(registry_.Dword(shell::kOwnKey, "UseMirrors"), 0u);
    // The stored choices come back unchanged, which shows that Return reached OK: a cancelled or
    // merely hidden dialog would have written nothing.
    EXPECT_EQ(registry_.Dword(shell::kOwnKey, "ScopeTypes"), 2u);
}

TEST_F(FltkDialogTest, OwnerBecomesTransientForAndOrigin) {
    const ::Window top = MakeTopLevel(100, 60);
    const ::Window child = MakeChild(top);
    const ::Window gone = MakeTopLevel(0, 0);
    XDestroyWindow(fl_display, gone);
    // Takes the destroyed window, the last one added, off the list, so that TearDown does not
    // destroy it again and raise an X error.
    windows_.pop_back();
    // The server must have carried out the destroy before a dialog asks about the id.
    XSync(fl_display, False);
    struct Case {
        const char* name;
        unsigned long owner;
        unsigned long transientFor;  // 0: no hint
    } const cases[] = {
        {"an application window", top, top},
        {"a window inside it stands for it", child, top},
        {"no owner", 0, 0},
        {"a destroyed window", gone, 0},
        {"an id that never named a window", 0x7ffffffUL, 0},
        {"the root window", RootWindow(fl_display, fl_screen), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FltkDialog dialog(kConfigDialog, &shell::ConfigDialogProc, c.owner);
        // Owner() is the resolved top-level window, not the id passed in: the child gives its
        // parent, while dead ids and the root give 0.
        EXPECT_EQ(dialog.Owner(), c.transientFor);
        dialog.Show();
        XSync(fl_display, False);
        ::Window hint = 0;
        // The call returns 0 when the property is absent, and the hint then counts as 0, the
        // table's value for no owner.
        const bool hinted = XGetTransientForHint(fl_display, fl_xid(&dialog.Window()), &hint) != 0;
        EXPECT_EQ(hinted ? hint : 0, c.transientFor);
        if (c.transientFor == top) {
            int x = 0;
            int y = 0;
            ::Window unused = 0;
            // Translates the dialog's own corner into root coordinates. The dialog opens at the
            // top-level window's origin even if a child was named: the child's corner would give
            // 110, 70 instead of 100, 60.
            XTranslateCoordinates(fl_display, fl_xid(&dialog.Window()), RootWindow(fl_display, fl_screen), 0, 0, &x,
                                  &y, &unused);
            EXPECT_EQ(x, 100);
            EXPECT_EQ(y, 60);
        }
    }
}

TEST_F(FltkDialogTest, FocusedWindowIsTheApplicationWindow) {
    const ::Window top = MakeTopLevel(300, 200);
    const ::Window child = MakeChild(top);
    struct Case {
        const char* name;
        ::Window focus;
        unsigned long expected;
    } const cases[] = {
        {"a top-level window", top, top},
        {"a window inside it", child, top},
        {"PointerRoot", PointerRoot, 0},
        {"None", None, 0},
        {"the root window", RootWindow(fl_display, fl_screen), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // X refuses the focus to a window that is not viewable, so both windows were mapped
        // beforehand. PointerRoot and None are special values, not windows, and must give 0.
        XSetInputFocus(fl_display, c.focus, RevertToPointerRoot, CurrentTime);
        XSync(fl_display, False);
        EXPECT_EQ(x11::FocusedXWindow(), c.expected);
    }
    // Moves the focus off the test's windows, which TearDown is about to destroy.
    XSetInputFocus(fl_display, PointerRoot, RevertToPointerRoot, CurrentTime);
}

// ---------------------------------------------------------------------------
// The "Error" box

struct AlertProbe {
    // Counts the timer calls that found no window on show.
    int tries = 0;
    std::string title;
    std::vector<std::string> texts;    // visible box labels
    std::vector<std::string> buttons;  // visible button labels
};

// Walks the widgets depth first and records visible labels only. Nested groups are searched,
// though their own labels are not kept. The ok pointer is written only when a button labelled OK
// turns up, so the caller has to start it at null.
void Collect(Fl_Group& group, AlertProbe& probe, Fl_Button** ok) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* w = group.child(i);
        if (!w->visible()) continue;
        if (Fl_Button* button = dynamic_cast<Fl_Button*>(w)) {
            probe.buttons.push_back(button->label() ? button->label() : "");
            if (button->label() && std::string(button->label()) == "OK") *ok = button;
        } else if (Fl_Group* inner = w->as_group()) {
            Collect(*inner, probe, ok);
        } else if (w->label() != nullptr) {
            probe.texts.push_back(w->label());
        }
    }
}

// Reads the box and presses its OK button; closes it anyway after a while so
// that a broken box cannot hang the test.
void InspectAndClose(void* data) {
    AlertProbe& probe = *static_cast<AlertProbe*>(data);
    Fl_Window* window = Fl::first_window();
    if (window == nullptr || !window->shown()) {
        // The box may not be up yet when the timer first fires; it is tried again for about two
        // seconds.
        if (++probe.tries < 100) Fl::repeat_timeout(0.02, &InspectAndClose, data);
        return;
    }
    probe.title = window->label() ? window->label() : "";
    Fl_Button* ok = nullptr;
    Collect(*window, probe, &ok);
    if (ok != nullptr) {
        // Runs the button's callback directly, the same one that a click would run, without
        // needing a pointer position.
        ok->do_callback();
    }
    if (window->shown()) window->hide();
}

TEST_F(FltkDialogTest, ErrorBoxHasTheTitleTheTextAndOneOkButton) {
    AlertProbe probe;
    // Set before ShowErrorBox, which waits for the user, so the box can only be inspected and
    // closed from a timer.
    Fl::add_timeout(0.02, &InspectAndClose, &probe);
    const char* text = "SetPixelFormat() failed:  Cannot set format specified.";
    fltk::ShowErrorBox(text);
    Fl::remove_timeout(&InspectAndClose, &probe);
    EXPECT_EQ(probe.title, "Error");
    // Compares the whole label, so the text must arrive unaltered, its two spaces after the colon
    // included.
    EXPECT_NE(std::find(probe.texts.begin(), probe.texts.end(), text), probe.texts.end());
    // Comparing the full list also rules out a second visible button.
    EXPECT_EQ(probe.buttons, std::vector<std::string>{"OK"});
}

// A death test runs in a fresh process of its own, where FLTK has no display
// yet; the statement returns from the box and exits normally.
TEST(ErrorBoxDeathTest, WithoutADisplayOnlyStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends, so standard error may hold the message and the
    // "returned" line and nothing else. That second line proves the box came back to its caller
    // instead of ending the process.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            fltk::ShowErrorBox("RegisterClass() failed:  Cannot register window class.");
            std::fputs("returned\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^vitrelle: RegisterClass\\(\\) failed:  Cannot register window class\\.\nreturned\n$");
}

TEST(ConfigDialogDeathTest, WithoutADisplayReportsAndReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without a display the call must report the reason and return, leaving the exit to the
    // caller: the "returned" line and the status 0 come from the statement itself.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            fltk::RunConfigDialog(0);
            std::fputs("returned\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^vitrelle: cannot show the configuration dialog: cannot open the X display \\(DISPLAY is not set\\)\n"
        "returned\n$");
}

}  // namespace
}  // namespace vitrelle::test
