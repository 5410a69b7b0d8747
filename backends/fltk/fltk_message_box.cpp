#include "backends/fltk/fltk_message_box.h"

#include <FL/fl_ask.H>

#include <cstdio>

#include "backends/fltk/fltk_display.h"
#include "system/stop_request.h"

namespace vitrelle::fltk {

void ShowErrorBox(const char* text) {
    const char* message = text != nullptr ? text : "";
    std::fprintf(stderr, "vitrelle: %s\n", message);
    std::fflush(stderr);
    // After a stop request nobody is there to answer: the box would close at once.
    if (system::StopRequested() || !OpenFltkDisplay(nullptr)) return;
    fl_message_title("Error");
    const char* closeLabel = fl_close;
    fl_close = "OK";
    fl_alert("%s", message);
    fl_close = closeLabel;
}

}  // namespace vitrelle::fltk
