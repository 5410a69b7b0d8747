// What the search of a user's picture folder and the first round of decodes
// found, and the one summary line that says so: every entry left out is
// counted, with its reason.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pictures/square_picture.h"
#include "system/folder_walk.h"

namespace vitrelle {

// Folders (or links to them) the search did not enter for one reason: how
// many, and the first one's path below the picture folder.
struct FolderNote {
    size_t count = 0;
    std::string first;
    int error = 0;  // the first one's errno, for unreadable folders
};

// What the search and the first round found, for the summary line.
struct Tally {
    // At most this many suffixes are told apart among the other files; the
    // rest count as one group.
    static constexpr size_t kSuffixGroups = 256;

    bool rootOpened = false;
    bool searchDone = false;  // the walk ended by itself, not by the run's end
    bool given = false;       // the summary line went out
    size_t found = 0;         // names that count as pictures, whatever the entry
    size_t good = 0;          // decoded in the first round
    size_t count[kPictureFailureKinds] = {};  // left out, by PictureFailure
    int unreadableError = 0;
    size_t hidden = 0;
    // Files whose names are not candidates, by lower-cased suffix ("" for
    // none), and those beyond kSuffixGroups suffixes.
    size_t otherFiles = 0;
    std::map<std::string, size_t> otherSuffixes;
    size_t otherUngrouped = 0;
    FolderNote unreadableFolders;
    FolderNote deepFolders;  // folders deeper than maxDepth
    FolderNote linksUp;      // links to the folder or one that holds it
    FolderNote seenAgain;    // folders reached a second way
    int maxDepth = 32;

    // A file whose name is not a candidate.
    void AddOther(const std::string& name);

    size_t Files() const {
        size_t n = 0;
        for (size_t c : count) n += c;
        return n;
    }
};

// After the first round: how many pictures, and what was left out and why.
// Before it ends (the run ends first): how many were found, and what was
// left out of those tried.
std::string SummaryLine(const std::string& folder, const Tally& out, bool roundDone);

// The search's side of the worker: counts each entry into the tally, under
// the mutex (the end reads the tally while the search goes on), and hands
// the files whose names are candidates to Candidate.
class PictureSearchVisitor : public system::FolderWalkVisitor {
public:
    PictureSearchVisitor(std::string folder, std::vector<std::string> suffixes, std::mutex& mutex, Tally& tally)
        : folder_(std::move(folder)), suffixes_(std::move(suffixes)), mutex_(mutex), tally_(tally) {}

    // A file whose name is a candidate, counted as found.
    virtual void Candidate(const std::string& path) = 0;

    void RootOpened() override;
    void File(const std::string& path, const std::string& name) override;
    void Skipped(const std::string& path, const std::string& name, system::WalkSkip why, int error) override;

private:
    std::string Below(const std::string& path) const;

    const std::string folder_;
    const std::vector<std::string> suffixes_;
    std::mutex& mutex_;
    Tally& tally_;
};

}  // namespace vitrelle
