// Directory search on Windows: FindFirstFileA / FindNextFileA with "*<suffix>".
#include <windows.h>

#include <algorithm>

#include "platform/dir_search.h"

namespace vitrelle::platform {

bool DirectorySearch::Start(const std::string& folder, const std::string& suffix) {
    Close();
    const std::string pattern = (folder.empty() ? std::string(".\\") : folder) + "*" + suffix;
    WIN32_FIND_DATAA data;
    HANDLE handle = FindFirstFileA(pattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) return false;
    do {
        if (EndsWithIgnoringCase(data.cFileName, suffix)) names_.push_back(data.cFileName);
    } while (FindNextFileA(handle, &data));
    FindClose(handle);
    std::sort(names_.begin(), names_.end());
    return !names_.empty();
}

}  // namespace vitrelle::platform
