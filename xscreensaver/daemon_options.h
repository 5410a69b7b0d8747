// The options an X screen-saver daemon (or a user) adds on Linux, taken out
// of the arguments before the saver's own command line is read:
//   --root, -root              draw into $XSCREENSAVER_WINDOW, else the root
//   --window-id ID, -window-id ID   draw into window ID (0x... hex, else decimal)
//   --mirrors, --no-mirrors    override the stored "UseMirrors" for this run
//   --scope N, -scope N        the scope: 0 Platonic Solids (the default),
//                              1 Classic Parlor, 2 Photos; the last one given holds
//   --photos DIR, -photos DIR  the Photos scope's pictures (TGA, PNG, JPEG) from
//                              DIR; an empty DIR counts as not given
//   --add-to-xscreensaver      add the saver to the daemon's list, then end
//   --help, --version          print the usage or the version, then end
// Every other argument keeps its meaning, in order.
#pragma once

#include <string>
#include <vector>

namespace vitrelle::shell {

struct DaemonOptions {
    bool root = false;
    bool haveWindowId = false;
    unsigned long windowId = 0;
    int useMirrors = -1;  // -1: as stored; 0 or 1: this run's choice
    int scope = -1;       // -1: not given (the saver's own, type 0); else 0 to 2
    std::string photos;   // empty: not given
    bool help = false;
    bool version = false;
    bool addToXScreenSaver = false;
    std::vector<std::string> rest;  // the program name first
};

// False with a message in *error for a malformed option.
bool ParseDaemonOptions(int argc, const char* const* argv, DaemonOptions* options, std::string* error);

// The scope numbers --scope takes, and the text that names them.
constexpr int kScopeCount = 3;
extern const char* const kScopeChoices;

// A window id as the daemon writes it: "0x" hex, otherwise decimal; the
// whole text must be the number and fit 32 bits. False when it is not one.
bool ParseWindowId(const char* text, unsigned long* id);

// What --help prints: the run modes, the daemon's options, the settings file.
std::string UsageText();

// What --version prints.
std::string VersionText();

// The arguments as one command line: the program name quoted when it holds
// a space ("vitrelle" in its place when it holds a quote), then each
// argument after one space.
std::string JoinCommandLine(const std::vector<std::string>& args);

}  // namespace vitrelle::shell
