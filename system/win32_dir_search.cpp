// Directory search on Windows: FindFirstFileA / FindNextFileA with
// "*<suffix>", every entry they match in the order they yield it.
#include <windows.h>

#include "system/dir_search.h"

namespace vitrelle::system {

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

// Several suffixes: every entry, filtered here.
bool DirectorySearch::Start(const std::string& folder, const std::vector<std::string>& suffixes) {
    if (suffixes.size() == 1) return Start(folder, suffixes[0]);
    if (!Start(folder, std::string())) return false;
    std::vector<std::string> kept;
    for (std::string& name : names_)
        if (EndsWithAnyIgnoringCase(name, suffixes)) kept.push_back(std::move(name));
    names_.swap(kept);
    return !names_.empty();
}

}  // namespace vitrelle::system
