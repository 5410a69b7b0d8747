// The user's home folder as an absolute path: $HOME when it is one, else the
// password database's entry; empty when neither is absolute. And a path's
// leading `~` expanded as a shell expands it.
#pragma once

#include <string>

namespace vitrelle::system {

std::string AbsoluteHomeFolder();

// "~" and "~/..." with `home` in place of the `~`; "~user" and "~user/..."
// with that user's folder from the password database. Anything else (`~`
// elsewhere than first, an unknown user, an empty `home`, a folder that is
// not absolute) is returned as it is.
std::string ExpandHomeWith(const std::string& path, const std::string& home);

// ExpandHomeWith(path, AbsoluteHomeFolder()): what a shell makes of an
// unquoted path, for paths that reach the program without one (the daemon
// starts its programs without a shell).
std::string ExpandHome(const std::string& path);

}  // namespace vitrelle::system
