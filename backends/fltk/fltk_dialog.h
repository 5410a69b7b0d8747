// Dialogs on Linux with FLTK: a modal window built from a dialog template
// (dialog units to pixels from the font's base units, backends/fltk/dialog_units.h)
// that a dialog procedure drives through DialogControls. The "Error" box is
// backends/fltk/fltk_message_box.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/fltk/dialog_units.h"
#include "backends/fltk/fltk_display.h"
#include "resources/dialog_template.h"
#include "shell/config_dialog.h"

class Fl_Widget;
class Fl_Window;

namespace vitrelle::fltk {

// The dialog font: Helvetica at an 11-pixel em. 8 points at 96 dots per
// inch is 10.7 pixels, which Windows rounds to an 11-pixel
// em; FLTK font sizes are em sizes in pixels.
constexpr int kDialogFontPixels = 11;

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

}  // namespace vitrelle::fltk
