/*
 * Counts what a folder walk meets into a shared Tally and turns that tally into one line of text.
 * The walk's callbacks File and Skipped sort entries by name and reason and change the tally under
 * the mutex, while File passes files with a picture suffix on to Candidate. SummaryLine reads the
 * tally piece by piece and takes no lock, so its caller must hold the mutex while other threads
 * may still write.
 */
#include "pictures/picture_search.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "system/dir_search.h"

namespace vitrelle {
namespace {

// A suffix longer than this, or with other characters than letters, digits
// and "_-+~", is no suffix (and nothing odd reaches the terminal).
constexpr size_t kSuffixMaxChars = 10;
// The largest groups of other files named one by one.
constexpr size_t kNamedGroups = 3;

std::string Count(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "108" for 108,000,000 pixels, "12.5" for 12,500,000.
std::string Megapixels(uint64_t pixels) {
    // Rounds to the nearest tenth of a million in integers: 12,345,678 becomes 123 tenths and
    // prints as "12.3", while 108,000,000 becomes 1080 tenths and drops the zero.
    const uint64_t tenths = (pixels + 50000) / 100000;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text;
}

// The limits "too large" stands for, from the decoders' own constants.
std::string TooLargeLimits(size_t n) {
    return "over " + Megapixels(kSquareMaxPixels) + " megapixels, " + Megapixels(kSequentialJpegMaxPixels) +
           " for baseline JPEGs, " + Megapixels(kHeifMaxPixels) + " for HEIF, HEIC and AVIF, or another limit of " +
           (n == 1 ? "its" : "their") + " format";
}

// Takes what follows the last dot, lower-cased, so "a.JPG" and "b.jpg" fall into one group as
// ".jpg". Names such as ".profile", "name." and "noext" give the empty string. The length limit
// counts the dot, which leaves nine characters after it.
std::string SuffixOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot > kSuffixMaxChars || dot + 1 == name.size())
        return std::string();
    std::string suffix = ".";
    for (size_t i = dot + 1; i < name.size(); ++i) {
        // std::isalnum and std::tolower are undefined for negative values other than EOF, which a
        // plain char holds for non-ASCII bytes where char is signed.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && std::strchr("_-+~", c) == nullptr) return std::string();
        suffix += char(std::tolower(c));
    }
    return suffix;
}

// The leading number sums the whole count array, but the reasons in brackets come from the table
// below. A new PictureFailure needs a row there, or the parts no longer add up to the total.
std::string LeftOutFiles(const Tally& out) {
    struct Kind {
        PictureFailure failure;
        const char* one;
        const char* many;
    };
    static const Kind kKinds[] = {
        {PictureFailure::NotAPicture, "not a picture", "not pictures"},
        {PictureFailure::Damaged, "damaged or cut short", "damaged or cut short"},
        {PictureFailure::TooLarge, "too large", "too large"},
        {PictureFailure::OutOfMemory, "too large for the memory at hand", "too large for the memory at hand"},
        {PictureFailure::TooSlow, "too slow", "too slow"},
        {PictureFailure::NotAFile, "not a plain file", "not plain files"},
        {PictureFailure::Unreadable, "unreadable", "unreadable"},
    };
    std::string text = Count(out.Files(), "file", "files") + " left out (";
    bool first = true;
    for (const Kind& kind : kKinds) {
        const size_t n = out.count[size_t(kind.failure)];
        if (n == 0) continue;
        text += (first ? "" : ", ") + Count(n, kind.one, kind.many);
        if (kind.failure == PictureFailure::TooLarge) text += " (" + TooLargeLimits(n) + ")";
        if (kind.failure == PictureFailure::Unreadable && out.unreadableError != 0)
            text += std::string(": ") + std::strerror(out.unreadableError);
        first = false;
    }
    return text + ")";
}

// "misc/loop", or "misc/loop, and 2 more".
std::string FirstOf(const FolderNote& note) {
    std::string text = note.first;
    if (note.error != 0) text += std::string(": ") + std::strerror(note.error);
    if (note.count > 1) text += ", and " + std::to_string(note.count - 1) + " more";
    return text;
}

// "412 other files: 200 .xmp, 150 .mov, 40 .txt and 22 more".
std::string OtherFiles(const Tally& out) {
    std::vector<std::pair<size_t, std::string>> groups;
    for (const auto& group : out.otherSuffixes) groups.emplace_back(group.second, group.first);
    // Largest group first. Suffixes are unique map keys, so the last comparison settles every tie
    // and the same tally gives the same text.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        // Among groups as large, names without a suffix come last.
        if (a.first != b.first) return a.first > b.first;
        if (a.second.empty() != b.second.empty()) return b.second.empty();
        return a.second < b.second;
    });
    std::string text = Count(out.otherFiles, "other file", "other files") + ":";
    // Files that got no group start off the remainder. With groups of 200, 150, 40, 12 and 10 and
    // nothing ungrouped, the fourth is not the last and goes into rest, so the fifth joins it:
    // "and 22 more". Without the fifth group, the 12 would be named.
    size_t named = 0, rest = out.otherUngrouped;
    for (size_t i = 0; i < groups.size(); ++i) {
        // The last group is named rather than counted as "1 more".
        if (i >= kNamedGroups && !(i + 1 == groups.size() && rest == 0)) {
            rest += groups[i].first;
            continue;
        }
        text += std::string(named == 0 ? " " : ", ") + std::to_string(groups[i].first) + " " +
                (groups[i].second.empty() ? "without a suffix" : groups[i].second);
        ++named;
    }
    if (rest > 0) text += (named == 0 ? " " : " and ") + std::to_string(rest) + (named == 0 ? "" : " more");
    return text;
}

}  // namespace

