// Directory search on POSIX: readdir, filtered by suffix, then sorted the way
// NTFS yields names (by upper-cased name), since readdir has no stable order;
// a folder thus gives the same photos in the same order on both systems.
#include <dirent.h>

#include <algorithm>
#include <cctype>

#include "system/dir_search.h"

namespace vitrelle::system {
namespace {

std::string UpperCased(std::string name) {
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

bool DirectorySearch::Start(const std::string& folder, const std::string& suffix) {
    return Start(folder, std::vector<std::string>{suffix});
}

bool DirectorySearch::Start(const std::string& folder, const std::vector<std::string>& suffixes) {
    Close();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return false;
    std::vector<std::pair<std::string, std::string>> found;  // upper-cased, as stored
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && EndsWithAnyIgnoringCase(name, suffixes))
            found.emplace_back(UpperCased(name), name);
    }
    closedir(dir);
    // Names equal but for case (NTFS cannot hold both) fall back to bytes.
    std::sort(found.begin(), found.end());
    for (auto& entry : found) names_.push_back(std::move(entry.second));
    return !names_.empty();
}

}  // namespace vitrelle::system
