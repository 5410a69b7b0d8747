// The X screen-saver daemon's files on disk: where the user's ~/.xscreensaver
// and the app-defaults file are, the command that the Vitrelle entry runs,
// and adding the entry to the user's file (vitrelle --add-to-xscreensaver).
//
// The daemon rereads ~/.xscreensaver when the file's modification time (in
// whole seconds) changes, and so does xscreensaver-settings.
#pragma once

#include <cstddef>
#include <string>

namespace vitrelle::xscreensaver {

inline constexpr const char* kXScreenSaverAppDefaults = "/etc/X11/app-defaults/XScreenSaver";
inline constexpr const char* kXScreenSaverHacksDir = "/usr/libexec/xscreensaver";

// Neither file is read past this size; a user's file that is larger is not
// changed.
inline constexpr size_t kMaxResourceFileBytes = size_t(1) << 20;

// $HOME/.xscreensaver (the password database's home folder when HOME is not
// an absolute path), as the daemon names it; empty when there is no home.
std::string XScreenSaverUserFile();

// The command the daemon is to run: "vitrelle --root" when the program that
// the daemon finds as `vitrelle` (in its hacks folder, then on PATH) is this
// one, else this program's absolute path and --root. Empty (with a message)
// when the path would not survive the daemon's command line.
std::string DaemonCommandForSelf(std::string* message);

// Adds the entry to userFile, starting from systemFile's list when the user
// has none. The file is read only when it is a regular file (a link is
// followed to one) of at most kMaxResourceFileBytes, without blocking, and
// replaced atomically: a temporary file in the same folder, fsync, rename; a
// new file is mode 0644 less the umask, an old one keeps its mode. When the
// new file's modification time would fall in the same second as the old
// one's, it is set a second later, so that the daemon sees the change. A
// program that writes the file between the read and the rename loses its
// write, never the file. Returns
// the exit status (0 added or already there, 1 not changed) and what to tell
// the user in *message.
int AddToXScreenSaver(const std::string& userFile, const std::string& systemFile, const std::string& command,
                      std::string* message);

}  // namespace vitrelle::xscreensaver
