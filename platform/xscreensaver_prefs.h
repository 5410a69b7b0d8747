// The picture folder the user chose in the X screen-saver daemon's own
// settings: the imageDirectory resource of ~/.xscreensaver. The file is read
// as hostile (it may be a FIFO, a link to a device, huge or garbage).
#pragma once

#include <cstdint>
#include <string>

namespace vitrelle::platform {

// A larger ~/.xscreensaver is not read (the daemon writes a few dozen KiB).
constexpr uint64_t kPrefsMaxBytes = 1 << 20;

// The value of the last "imageDirectory:" resource in the text, trimmed of
// blanks; lines joined at a backslash before the newline; empty when absent.
std::string ImageDirectoryFromText(const std::string& text);

// "~" or "~/..." expanded with `home`, as the daemon does; a URL (the daemon
// also takes feeds) or any text with a NUL yields empty.
std::string ExpandImageDirectory(const std::string& value, const std::string& home);

// $HOME, else the password database's home folder; empty when neither.
std::string HomeFolder();

// The expanded imageDirectory of HomeFolder()/.xscreensaver when it names a
// folder; empty otherwise (no file, no setting, no such folder).
std::string DaemonImageDirectory();

// The daemon's settings panel picks files, not folders: a path that names a
// file stands for the folder holding it; any other path is kept as given.
std::string FolderOfPicture(const std::string& path);

}  // namespace vitrelle::platform
