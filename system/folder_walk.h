// Walks a folder tree for files, off the frame loop: subfolders are entered
// (links to folders followed, each folder at most once, so a link loop ends,
// but never a link to the root or a folder above it, which would lead out
// into the trees beside it), hidden entries (names starting with '.') are
// skipped, and the walk stops at a depth and an entry count. Every entry it
// does not hand over as a file is told to the visitor with the reason. Only
// names and types are read: no file is opened, so FIFOs and devices cost
// nothing here.
#pragma once

#include <cstddef>
#include <string>

namespace vitrelle::system {

struct FolderWalkLimits {
    int maxDepth = 32;            // folders below the root
    size_t maxEntries = 1000000;  // entries looked at, of every kind
};

struct FolderWalkResult {
    bool rootOpened = false;
    int rootError = 0;         // errno when the root cannot be read
    size_t entries = 0;        // entries looked at
    size_t unreadableFolders = 0;
    bool stoppedAtEntryLimit = false;
    bool stoppedAtDepth = false;  // some folder lay deeper than maxDepth
    bool cancelled = false;
};

// Why the walk left an entry out.
enum class WalkSkip {
    Hidden,       // its name starts with '.'
    NotAFile,     // neither a file nor a folder: a FIFO, socket or device
    TooDeep,      // a folder deeper than maxDepth
    HoldsRoot,    // a folder holding the root, or the root itself (reached by a link)
    SeenBefore,   // a folder already walked, reached a second way
    Unreadable,   // a folder that cannot be opened or listed
};

class FolderWalkVisitor {
public:
    virtual ~FolderWalkVisitor() = default;
    // The root is open: the walk begins.
    virtual void RootOpened() {}
    // A file that is not hidden (a regular file, or a link to one or to
    // nothing: whoever opens it finds out). `path` is the root joined with
    // the names on the way.
    virtual void File(const std::string& path, const std::string& name) = 0;
    // An entry left out; `error` is the errno of an unreadable folder.
    virtual void Skipped(const std::string& /*path*/, const std::string& /*name*/, WalkSkip /*why*/, int /*error*/) {}
    // Asked between entries: true ends the walk.
    virtual bool Cancelled() { return false; }
};

FolderWalkResult WalkFolder(const std::string& root, const FolderWalkLimits& limits, FolderWalkVisitor& visitor);

}  // namespace vitrelle::system
