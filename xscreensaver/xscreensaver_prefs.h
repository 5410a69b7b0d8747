// The picture folder the user chose in the X screen-saver daemon's own
// settings: the imageDirectory resource of ~/.xscreensaver. The file is read
// as hostile (it may be a FIFO, a link to a device, huge or garbage).
#pragma once

#include <cstdint>
#include <string>

#include "xscreensaver/xscreensaver_file.h"

namespace vitrelle::xscreensaver {

// A larger ~/.xscreensaver is not read (the daemon writes a few dozen KiB):
// the same limit as for adding the saver to its list.
constexpr uint64_t kPrefsMaxBytes = kMaxResourceFileBytes;

// The value of the last "imageDirectory:" setting in the text, read as the
// daemon reads ~/.xscreensaver; empty when absent. Only that key counts, in
// that case: the daemon's picture grabber takes no "*imageDirectory:",
// "XScreenSaver.imageDirectory:" or "IMAGEDIRECTORY:".
std::string ImageDirectoryFromText(const std::string& text);

// "~" or "~/..." expanded with `home` (an empty `home` yields empty), and
// "~user" or "~user/..." with that user's folder (ExpandHomeWith); a URL (the
// daemon also takes feeds) or any text with a NUL yields empty.
std::string ExpandImageDirectory(const std::string& value, const std::string& home);

// The expanded imageDirectory of ~/.xscreensaver (XScreenSaverUserFile) when
// it names a folder; empty otherwise (no file, no setting, no such folder).
std::string DaemonImageDirectory();

// The daemon's settings panel picks files, not folders: a path that names a
// file stands for the folder holding it; any other path is kept as given.
std::string FolderOfPicture(const std::string& path);

// The folder that --photos names, as the daemon's settings panel writes the
// option: a leading "~" or "~user" expanded (ExpandHome; the daemon starts
// the saver without a shell), then FolderOfPicture.
std::string PhotosFolder(const std::string& option);

}  // namespace vitrelle::xscreensaver
