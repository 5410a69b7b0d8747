// Directory search on POSIX: readdir, filtered and sorted by name so that the
// order does not depend on the file system.
#include <dirent.h>

#include <algorithm>

#include "platform/dir_search.h"

namespace vitrelle::platform {

bool DirectorySearch::Start(const std::string& folder, const std::string& suffix) {
    Close();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && EndsWithIgnoringCase(name, suffix)) names_.push_back(name);
    }
    closedir(dir);
    std::sort(names_.begin(), names_.end());
    return !names_.empty();
}

}  // namespace vitrelle::platform
