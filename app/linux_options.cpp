/*
 * Sorts the program's arguments into options handled here and the rest, which becomes the saver's
 * own command line. ParseLinuxOptions offers each argument to the daemon's parser first, then
 * tries its own names, and keeps whatever neither knows in `rest` without judging it. A caller
 * that must refuse unknown options asks FirstForeignArgument about `rest` afterwards, and
 * JoinCommandLine turns the list into one string. These steps share the rule that element 0 is the
 * program name and never an option.
 */
#include "app/linux_options.h"

#include <cctype>

#include "common/option_text.h"
#include "pictures/picture_file.h"
#include "scopes/scope_catalogue.h"
#include "vitrelle_version.h"

namespace vitrelle::app {

bool ParseLinuxOptions(int argc, const char* const* argv, LinuxOptions* options, std::string* error) {
    *options = LinuxOptions();
    // Element 0 is filled even when argc is 0, because the functions that read `rest` start at
    // index 1.
    options->rest.push_back(argc > 0 && argv[0] != nullptr ? argv[0] : "vitrelle");
    for (int i = 1; i < argc; ++i) {
        // A negative result is a malformed option with *error set, 0 means the argument is not the
        // daemon's, and a positive one is the number of arguments used up. The loop adds one
        // itself, hence taken - 1 below: with 2 taken at i = 3, i becomes 4 and the next round
        // reads argument 5.
        const int taken = xscreensaver::TakeDaemonOption(argc, argv, i, &options->daemon, error);
        if (taken < 0) return false;
        if (taken > 0) {
            i += taken - 1;
            continue;
        }
        const std::string arg = argv[i];
        if (arg == "--scope" || arg == "-scope") {
            // Null when nothing follows. The tests below run left to right, so value[1] is read
            // only once value[0] is known to be a digit and not the terminator: "12" fails there,
            // while a single digit must still be in the catalogue.
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            // One digit: the catalogue's numbers, without signs or leading zeros.
            if (value == nullptr || value[0] < '0' || value[0] > '9' || value[1] != '\0' ||
                FindScopeType(value[0] - '0') == nullptr) {
                *error = arg + " expects " + ScopeChoices();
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
        } else if (arg == "--glow" || arg == "-glow") {
            options->glow = ParseGlowName(i + 1 < argc ? argv[i + 1] : nullptr);
            // An empty optional is the parser's sign of failure, so after a successful parse an
            // empty glow can only mean that the option was not given.
            if (!options->glow) {
                *error = arg + " expects layers or composite";
                return false;
            }
            ++i;
        } else if (arg == "--mirrors") {
            // Each of the two switches overwrites the other, so the last one given holds:
            // --mirrors --no-mirrors leaves 0.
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
            // Not an error here: it may be a run mode or a window id, and what an unknown option
            // leads to depends on where the saver draws.
            options->rest.push_back(arg);
        }
    }
    // In a window the saver does not own it runs as the daemon's display
    // modes do, with the nearest value; its own command line refuses it.
    if (!options->daemon.refusal.empty() && !xscreensaver::UnderDaemon(options->daemon)) {
        *error = options->daemon.refusal;
        // Decided only after the loop, since UnderDaemon judges the complete daemon options and
        // arguments after the bad value may still add to them.
        return false;
    }
    return true;
}

namespace {

// The option column of the usage text: 25 columns in, 80 wide.
std::string OptionText(const std::string& text) { return vitrelle::OptionText(text, 25, 80); }

}  // namespace

std::string UsageText() {
    // A literal in front of an OptionText call must bring the line to column 25, where the wrapped
    // text starts: "  --scope N, -scope N    " is exactly 25 characters, and the longer option
    // names take a line of their own followed by 25 spaces. Keep this when renaming an option.
    return "Usage: vitrelle [/s | /p ID | /c [ID] | /a]\n"
           "       vitrelle [--root] [--window-id ID] [--mirrors | --no-mirrors]\n"
           "                [--scope N] [--photos DIR] [--glow layers|composite]\n"
           "                [-fps] [-delay N] [-display D] [/s | /p ID]\n"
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
           "  -fps, -no-fps          draw the frame rate on the picture, or not (the default)\n"
           "  -delay N               the pause between frames in microseconds, 0 to 1000000\n"
           "                         (default 10000)\n"
           "  -display D             draw on X display D\n"
           "  -install, -visual V, -window, -mono, -pair\n"
           "                         taken, and change nothing (V: default, best, a visual\n"
           "                         class such as TrueColor, or a visual id)\n"
           "                         (each of these in one or two dashes; in a window the saver\n"
           "                         does not own, a -delay out of range runs with the nearest\n"
           "                         value, one that is not a number with 10000, and a -visual\n"
           "                         that is not one is left out, each with a line that says\n"
           "                         so; any other option is named, this text printed, and the\n"
           "                         program ends with status 1)\n"
           "  --mirrors, --no-mirrors\n"
           "                         use or do not use the mirrors for this run\n"
           "  --scope N, -scope N    " +
           OptionText("the scope for this run: " + ScopeChoices()) +
           "  --photos DIR, -photos DIR\n"
           "                         " +
           OptionText(std::string("the Photos scope's pictures from DIR and its subfolders (under the daemon "
                                  "without it: its imageDirectory, else Photos/ here); ") +
                      kPictureLimits) +
           "  --glow layers|composite, -glow layers|composite\n"
           "                         " +
           OptionText("the glow's twenty layers drawn one by one over the screen, or summed once "
                      "in a small corner and added as one (much cheaper in software rendering); "
                      "wins over VITRELLE_GLOW of the same words; without either, the composite "
                      "on a software renderer (llvmpipe, softpipe), else the layers") +
           "  --add-to-xscreensaver  add \"Vitrelle screen saver\" to the display modes in\n"
           "                         ~/.xscreensaver (starting from the system's list when\n"
           "                         the file sets none), then end\n"
           "  --help                 print this text and end\n"
           "  --version              print the version and end\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/vitrelle/registry.reg (by default\n"
           "~/.config/vitrelle/registry.reg), written by the settings dialog (vitrelle /c).\n";
}

// The pieces are joined by the compiler, so VITRELLE_VERSION has to be a string literal.
std::string VersionText() { return "vitrelle " VITRELLE_VERSION "\n"; }

// An empty result can stand for "none" because an empty argument is reported as two quote
// characters.
bool RunModeArgumentsOnly(const std::vector<std::string>& args) { return FirstForeignArgument(args).empty(); }

std::string FirstForeignArgument(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The empty test is needed: find_first_not_of finds nothing in an empty string either,
        // which would make it a number.
        const bool number = !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos;
        // The size test comes first so that arg[1] exists, and the cast keeps isalpha defined for
        // bytes above 127. "/s", "-p" and "/p:1234" pass, and so does "/p:" with no digits;
        // "/p1234" fails for want of the colon, "--root" because its second character is no
        // letter.
        const bool mode = arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-') && std::isalpha((unsigned char)arg[1]) &&
                          (arg.size() == 2 || (arg[2] == ':' && arg.find_first_not_of("0123456789", 3) == std::string::npos));
        if (!number && !mode) return arg.empty() ? "\"\"" : arg;
    }
    return "";
}

std::optional<uint32_t> InstanceSeed(bool underDaemon, int64_t now, int64_t pid) {
    if (!underDaemon) return std::nullopt;
    // The product wraps modulo 2^32. As the multiplier is odd, process ids that differ in their
    // low 32 bits give different products, and the XOR with the same second keeps them apart: ids
    // 1 and 2 give 2654435761 and 1013904226 before the time is mixed in.
    return uint32_t(now) ^ (uint32_t(pid) * 2654435761u);
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
    // The saver's parser skips the name up to the first space, or between
    // two quotes when it starts with one; it cannot skip a name that holds a
    // quote. Nothing reads the name, so such a name is left out for a fixed
    // one: the name never changes what the rest of the line means.
    std::string line = args.empty() ? "vitrelle" : args[0];
    // The quote test must come before the space test, which adds quotes of its own. A name with
    // both becomes plain vitrelle and needs none, while /opt/my apps/vitrelle is only wrapped.
    if (line.find('"') != std::string::npos) line = "vitrelle";
    if (line.find(' ') != std::string::npos) line = "\"" + line + "\"";
    for (size_t i = 1; i < args.size(); ++i) {
        // Arguments are added as they are, without quoting: {"vitrelle", "/p", "1234"} gives
        // vitrelle /p 1234.
        line += ' ';
        line += args[i];
    }
    return line;
}

}  // namespace vitrelle::app
