/*
 * Recognises a screen-saver daemon's options one at a time and works out which window to draw
 * into. TakeDaemonOption matches one argument, stores its value in DaemonOptions and returns how
 * far the caller must advance. Bad -delay and -visual values become warnings, some with a refusal,
 * while a bad display or window id is an error at once. DaemonWindow and UnderDaemon then combine
 * the collected options with the XSCREENSAVER_WINDOW environment variable, so they are meant for
 * after the arguments were taken.
 */
#include "xscreensaver/daemon_options.h"

#include <strings.h>

#include <cstdlib>

#include "xscreensaver/window_id.h"

namespace vitrelle::xscreensaver {

namespace {

// "-name" or "--name".
bool Is(const std::string& arg, const char* name) {
    // The rest is compared whole, so "-window-id" does not match "window", and "---root" matches
    // nothing.
    return arg.size() > 1 && arg[0] == '-' && arg.compare(arg[1] == '-' ? 2 : 1, std::string::npos, name) == 0;
}

// A whole decimal number, maybe signed; its size saturates just past
// kMaxDelayMicroseconds either way. False when the text is not one.
bool ParseDelay(const char* text, int64_t* delay) {
    if (text == nullptr) return false;
    const bool negative = *text == '-';
    const char* digits = *text == '-' || *text == '+' ? text + 1 : text;
    if (*digits == '\0') return false;
    int64_t size = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        // Digits past the cap are still checked but no longer added, so no length of text can
        // overflow: "99999999999" stops at 9999999, which is above the limit and is reported as
        // such.
        if (size <= kMaxDelayMicroseconds) size = size * 10 + (*p - '0');
    }
    *delay = negative ? -size : size;
    return true;
}

// Records a value that was replaced; `refusal`, when not empty, is what the
// saver's own command line ends with instead.
void Warn(DaemonOptions* options, const std::string& line, const std::string& refusal) {
    options->warnings.push_back(line);
    // Only the first refusal is kept, while each warning is added to the list.
    if (!refusal.empty() && options->refusal.empty()) options->refusal = refusal;
}

// -delay and its value, whatever it holds: 2 arguments used, or 1 when the
// value is missing.
int TakeDelay(const std::string& arg, const char* value, DaemonOptions* options) {
    const std::string max = std::to_string(kMaxDelayMicroseconds);
    const std::string refusal = arg + " expects a pause in microseconds, from 0 to " + max;
    const std::string fallback = "using the default " + std::to_string(kDefaultDelayMicroseconds);
    int64_t delay = 0;
    if (value == nullptr) {
        // Back to "not given", which also undoes an earlier good -delay.
        options->delayMicroseconds = -1;
        Warn(options, arg + " expects a pause in microseconds: " + fallback, refusal);
        return 1;
    }
    // The next argument is taken as the value even if it looks like an option: "-delay -root"
    // warns about "-root" and uses up both.
    if (!ParseDelay(value, &delay)) {
        options->delayMicroseconds = -1;
        Warn(options, arg + " " + PrintableArgument(value) + " is not a whole number of microseconds: " + fallback,
             refusal);
    } else if (delay < 0) {
        // "-0" does not come here: its size negates to 0, which is a valid pause.
        options->delayMicroseconds = 0;
        Warn(options, arg + " " + PrintableArgument(value) + " is below 0: using 0", refusal);
    } else if (delay > kMaxDelayMicroseconds) {
        options->delayMicroseconds = kMaxDelayMicroseconds;
        Warn(options, arg + " " + PrintableArgument(value) + " is above " + max + ": using " + max, refusal);
    } else {
        options->delayMicroseconds = delay;
    }
    return 2;
}

// -visual and its value: the value changes nothing, but one the daemon's
// display modes would not take is named.
int TakeVisual(const std::string& arg, const char* value, DaemonOptions* options) {
    if (value == nullptr || *value == '\0') {
        Warn(options, arg + " expects a visual: left out", arg + " expects a visual");
        // An empty value is still an argument of its own and has to be skipped; a missing one is
        // not there to skip.
        return value == nullptr ? 1 : 2;
    }
    if (!IsVisualName(value))
        Warn(options,
             arg + " " + PrintableArgument(value) +
                 " is not a visual (default, best, a visual class such as TrueColor, or a visual id): left out",
             "");
    return 2;
}

}  // namespace

std::string PrintableArgument(const std::string& text) {
    constexpr size_t kShown = 64;
    if (text.empty()) return "\"\"";
    std::string shown;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8, would be negative
    // and turn into '?'. Replacing control characters keeps an argument with a newline on one
    // message line.
    for (size_t i = 0; i < text.size() && i < kShown; ++i)
        shown += (unsigned char)text[i] < 0x20 || text[i] == 0x7f ? '?' : text[i];
    if (text.size() > kShown) shown += "...";
    return shown;
}

int TakeDaemonOption(int argc, const char* const* argv, int i, DaemonOptions* options, std::string* error) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (Is(arg, "root")) {
        options->root = true;
        return 1;
    }
    if (Is(arg, "fps") || Is(arg, "no-fps")) {
        options->fps = Is(arg, "fps") ? 1 : 0;
        return 1;
    }
    // These take no value, so only the option itself is used up.
    if (Is(arg, "install") || Is(arg, "window") || Is(arg, "mono") || Is(arg, "pair")) return 1;
    if (Is(arg, "delay")) return TakeDelay(arg, value, options);
    if (Is(arg, "visual")) return TakeVisual(arg, value, options);
    if (Is(arg, "display")) {
        if (value == nullptr || *value == '\0') {
            *error = arg + " expects an X display name";
            return -1;
        }
        options->display = value;
        return 2;
    }
    if (Is(arg, "window-id")) {
        // ParseWindowId writes windowId only on success, and haveWindowId is set after it, so a
        // failed option leaves both as they were.
        if (i + 1 >= argc || !ParseWindowId(argv[i + 1], &options->windowId)) {
            *error = arg + " expects a window id (decimal, or hexadecimal after 0x)";
            return -1;
        }
        options->haveWindowId = true;
        return 2;
    }
    return 0;
}

bool DaemonWindow(const DaemonOptions& options, unsigned long* window) {
    if (options.haveWindowId) {
        *window = options.windowId;
        return true;
    }
    unsigned long id = 0;
    const char* daemon = std::getenv("XSCREENSAVER_WINDOW");
    // An id of 0 in the environment counts as no window; one given by --window-id is returned as
    // it stands.
    if (daemon == nullptr || !ParseWindowId(daemon, &id) || id == 0) return false;
    *window = id;
    return true;
}

// The variable only has to be non-empty here, so with "0" or a malformed id this is true while
// DaemonWindow may find no window.
bool UnderDaemon(const DaemonOptions& options) {
    const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
    return options.root || options.haveWindowId || (daemonWindow != nullptr && *daemonWindow != '\0');
}

bool IsVisualName(const char* text) {
    for (const char* name : {"default", "best", "StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor",
                             "DirectColor"})
        if (strcasecmp(text, name) == 0) return true;
    unsigned long id = 0;
    // A visual id has the same written form as a window id, "0x21" or "33", so the same parser
    // serves. The text must not be null.
    return ParseWindowId(text, &id);
}

}  // namespace vitrelle::xscreensaver
