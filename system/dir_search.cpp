/*
 * Compares the end of a name with one or more suffixes byte by byte, ignoring case; given a list,
 * it stops at the first match.
 */
#include "system/dir_search.h"

#include <cctype>

namespace vitrelle::system {

bool EndsWithIgnoringCase(const std::string& name, const std::string& suffix) {
    // A shorter name would make the unsigned subtraction wrap; "a.TGA" with ".tga" gives offset 1.
    if (name.size() < suffix.size()) return false;
    const size_t offset = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[offset + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    }
    return true;
}

bool EndsWithAnyIgnoringCase(const std::string& name, const std::vector<std::string>& suffixes) {
    for (const std::string& suffix : suffixes)
        if (EndsWithIgnoringCase(name, suffix)) return true;
    return false;
}

}  // namespace vitrelle::system
