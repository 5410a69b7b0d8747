// Replacing a file whole, for the settings store: a temporary file in the
// target's folder (missing folders made with mode 0700), written, fsynced
// and renamed over the target, then the folder fsynced. Either the new
// file is there whole or the old one is as it was.
//
// A writer's temporary file is ".NAME.XXXXXX" beside the file NAME, locked
// with flock from before it has a name (an unnamed O_TMPFILE file, linked
// in once written) or, on file systems without unnamed files, from right
// after it is made. Before making its own, a writer removes every such file
// that it can lock, as no live writer holds it: a writer killed at any
// point leaves at most one file behind, and the next write removes it.
#pragma once

#include <sys/types.h>

#include <string>

namespace vitrelle::platform {

// Replaces `target` (a path to a file, not a link) with `bytes`; the new
// file gets `mode`'s permission bits when keepMode, 0600 otherwise. False
// with *why ("<target>: <what failed>: <the system's message>") when it
// cannot; the temporary file is then gone.
bool ReplaceFile(const std::string& target, const std::string& bytes, bool keepMode, mode_t mode, std::string* why);

}  // namespace vitrelle::platform
