// Walks a folder tree for files, off the frame loop: subfolders are entered
// (links to folders followed, each folder at most once, so a link loop ends),
// hidden entries (names starting with '.') are skipped, and the walk stops at
// a depth and an entry count. Only names and types are read: no file is
// opened, so FIFOs and devices cost nothing here.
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

class FolderWalkVisitor {
public:
    virtual ~FolderWalkVisitor() = default;
    // A file that is not hidden (a regular file, or a link to one or to
    // nothing: whoever opens it finds out). `path` is the root joined with
    // the names on the way.
    virtual void File(const std::string& path, const std::string& name) = 0;
    // Asked between entries: true ends the walk.
    virtual bool Cancelled() { return false; }
};

FolderWalkResult WalkFolder(const std::string& root, const FolderWalkLimits& limits, FolderWalkVisitor& visitor);

}  // namespace vitrelle::system
