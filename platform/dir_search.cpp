/*
 * Tests a name's ending against a suffix, ignoring case byte by byte; an empty suffix matches
 * every name.
 */
#include "platform/dir_search.h"

#include <cctype>

namespace vitrelle::platform {

bool EndsWithIgnoringCase(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) return false;
    const size_t offset = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i) {
        // tolower needs non-negative values, hence the casts.
        if (std::tolower(static_cast<unsigned char>(name[offset + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    }
    return true;
}

}  // namespace vitrelle::platform
