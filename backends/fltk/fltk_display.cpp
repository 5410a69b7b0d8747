#include "backends/fltk/fltk_display.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "backends/x11/x11_display.h"
#include "system/stop_request.h"

namespace vitrelle::fltk {
namespace {

// A stop request closes every window of ours, which ends every modal loop:
// the dialog's and the message box's.
void OnStopRequest(int, void*) {
    while (Fl_Window* window = Fl::first_window()) window->hide();
}

// FLTK's waits then wake on a stop request; the pipe exists from before the
// signal handlers, usually from before the display.
void WatchStopRequest() {
    static bool watching = false;
    if (watching || system::StopRequestFd() < 0) return;
    Fl::add_fd(system::StopRequestFd(), FL_READ, &OnStopRequest);
    watching = true;
}

// FLTK 1.3 reads its options (the focus box, tooltips, ...) the first time
// any of them is asked for, and then writes both of its preference files
// back, made if missing: ~/.fltk/fltk.org/fltk.prefs and, for root,
// /etc/fltk/fltk.org/fltk.prefs. Its flag that they were read is private;
// an explicit instantiation may name a private member, which is how the
// flag is reached here. Marked read, the options keep the values set below
// (FLTK's own defaults), and the program writes no file of FLTK's.
unsigned char* FltkOptionsReadFlag();
template <unsigned char* Flag>
struct FltkOptionsReadAccess {
    friend unsigned char* FltkOptionsReadFlag() { return Flag; }
};
template struct FltkOptionsReadAccess<&Fl::options_read_>;

void UseDefaultFltkOptions() {
    static bool done = false;
    if (done) return;
    done = true;
    *FltkOptionsReadFlag() = 1;
    Fl::option(Fl::OPTION_ARROW_FOCUS, false);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, true);
    Fl::option(Fl::OPTION_DND_TEXT, true);
    Fl::option(Fl::OPTION_SHOW_TOOLTIPS, true);
    Fl::option(Fl::OPTION_FNFC_USES_GTK, true);
}

[[noreturn]] void Fatal(const char* format, ...) {
    std::fputs("vitrelle: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

bool OpenFltkDisplay(std::string* error) {
    UseDefaultFltkOptions();
    if (fl_display != nullptr) {
        WatchStopRequest();
        return true;
    }
    // FLTK would end the process when it cannot connect; Xlib only answers.
    Display* display = x11::OpenXDisplay(error);
    if (display == nullptr) return false;
    fl_open_display(display);
    // FLTK's only fatal error from here on is a lost connection.
    Fl::fatal = &Fatal;
    WatchStopRequest();
    return true;
}

}  // namespace vitrelle::fltk
