// Texts of the screen-saver daemon's resource files for the tests of the
// programs list and of the user's file: a system list, a user's file, the
// command that is added, and the commands a text lists.
#pragma once

#include <string>
#include <vector>

#include "xscreensaver/xscreensaver_programs.h"

namespace vitrelle::test::xscreensaver {

// A system list in the app-defaults file's own layout.
inline constexpr const char* kSystem =
    "! XScreenSaver app-defaults\n"
    "*mode:\t\t\trandom\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "- GL:\t\"Solar (tiny)\"\tglplanet --root --scale 0.1   \\n\\\n"
    "\n"
    "*timeout:\t\t0:10:00\n";

// A user's file as the daemon writes it, with comments and settings of the
// user's own; its list lacks attraction and noseguy, and names Maze in
// another case.
inline constexpr const char* kUser =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for someone.\n"
    "\n"
    "timeout:\t0:07:00\n"
    "lock:\t\tTrue\n"
    "! my own note\n"
    "imageDirectory:\t/home/someone/Pictures\n"
    "\n"
    "mode:\t\tone\n"
    "selected:\t1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tMaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "  GL:\t\"Solar (tiny)\"\tglplanet --root --scale 0.1   \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n";

inline constexpr const char* kCommand = "vitrelle --root";

// The commands of the user's list in the text, in order.
inline std::vector<std::string> Commands(const std::string& text) {
    std::vector<std::string> commands;
    for (const vitrelle::xscreensaver::ProgramEntry& e : vitrelle::xscreensaver::FindPrograms(text, vitrelle::xscreensaver::ResourceSyntax::UserFile).entries)
        commands.push_back(e.command);
    return commands;
}

}  // namespace vitrelle::test::xscreensaver
