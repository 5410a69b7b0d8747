// Replacing a file whole: a temporary file in the target's folder, written,
// fsynced and renamed over the target, then the folder fsynced. Either the
// new file is there whole or the old one is as it was.
//
// A writer's temporary file is ".NAME.XXXXXX" beside the file NAME, locked
// with flock from before it has a name (an unnamed O_TMPFILE file, linked
// in once written) or, on file systems without unnamed files, from right
// after it is made. Before making its own, a writer removes every such file
// that it can lock, as no live writer holds it: a writer killed at any
// point leaves at most one file behind, and the next write removes it.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <string>

namespace vitrelle::system {

struct ReplaceOptions {
    mode_t mode = 0600;        // permission bits of the new file (kept at 0600 if they cannot be set)
    bool makeFolders = false;  // make missing folders on the way, with mode 0700
    // When not -1: the new file's modification time is moved to a later
    // whole second than this one if it falls in the same second, for
    // readers that notice changes by the second.
    time_t laterThan = -1;
};

// The step that failed, for the caller's own message.
enum class ReplaceStep { None, MakeFolder, OpenFolder, MakeTemporary, Write, Link, Rename };

struct ReplaceFailure {
    ReplaceStep step = ReplaceStep::None;
    int error = 0;  // errno
};

// Replaces `target` (a path to a file, not a link) with `bytes`. False with
// the failed step when it cannot; the temporary file is then gone.
bool ReplaceFileAtomically(const std::string& target, const std::string& bytes, const ReplaceOptions& options,
                           ReplaceFailure* failure);

// The folder part of a path: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path);

}  // namespace vitrelle::system