// Takes no lock itself: callers hold the mutex. Each call raises otherFiles and exactly one of a
// group or otherUngrouped, so the groups and the ungrouped files add up to otherFiles. Once
// kSuffixGroups suffixes are known, those still count in their own groups and only new ones go
// ungrouped, which bounds the map's size.
void Tally::AddOther(const std::string& name) {
    ++otherFiles;
    const std::string suffix = SuffixOf(name);
    auto group = otherSuffixes.find(suffix);
    if (group != otherSuffixes.end()) {
        ++group->second;
    } else if (otherSuffixes.size() < kSuffixGroups) {
        otherSuffixes.emplace(suffix, 1);
    } else {
        ++otherUngrouped;
    }
}

std::string SummaryLine(const std::string& folder, const Tally& out, bool roundDone) {
    std::string line = "vitrelle: " + folder + ": ";
    // The files left out are already part of found, so out.Files() is not added here. With 3
    // found, none decoded and 2 others, the line says "no pictures among 5 files".
    const size_t files = out.found + out.otherFiles;
    if (!roundDone) {
        line += out.found == 0 ? std::string("no picture files found")
                               : Count(out.found, "picture file", "picture files") + " found";
        if (!out.searchDone) line += " in the part searched";
    } else if (out.good > 0) {
        line += Count(out.good, "picture", "pictures");
    } else if (files == 0) {
        // Hidden entries are not in files, so a folder holding nothing else reads "no pictures"
        // rather than empty.
        line += out.hidden == 0 ? "the folder is empty" : "no pictures";
    } else {
        line += "no pictures among " + Count(files, "file", "files");
    }
    if (out.Files() > 0) line += ", " + LeftOutFiles(out);
    if (out.unreadableFolders.count > 0)
        line += ", " + Count(out.unreadableFolders.count, "folder", "folders") + " unreadable (" +
                FirstOf(out.unreadableFolders) + ")";
    if (out.deepFolders.count > 0)
        line += ", " + Count(out.deepFolders.count, "folder", "folders") + " deeper than " +
                std::to_string(out.maxDepth) + " levels not searched";
    if (out.linksUp.count > 0)
        line += ", " + Count(out.linksUp.count, "link", "links") + " to this folder or above not followed (" +
                FirstOf(out.linksUp) + ")";
    if (out.seenAgain.count > 0)
        line += ", " + Count(out.seenAgain.count, "folder", "folders") + " reached again (searched once)";
    if (out.hidden > 0) line += ", " + Count(out.hidden, "hidden entry", "hidden entries") + " skipped";
    if (out.otherFiles > 0) line += ", " + OtherFiles(out);
    return line;
}

// With folder_ "/p", "/p/misc/loop" gives "misc/loop" and "/p/" gives ".". A path that does not
// start with folder_, or equals it, comes back unchanged.
std::string PictureSearchVisitor::Below(const std::string& path) const {
    if (path.size() > folder_.size() && path.compare(0, folder_.size(), folder_) == 0) {
        size_t start = folder_.size();
        while (start < path.size() && path[start] == '/') ++start;
        return start < path.size() ? path.substr(start) : ".";
    }
    return path;
}

void PictureSearchVisitor::RootOpened() {
    std::lock_guard<std::mutex> lock(mutex_);
    tally_.rootOpened = true;
}

void PictureSearchVisitor::File(const std::string& path, const std::string& name) {
    if (!system::EndsWithAnyIgnoringCase(name, suffixes_)) {
        std::lock_guard<std::mutex> lock(mutex_);
        tally_.AddOther(name);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++tally_.found;
    }
    // Called after the lock is released: std::mutex is not recursive, so an override that locks
    // the same mutex would otherwise deadlock. The file is already in found by then.
    Candidate(path);
}

void PictureSearchVisitor::Skipped(const std::string& path, const std::string& name, system::WalkSkip why,
                                   int error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Hidden entries and non-files are only counted and return from the switch. The other reasons
    // must each set note, as it is dereferenced below; a new WalkSkip value needs a case too.
    FolderNote* note = nullptr;
    switch (why) {
        case system::WalkSkip::Hidden:
            ++tally_.hidden;
            return;
        case system::WalkSkip::NotAFile:
            // A FIFO, socket or device: among the pictures' names it is a
            // picture file left out, else one of the other files.
            if (system::EndsWithAnyIgnoringCase(name, suffixes_)) {
                // Both counters go up, since found includes the names that are left out later.
                ++tally_.found;
                ++tally_.count[size_t(PictureFailure::NotAFile)];
            } else {
                tally_.AddOther(name);
            }
            return;
        case system::WalkSkip::TooDeep:
            note = &tally_.deepFolders;
            break;
        case system::WalkSkip::HoldsRoot:
            note = &tally_.linksUp;
            break;
        case system::WalkSkip::SeenBefore:
            note = &tally_.seenAgain;
            break;
        case system::WalkSkip::Unreadable:
            note = &tally_.unreadableFolders;
            break;
    }
    // Only the first entry of a kind stores its path and error; later ones just raise the count.
    if (note->count++ == 0) {
        note->first = Below(path);
        note->error = error;
    }
}

}  // namespace vitrelle
