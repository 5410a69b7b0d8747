// What the search of a user's picture folder and the first round of decodes
// found, and the one summary line that says so.
#pragma once

#include <cstddef>
#include <string>

#include "pictures/square_picture.h"

namespace vitrelle {

// What the first round found, for the summary line.
struct Tally {
    bool rootOpened = false;
    bool given = false;  // the summary line went out
    size_t found = 0;    // names that count as pictures
    size_t good = 0;     // decoded in the first round
    size_t count[kPictureFailureKinds] = {};  // left out, by PictureFailure
    int unreadableError = 0;
    size_t folders = 0;  // folders that could not be read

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

}  // namespace vitrelle
