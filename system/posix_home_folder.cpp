// The user's home folder. See home_folder.h.
#include "system/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vitrelle::system {

namespace {

// The password database's entry, by name or (name null) by the real user id;
// its folder when that is absolute, else empty.
std::string PasswordHome(const char* name) {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        const int error = name != nullptr
                              ? getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)
                              : getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // An entry too large for the buffer gets a larger one, up to 1 MiB.
        if (error == ERANGE && buffer.size() < (size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return std::string();
        return found->pw_dir;
    }
}

}  // namespace

std::string AbsoluteHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    return PasswordHome(nullptr);
}

std::string ExpandHomeWith(const std::string& path, const std::string& home) {
    if (path.empty() || path[0] != '~') return path;
    const size_t slash = path.find('/');
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string folder = home;
    if (!user.empty()) folder = user.find('\0') == std::string::npos ? PasswordHome(user.c_str()) : std::string();
    if (folder.empty() || folder[0] != '/') return path;
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
    // "/" and "/x" make "/x", not "//x".
    if (folder.size() > 1 && folder.back() == '/' && !rest.empty()) folder.pop_back();
    if (folder == "/" && !rest.empty()) return rest;
    return folder + rest;
}

std::string ExpandHome(const std::string& path) { return ExpandHomeWith(path, AbsoluteHomeFolder()); }

}  // namespace vitrelle::system
