#include "xscreensaver/daemon_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pictures/picture_file.h"
#include "shell/types.h"
#include "vitrelle_version.h"

namespace vitrelle::shell {

const char* const kScopeChoices = "0 (Platonic Solids), 1 (Classic Parlor) or 2 (Photos)";

bool ParseWindowId(const char* text, unsigned long* id) {
    if (text == nullptr || *text == '\0') return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (*digits == '\0') return false;
    for (const char* p = digits; *p != '\0'; ++p)
        if (!(hex ? std::strchr("0123456789abcdefABCDEF", *p) != nullptr : (*p >= '0' && *p <= '9'))) return false;
    errno = 0;
    const unsigned long long value = std::strtoull(digits, nullptr, hex ? 16 : 10);
    if (errno != 0 || !FitsXWindowId(value)) return false;
    *id = (unsigned long)value;
    return true;
}

bool ParseDaemonOptions(int argc, const char* const* argv, DaemonOptions* options, std::string* error) {
    *options = DaemonOptions();
    options->rest.push_back(argc > 0 && argv[0] != nullptr ? argv[0] : "vitrelle");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--root" || arg == "-root") {
            options->root = true;
        } else if (arg == "--window-id" || arg == "-window-id") {
            if (i + 1 >= argc || !ParseWindowId(argv[i + 1], &options->windowId)) {
                *error = arg + " expects a window id (decimal, or hexadecimal after 0x)";
                return false;
            }
            options->haveWindowId = true;
            ++i;
        } else if (arg == "--scope" || arg == "-scope") {
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            if (value == nullptr || value[0] < '0' || value[0] >= char('0' + kScopeCount) || value[1] != '\0') {
                *error = arg + " expects " + kScopeChoices;
                return false;
            }
            options->scope = value[0] - '0';
            ++i;
        } else if (arg == "--photos" || arg == "-photos") {
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                *error = arg + " expects a folder of pictures";
                return false;
            }
            options->photos = argv[i + 1];
            ++i;
        } else if (arg == "--mirrors") {
            options->useMirrors = 1;
        } else if (arg == "--no-mirrors") {
            options->useMirrors = 0;
        } else if (arg == "--help") {
            options->help = true;
        } else if (arg == "--version") {
            options->version = true;
        } else if (arg == "--add-to-xscreensaver") {
            options->addToXScreenSaver = true;
        } else {
            options->rest.push_back(arg);
        }
    }
    return true;
}

namespace {

// Text for the option column: words filled to 80 columns, each line after
// the first indented like the column.
std::string OptionText(const std::string& text) {
    constexpr size_t kIndent = 25, kWidth = 80;
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && kIndent + line.size() + 1 + word.size() > kWidth) {
            out += line + "\n" + std::string(kIndent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line + "\n";
}

}  // namespace

std::string UsageText() {
    return "Usage: vitrelle [/s | /p ID | /c [ID] | /a]\n"
           "       vitrelle [--root] [--window-id ID] [--mirrors | --no-mirrors]\n"
           "                [--scope N] [--photos DIR] [/s | /p ID]\n"
           "       vitrelle --add-to-xscreensaver | --help | --version\n"
           "\n"
           "Vitrelle, a kaleidoscope screen saver for X11.\n"
           "\n"
           "Run modes: one letter after / or -, in either case; a number may follow\n"
           "after spaces or a colon (/p:1234):\n"
           "  /s          the saver, full screen on the primary monitor\n"
           "  /p ID       a preview in the X window ID (decimal); /l is the same\n"
           "  /c [ID]     the settings dialog, owned by window ID, else by the focused window\n"
           "  /a          change the password: does nothing, the session's locker owns it\n"
           "  (none)      the settings dialog, with no owner\n"
           "\n"
           "Options for the X screen-saver daemon, taken out before the run mode is read:\n"
           "  --root, -root          the saver, in the window named by $XSCREENSAVER_WINDOW,\n"
           "                         else in the root window\n"
           "  --window-id ID, -window-id ID\n"
           "                         the saver, in window ID (hexadecimal after 0x, else decimal)\n"
           "  --mirrors, --no-mirrors\n"
           "                         use or do not use the mirrors for this run\n"
           "  --scope N, -scope N    " +
           OptionText(std::string("the scope for this run: ") + kScopeChoices) +
           "  --photos DIR, -photos DIR\n"
           "                         " +
           OptionText(std::string("the Photos scope's pictures from DIR (under the daemon without it: its "
                                  "imageDirectory, else Photos/ here); ") +
                      kPictureLimits) +
           "  --add-to-xscreensaver  add \"Vitrelle screen saver\" to the display modes in\n"
           "                         ~/.xscreensaver (starting from the system's list when\n"
           "                         the file sets none), then end\n"
           "  --help                 print this text and end\n"
           "  --version              print the version and end\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/vitrelle/registry.reg (by default\n"
           "~/.config/vitrelle/registry.reg), written by the settings dialog (vitrelle /c).\n";
}

std::string VersionText() { return "vitrelle " VITRELLE_VERSION "\n"; }

std::string JoinCommandLine(const std::vector<std::string>& args) {
    // The saver's parser skips the name up to the first space, or between
    // two quotes when it starts with one; it cannot skip a name that holds a
    // quote. Nothing reads the name, so such a name is left out for a fixed
    // one: the name never changes what the rest of the line means.
    std::string line = args.empty() ? "vitrelle" : args[0];
    if (line.find('"') != std::string::npos) line = "vitrelle";
    if (line.find(' ') != std::string::npos) line = "\"" + line + "\"";
    for (size_t i = 1; i < args.size(); ++i) {
        line += ' ';
        line += args[i];
    }
    return line;
}

}  // namespace vitrelle::shell
