#include "backends/fltk/fltk_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>

#include "backends/fltk/fltk_display.h"
#include "backends/x11/x11_error_trap.h"
#include "backends/x11/x11_window_lookup.h"
#include "shell/types.h"
#include "system/stop_request.h"

namespace vitrelle::fltk {
namespace {

using resources::ControlKind;

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// OK: the default button, drawn with the dark outline the default button of
// a dialog has. Return presses it (Fl_Return_Button's shortcut).
class DefaultButton : public Fl_Return_Button {
public:
    using Fl_Return_Button::Fl_Return_Button;

protected:
    void draw() override {
        const bool down = value() != 0;
        fl_color(FL_FOREGROUND_COLOR);
        fl_rect(x(), y(), w(), h());
        const Fl_Boxtype face = down ? (down_box() ? down_box() : fl_down(box())) : box();
        draw_box(face, x() + 1, y() + 1, w() - 2, h() - 2, down ? selection_color() : color());
        draw_label(x() + 1, y() + 1, w() - 2, h() - 2);
        if (Fl::focus() == this) draw_focus(box(), x() + 1, y() + 1, w() - 2, h() - 2);
    }
};

// Any other push button; while it has the focus, Return presses it rather
// than the default button, as in a dialog.
class PushButton : public Fl_Button {
public:
    using Fl_Button::Fl_Button;

