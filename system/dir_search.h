// Directory search for files by name suffix, case-insensitive, the way the
// Photos scope finds "*.tga": names only, in the order the system's search
// yields them (on POSIX, sorted as NTFS would yield them).
#pragma once

#include <string>
#include <vector>

namespace vitrelle::system {

// The folder separator photo paths are built with.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

class DirectorySearch {
public:
    // Lists the entries of `folder` (empty: the current folder) whose names
    // end with `suffix`, ignoring case, whatever their type. False when the
    // folder cannot be read or nothing matches.
    bool Start(const std::string& folder, const std::string& suffix);
    // The same for names ending with any of `suffixes`, in one listing.
    bool Start(const std::string& folder, const std::vector<std::string>& suffixes);
    bool HasEntry() const { return next_ < names_.size(); }
    const std::string& Name() const { return names_[next_]; }
    void Next() { ++next_; }
    void Close() {
        names_.clear();
        next_ = 0;
    }

private:
    std::vector<std::string> names_;
    size_t next_ = 0;
};

// True when `name` ends with `suffix`, ignoring ASCII case.
bool EndsWithIgnoringCase(const std::string& name, const std::string& suffix);
bool EndsWithAnyIgnoringCase(const std::string& name, const std::vector<std::string>& suffixes);

}  // namespace vitrelle::system
