// Dialogs on Linux with FLTK: a modal window built from a dialog template
// (dialog units to pixels from the font's base units) that a dialog
// procedure drives through DialogControls, and the "Error" message box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/dialog_template.h"
#include "shell/config_dialog.h"

class Fl_Widget;
class Fl_Window;

namespace vitrelle::platform {

// The dialog font: Helvetica at an 11-pixel em. 8 points at 96 dots per
// inch is 10.7 pixels, which the original platform rounds to an 11-pixel
// em; FLTK font sizes are em sizes in pixels.
constexpr int kDialogFontPixels = 11;

// Average character width and height of the dialog font, in pixels.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// From the pixel width of "A".."Z" "a".."z" (52 letters) and the font's
// height: the width rounded as (width / 26 + 1) / 2.
DialogBaseUnits BaseUnitsFromFont(int alphabetWidth, int fontHeight);

// number * numerator / denominator in 64 bits, rounded to nearest with
// halves away from zero; -1 when the denominator is 0 or the result does
// not fit an int.
int MulDiv(int number, int numerator, int denominator);

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// x and width by MulDiv(du, base x, 4), y and height by MulDiv(du, base y, 8).
PixelRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits units);

// Opens FLTK's display on $DISPLAY, checking with Xlib first so that a
// missing server is reported here instead of ending the process inside
// FLTK. True when FLTK has a display (also when it had one already);
// otherwise `error` says why. From then on a stop request
// (platform/stop_request.h) hides every FLTK window, which ends the modal
// loops of the dialog and of the message box.
bool OpenFltkDisplay(std::string* error);

// A dialog built from a template. The procedure gets WM_INITDIALOG once
// before the window is shown and WM_COMMAND with the control id for every
// button press; Escape and the close box send IDCANCEL. Needs
// OpenFltkDisplay first.
class FltkDialog : public shell::DialogControls {
public:
    using Procedure = intptr_t (*)(shell::DialogControls& dialog, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam);

    // ownerXWindow: the owner, 0 for none. An id that names no window means
    // none; a window inside another application window stands for that
    // application window.
    FltkDialog(const resources::DialogTemplate& dialogTemplate, Procedure procedure, unsigned long ownerXWindow);
    ~FltkDialog() override;
    FltkDialog(const FltkDialog&) = delete;
    FltkDialog& operator=(const FltkDialog&) = delete;

    // Initialises, focuses the first tab stop when the procedure asks for
    // it, and shows the window (transient for the owner).
    void Show();
    // Show, then handle events until EndDialog. Returns EndDialog's result,
    // or IDCANCEL at once on a stop request: after one, no command reaches
    // the procedure.
    intptr_t RunModal();

    bool Ended() const { return ended_; }
    intptr_t Result() const { return result_; }
    Fl_Window& Window() const;
    DialogBaseUnits BaseUnits() const { return units_; }
    unsigned long Owner() const { return owner_; }
    // The controls in template order; nullptr past the end or for an id
    // that no control has.
    int ControlCount() const { return int(controls_.size()); }
    Fl_Widget* Control(int index) const;
    Fl_Widget* ControlById(int id) const;

    // DialogControls. Any nonzero state checks a box; IsDlgButtonChecked is
    // 1 or 0, and 0 for anything that is no check box.
    void CheckDlgButton(int id, unsigned state) override;
    unsigned IsDlgButtonChecked(int id) override;
    void EndDialog(intptr_t result) override;

private:
    struct ControlEntry {
        int id;
        resources::ControlKind kind;
        Fl_Widget* widget;
    };
    class DialogWindow;

    const ControlEntry* Find(int id) const;
    void SendCommand(int id);
    // Ends the dialog after a stop request, without the procedure.
    void Stop();
    static void OnControl(Fl_Widget* widget, void* dialog);
    static void OnClose(Fl_Widget* window, void* dialog);

    Procedure procedure_;
    unsigned long owner_ = 0;
    DialogBaseUnits units_;
    std::unique_ptr<DialogWindow> window_;
    std::vector<ControlEntry> controls_;  // template order
    bool ended_ = false;
    intptr_t result_ = 0;
};

// Dialog 104 with ConfigDialogProc, modally, owned by ownerXWindow (0: no
// owner). Without a display it reports that on standard error and returns.
void RunConfigDialog(unsigned long ownerXWindow);

// The application window that has the keyboard focus, 0 when none does (no
// display, focus None or PointerRoot, or the root window).
unsigned long FocusedXWindow();

// Writes "vitrelle: <text>" to standard error, then shows a message box
// titled "Error" with the text and one OK button when a display can be
// opened. Returns when the box is closed or a stop is requested, or at once
// without a display.
void ShowErrorBox(const char* text);

}  // namespace vitrelle::platform