    int handle(int event) override {
        if (event == FL_KEYBOARD && Fl::focus() == this &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
            !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) {
            simulate_key_action();
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

// A group box: an etched frame through the middle of the caption's line,
// the caption on the frame at the top left.
class GroupFrame : public Fl_Box {
public:
    GroupFrame(int x, int y, int w, int h, const char* label, int captionInset)
        : Fl_Box(FL_ENGRAVED_FRAME, x, y, w, h, label), captionInset_(captionInset) {}

protected:
    void draw() override {
        fl_font(labelfont(), labelsize());
        const int lineHeight = fl_height();
        const int top = y() + lineHeight / 2 - 1;
        draw_box(box(), x(), top, w(), y() + h() - top, color());
        if (label() == nullptr || *label() == '\0') return;
        int textWidth = 0;
        int textHeight = 0;
        measure_label(textWidth, textHeight);
        const int textX = x() + captionInset_;
        fl_color(color());
        fl_rectf(textX - 1, y(), textWidth + 2, lineHeight);
        draw_label(textX, y(), textWidth, lineHeight, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }

private:
    int captionInset_;
};

}  // namespace

class FltkDialog::DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(int x, int y, int w, int h, const char* caption, unsigned long owner)
        : Fl_Double_Window(x, y, w, h, caption), owner_(owner) {}

    int handle(int event) override {
        const int handled = Fl_Double_Window::handle(event);
        // FLTK sends FL_SHOW right after queueing the map request; the hint
        // goes out in the same flush, before the window manager sees the map.
        if (event == FL_SHOW && owner_ != 0 && shown()) XSetTransientForHint(fl_display, fl_xid(this), owner_);
        return handled;
    }

private:
    unsigned long owner_;
};

FltkDialog::FltkDialog(const resources::DialogTemplate& dialogTemplate, Procedure procedure, unsigned long ownerXWindow)
    : procedure_(procedure) {
    if (ownerXWindow != 0) owner_ = x11::ApplicationWindow(fl_display, ownerXWindow);

    fl_font(FL_HELVETICA, kDialogFontPixels);
    units_ = BaseUnitsFromFont(int(std::lround(fl_width(kAlphabet))), fl_height());

    // The template's position is relative to the owner's top-left corner,
    // or to the screen's without an owner.
    const PixelRect frame =
        DialogUnitsToPixels(dialogTemplate.x, dialogTemplate.y, dialogTemplate.width, dialogTemplate.height, units_);
    int originX = 0;
    int originY = 0;
    if (owner_ != 0) {
        x11::XErrorTrap trap(fl_display);
        ::Window child = 0;
        if (!XTranslateCoordinates(fl_display, owner_, RootWindow(fl_display, fl_screen), 0, 0, &originX, &originY,
                                   &child) ||
            trap.Failed()) {
            originX = originY = 0;
            owner_ = 0;
        }
    }

    window_.reset(new DialogWindow(originX + frame.x, originY + frame.y, frame.width, frame.height,
                                   dialogTemplate.caption, owner_));
    window_->set_modal();
    window_->callback(&OnClose, this);
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        const resources::DialogControl& control = dialogTemplate.controls[i];
        const PixelRect r = DialogUnitsToPixels(control.x, control.y, control.width, control.height, units_);
        Fl_Widget* widget = nullptr;
        switch (control.kind) {
        case ControlKind::DefPushButton:
            widget = new DefaultButton(r.x, r.y, r.width, r.height, control.text);
            break;
        case ControlKind::PushButton:
            widget = new PushButton(r.x, r.y, r.width, r.height, control.text);
            break;
        case ControlKind::AutoCheckBox:
            widget = new Fl_Check_Button(r.x, r.y, r.width, r.height, control.text);
            break;
        case ControlKind::StaticText:
            widget = new Fl_Box(FL_NO_BOX, r.x, r.y, r.width, r.height, control.text);
            // One line each, in full even where Helvetica runs wider than the
            // template's font (its digits do).
            widget->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
            break;
        case ControlKind::GroupBox:
            widget = new GroupFrame(r.x, r.y, r.width, r.height, control.text, units_.x + 1);
            break;
        }
        widget->labelfont(FL_HELVETICA);
        widget->labelsize(kDialogFontPixels);
        if (control.kind != ControlKind::StaticText && control.kind != ControlKind::GroupBox) {
            widget->visible_focus(control.tabStop ? 1 : 0);
            widget->callback(&OnControl, this);
        }
        controls_.push_back(ControlEntry{control.id, control.kind, widget});
    }
    window_->end();
}

FltkDialog::~FltkDialog() = default;

Fl_Window& FltkDialog::Window() const { return *window_; }

Fl_Widget* FltkDialog::Control(int index) const {
    return index >= 0 && index < ControlCount() ? controls_[size_t(index)].widget : nullptr;
}

Fl_Widget* FltkDialog::ControlById(int id) const {
    const ControlEntry* entry = Find(id);
    return entry != nullptr ? entry->widget : nullptr;
}

const FltkDialog::ControlEntry* FltkDialog::Find(int id) const {
    if (id == -1) return nullptr;
    for (const ControlEntry& entry : controls_)
        if (entry.id == id) return &entry;
    return nullptr;
}

void FltkDialog::Show() {
    const bool focusFirst = procedure_(*this, shell::kWmInitDialog, 0, 0) != 0;
    if (ended_) return;
    window_->show();
    if (!focusFirst) return;
    for (const ControlEntry& entry : controls_)
        if (entry.widget->visible_focus() && entry.widget->take_focus()) break;
}

intptr_t FltkDialog::RunModal() {
    Show();
    // Without the stop pipe only the flag tells of a stop: look at it often.
    const double wait = system::StopRequestFd() >= 0 ? 1e20 : 0.1;
    while (!ended_ && window_->shown() && !system::StopRequested()) Fl::wait(wait);
    if (system::StopRequested()) Stop();
    XFlush(fl_display);
    return result_;
}

void FltkDialog::Stop() {
    if (!ended_) {
        result_ = shell::kIdCancel;
        ended_ = true;
    }
    window_->hide();
}

void FltkDialog::CheckDlgButton(int id, unsigned state) {
    const ControlEntry* entry = Find(id);
    if (entry == nullptr || entry->kind != ControlKind::AutoCheckBox) return;
    // A two-state box shows every nonzero state as checked.
    static_cast<Fl_Check_Button*>(entry->widget)->value(state != 0 ? 1 : 0);
}

unsigned FltkDialog::IsDlgButtonChecked(int id) {
    const ControlEntry* entry = Find(id);
    if (entry == nullptr || entry->kind != ControlKind::AutoCheckBox) return shell::kBstUnchecked;
    return static_cast<Fl_Check_Button*>(entry->widget)->value() ? shell::kBstChecked : shell::kBstUnchecked;
}

void FltkDialog::EndDialog(intptr_t result) {
    result_ = result;
    ended_ = true;
    window_->hide();
}

void FltkDialog::SendCommand(int id) {
    // Input that FLTK hands on after a stop request (a Return in the same
    // batch of events as the signal) must not reach the procedure: OK would
    // store the boxes.
    if (system::StopRequested()) {
        Stop();
        return;
    }
    // The notification code in the high word is 0, a click.
    procedure_(*this, shell::kWmCommand, uintptr_t(uint16_t(id)), 0);
}

void FltkDialog::OnControl(Fl_Widget* widget, void* data) {
    FltkDialog& dialog = *static_cast<FltkDialog*>(data);
    for (const ControlEntry& entry : dialog.controls_) {
        if (entry.widget == widget) {
            dialog.SendCommand(entry.id);
            return;
        }
    }
}

void FltkDialog::OnClose(Fl_Widget*, void* data) {
    // Escape and the close box.
    static_cast<FltkDialog*>(data)->SendCommand(shell::kIdCancel);
}

void RunConfigDialog(unsigned long ownerXWindow) {
    std::string error;
    if (!OpenFltkDisplay(&error)) {
        std::fprintf(stderr, "vitrelle: cannot show the configuration dialog: %s\n", error.c_str());
        return;
    }
    FltkDialog dialog(resources::kConfigDialog, &shell::ConfigDialogProc, ownerXWindow);
    dialog.RunModal();
}

}  // namespace vitrelle::fltk
