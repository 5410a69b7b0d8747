/*
 * Finds the picture folder named in ~/.xscreensaver by passing text through a chain of small
 * steps. DaemonImageDirectory locates the home folder, reads the file, has the text parsed and the
 * value expanded, and checks the result on disk. A failure at any step gives an empty string, so
 * callers see one "nothing usable" answer. FolderOfPicture stands apart from that chain and works
 * on whatever path it is given.
 */
#include "platform/xscreensaver_prefs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/file_input.h"

namespace vitrelle::platform {
namespace {

const char* const kBlanks = " \t\r";

// Text of blanks alone gives an empty string. Counting "\r" as a blank lets files with CRLF line
// ends parse.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::string ImageDirectoryFromText(const std::string& text) {
    std::string value;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line.append(text, start, end - start);
        start = end + 1;
        // A backslash before the newline continues the resource.
        if (!line.empty() && line.back() == '\\' && end < text.size()) {
            // The line is kept uncleared, so the next append joins on: "imageDir\" then "ectory:
            // /p" reads as "imageDirectory: /p".
            line.pop_back();
            continue;
        }
        // Splitting at the first colon leaves later ones in the value.
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = Trimmed(line.substr(0, colon));
            // One leading "*" is dropped, so "*imageDirectory" matches too; other prefixes do not.
            if (!name.empty() && name[0] == '*') name.erase(0, 1);
            if (name == "imageDirectory") value = Trimmed(line.substr(colon + 1));
        }
        line.clear();
    }
    return value;
}

std::string ExpandImageDirectory(const std::string& value, const std::string& home) {
    if (value.empty() || value.find('\0') != std::string::npos || value.find("://") != std::string::npos)
        return std::string();
    // "~/Pics" with home "/home/a" gives "/home/a/Pics"; "~bob/Pics" is left as it is.
    if (value[0] == '~' && (value.size() == 1 || value[1] == '/')) {
        if (home.empty()) return std::string();
        return home + value.substr(1);
    }
    return value;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    return std::string();
}

std::string DaemonImageDirectory() {
    const std::string home = HomeFolder();
    if (home.empty()) return std::string();
    InputFile file;
    const std::string path = home + "/.xscreensaver";
    // The size is checked before the buffer is allocated, which bounds the memory used.
    if (!file.Open(path.c_str()) || file.Size() > kPrefsMaxBytes) return std::string();
    std::string text(size_t(file.Size()), '\0');
    text.resize(file.Read(text.data(), text.size()));
    const std::string folder = ExpandImageDirectory(ImageDirectoryFromText(text), home);
    struct stat info;
    // stat follows links, so a link to a folder is accepted.
    if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    return folder;
}

std::string FolderOfPicture(const std::string& path) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return path;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/a.png" gives "/", since cutting at slash 0 would leave an empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace vitrelle::platform
