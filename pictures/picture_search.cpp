#include "pictures/picture_search.h"

#include <cstring>

namespace vitrelle {

// After the first round: how many pictures, and what was left out and why.
// Before it ends (the run ends first): how many were found, and what was
// left out of those tried.
std::string SummaryLine(const std::string& folder, const Tally& out, bool roundDone) {
    struct Kind {
        PictureFailure failure;
        const char* text;
    };
    static const Kind kKinds[] = {
        {PictureFailure::NotAPicture, "not pictures"},
        {PictureFailure::Damaged, "damaged or cut short"},
        {PictureFailure::TooLarge, "too large"},
        {PictureFailure::OutOfMemory, "too large for the memory at hand"},
        {PictureFailure::TooSlow, "too slow"},
        {PictureFailure::NotAFile, "not plain files"},
        {PictureFailure::Unreadable, "unreadable"},
    };
    std::string line = "vitrelle: " + folder + ": ";
    if (roundDone) {
        line += std::to_string(out.good) + (out.good == 1 ? " picture" : " pictures");
    } else {
        line += std::to_string(out.found) + (out.found == 1 ? " file" : " files") + " found";
    }
    const size_t files = out.Files();
    if (files > 0) {
        line += ", " + std::to_string(files) + (files == 1 ? " file" : " files") + " left out (";
        bool first = true;
        for (const Kind& kind : kKinds) {
            const size_t n = out.count[size_t(kind.failure)];
            if (n == 0) continue;
            line += (first ? "" : ", ") + std::to_string(n) + " " + kind.text;
            if (kind.failure == PictureFailure::Unreadable && out.unreadableError != 0)
                line += std::string(": ") + std::strerror(out.unreadableError);
            first = false;
        }
        line += ")";
    }
    if (out.folders > 0)
        line += ", " + std::to_string(out.folders) + (out.folders == 1 ? " folder" : " folders") + " unreadable";
    return line;
}

}  // namespace vitrelle
