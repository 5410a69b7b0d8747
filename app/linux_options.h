// The Linux program's own options and the daemon's, taken out of the
// arguments before the saver's own command line is read:
//   --root, --window-id ID     the daemon's (xscreensaver/daemon_options.h)
//   --mirrors, --no-mirrors    override the stored "UseMirrors" for this run
//   --scope N, -scope N        the scope, a number of kScopeTypes (0 when not
//                              given); the last one given holds
//   --photos DIR, -photos DIR  the Photos scope's pictures from the folder tree
//                              DIR (pictures/square_picture.h: PNG, JPEG, WebP,
//                              HEIF, HEIC and AVIF by their content, TGA by the
//                              name .tga); an empty DIR counts as not given
//   --glow layers|composite, -glow ...
//                              the glow's twenty layers one by one, or summed
//                              once (engine/glow_choice.h); over VITRELLE_GLOW
//   --add-to-xscreensaver      add the saver to the daemon's list, then end
//   --help, --version          print the usage or the version, then end
// Every other argument keeps its meaning, in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/glow_choice.h"
#include "xscreensaver/daemon_options.h"

namespace vitrelle::app {

struct LinuxOptions {
    xscreensaver::DaemonOptions daemon;
    int useMirrors = -1;  // -1: as stored; 0 or 1: this run's choice
    int scope = -1;       // -1: not given (the saver's own, type 0); else a type of kScopeTypes
    std::string photos;   // empty: not given
    std::optional<GlowRequest> glow;  // not given: VITRELLE_GLOW, else by the renderer
    bool help = false;
    bool version = false;
    bool addToXScreenSaver = false;
    std::vector<std::string> rest;  // the program name first
};

// False with a message in *error for a malformed option. A -delay or -visual
// value that is not one counts as malformed only outside a window the saver
// does not own (xscreensaver::UnderDaemon, which reads $XSCREENSAVER_WINDOW);
// in such a window options->daemon.warnings say what was used instead.
bool ParseLinuxOptions(int argc, const char* const* argv, LinuxOptions* options, std::string* error);

// What --help prints: the run modes, the options, the settings file.
std::string UsageText();

// What --version prints.
std::string VersionText();

// True when every argument after the program name is one of the saver's
// own: a run mode (one letter after "/" or "-", maybe with ":N") or a
// number (a window id after /p or /c).
bool RunModeArgumentsOnly(const std::vector<std::string>& args);

// The first argument after the program name that is not the saver's own, as
// RunModeArgumentsOnly reads them ("\"\"" for an empty one); empty when
// there is none.
std::string FirstForeignArgument(const std::vector<std::string>& args);

// The engine's seed for this run: under the daemon (which starts one saver
// per monitor in the same second) the calendar time mixed with the process
// id, so that each monitor has a picture of its own; otherwise none, and the
// engine seeds itself from the calendar time.
std::optional<uint32_t> InstanceSeed(bool underDaemon, int64_t now, int64_t pid);

// The arguments as one command line: the program name quoted when it holds
// a space ("vitrelle" in its place when it holds a quote), then each
// argument after one space.
std::string JoinCommandLine(const std::vector<std::string>& args);

}  // namespace vitrelle::app
