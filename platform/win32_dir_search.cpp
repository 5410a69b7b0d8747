// Directory search on Windows: FindFirstFileA / FindNextFileA with
// "*<suffix>", every entry they match in the order they yield it.
#include <windows.h>

#include "platform/dir_search.h"

namespace vitrelle::platform {

bool DirectorySearch::Start(const std::string& folder, const std::string& suffix) {
    Close();
    const std::string pattern = (folder.empty() ? std::string(".\\") : folder) + "*" + suffix;
    WIN32_FIND_DATAA data;
    HANDLE handle = FindFirstFileA(pattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) return false;
    do {
        names_.push_back(data.cFileName);
    } while (FindNextFileA(handle, &data));
    FindClose(handle);
    return !names_.empty();
}

}  // namespace vitrelle::platform
