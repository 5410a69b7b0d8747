// The user's home folder as an absolute path: $HOME when it is one, else the
// password database's entry; empty when neither is absolute.
#pragma once

#include <string>

namespace vitrelle::platform {

std::string AbsoluteHomeFolder();

}  // namespace vitrelle::platform
