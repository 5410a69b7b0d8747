/*
 * Turns a picture folder setting into a path the saver can use. DaemonImageDirectory chains the
 * steps: it finds the user's file, reads it within the size limit, takes the setting's text,
 * expands it and checks the result on disk, and a failure at any step gives an empty string.
 * PhotosFolder serves a command-line option instead, and hands on a path even when nothing exists
 * there.
 */
#include "xscreensaver/xscreensaver_prefs.h"

#include <sys/stat.h>

#include "system/atomic_file.h"
#include "system/file_input.h"
#include "system/home_folder.h"
#include "xscreensaver/xscreensaver_resources.h"

namespace vitrelle::xscreensaver {

std::string ImageDirectoryFromText(const std::string& text) {
    std::string value;
    for (const ResourceSetting& s : ReadResourceSettings(text))
        if (s.key == "imageDirectory") value = s.value;
    return value;
}

std::string ExpandImageDirectory(const std::string& value, const std::string& home) {
    if (value.empty() || value.find('\0') != std::string::npos || value.find("://") != std::string::npos)
        return std::string();
    // Without a home only "~" and "~/..." fail here; "~user/..." goes on, since it needs that
    // user's folder, not `home`.
    if (value[0] == '~' && (value.size() == 1 || value[1] == '/') && home.empty()) return std::string();
    return system::ExpandHomeWith(value, home);
}

std::string DaemonImageDirectory() {
    const std::string path = XScreenSaverUserFile();
    if (path.empty()) return std::string();
    system::InputFile file;
    std::string text;
    if (!file.Open(path.c_str()) || !file.ReadAll(size_t(kPrefsMaxBytes), &text)) return std::string();
    const std::string folder = ExpandImageDirectory(ImageDirectoryFromText(text), system::AbsoluteHomeFolder());
    struct stat info;
    if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    return folder;
}

std::string FolderOfPicture(const std::string& path) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return path;
    return system::FolderOf(path);
}

std::string PhotosFolder(const std::string& option) { return FolderOfPicture(system::ExpandHome(option)); }

}  // namespace vitrelle::xscreensaver
