#include "pictures/picture_feed.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "system/dir_search.h"
#include "system/folder_walk.h"

namespace vitrelle {

namespace {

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

// A line to the options' report, else to standard error.
void Say(const PictureFeedOptions& options, const std::string& line) {
    if (options.report) {
        options.report(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

struct PictureFeed::State {
    PictureFeedOptions options;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;  // no picture comes after the ready one
    bool ready = false;
    bool decoding = false;  // a decode is in progress
    SquarePicture readyPicture;
    Tally tally;
};

namespace {

class Worker : public system::FolderWalkVisitor {
public:
    explicit Worker(std::shared_ptr<PictureFeed::State> state)
        : state_(std::move(state)), options_(state_->options), random_(options_.seed) {}

    void Run() {
        Search();
        if (!Stopped()) Deliver();
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->finished = true;
        state_->changed.notify_all();
    }

    void File(const std::string& path, const std::string& name) override {
        if (!system::EndsWithAnyIgnoringCase(name, options_.suffixes)) return;
        pool_.push_back(uint32_t(paths_.size()));
        paths_.push_back(path);
        // While the search goes on, the first pictures come already.
        if (!options_.searchFirst && SlotFree()) DecodeOne();
    }

    bool Cancelled() override { return Stopped(); }

private:
    bool Stopped() const { return state_->stop.load(); }

    void Report(const std::string& line) {
        if (!Stopped()) Say(options_, line);
    }

    void ReportSummary() {
        std::string line;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            Tally& tally = state_->tally;
            if (!tally.rootOpened || tally.given) return;
            tally.given = true;
            line = SummaryLine(options_.folder, tally, true);
        }
        Report(line);
    }

    void Search() {
        system::FolderWalkLimits limits;
        limits.maxDepth = options_.maxDepth;
        limits.maxEntries = options_.maxEntries;
        const system::FolderWalkResult walk = system::WalkFolder(options_.folder, limits, *this);
        if (!walk.rootOpened) {
            Report("vitrelle: cannot read the picture folder " + options_.folder + ": " +
                   std::strerror(walk.rootError));
        }
        if (walk.stoppedAtEntryLimit) {
            Report("vitrelle: " + options_.folder + ": the search stopped after " + std::to_string(options_.maxEntries) +
                   " entries; the pictures found so far are shown");
        }
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->tally.folders = walk.unreadableFolders;
            state_->tally.rootOpened = walk.rootOpened;
            state_->tally.found = paths_.size();
        }
        if (options_.searchFirst) {
            // Name order, then the seed alone decides the picks.
            std::sort(paths_.begin(), paths_.end());
        }
    }

    bool SlotFree() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return !state_->ready;
    }

    // Picks a path of this round at random, decodes it and hands it over;
    // false when the round had no path left.
    bool DecodeOne() {
        if (pool_.empty()) return false;
        const size_t pick = size_t(random_() % pool_.size());
        const uint32_t index = pool_[pick];
        pool_[pick] = pool_.back();
        pool_.pop_back();
        int error = 0;
        {
            // Checked with the flag set, so that the end sees either no
            // decode (and waits for the worker) or one in progress (and
            // does not).
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (Stopped()) return true;
            state_->decoding = true;
        }
        const PictureFailure failure =
            options_.decode(paths_[index].c_str(), options_.maxSide, &work_, &error);
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->decoding = false;
        }
        if (Stopped()) return true;
        if (failure != PictureFailure::None) {
            if (round_ == 0) {
                std::lock_guard<std::mutex> lock(state_->mutex);
                Tally& tally = state_->tally;
                ++tally.count[size_t(failure)];
                if (failure == PictureFailure::Unreadable && tally.unreadableError == 0) tally.unreadableError = error;
            }
            bad_.push_back(index);
            return true;
        }
        if (round_ == 0) ++good_;
        std::unique_lock<std::mutex> lock(state_->mutex);
        if (round_ == 0) state_->tally.good = good_;
        state_->changed.wait(lock, [this] { return !state_->ready || Stopped(); });
        if (Stopped()) return true;
        std::swap(state_->readyPicture, work_);
        state_->ready = true;
        state_->changed.notify_all();
        return true;
    }

    void Deliver() {
        if (options_.searchFirst) {
            pool_.clear();
            for (uint32_t i = 0; i < paths_.size(); ++i) pool_.push_back(i);
        }
        while (!Stopped()) {
            if (DecodeOne()) continue;
            if (round_ == 0) ReportSummary();
            if (good_ == 0 || good_ <= options_.keepsAll) return;
            // The next round: every picture that decoded, in a new order.
            std::sort(bad_.begin(), bad_.end());
            for (uint32_t i = 0; i < paths_.size(); ++i)
                if (!std::binary_search(bad_.begin(), bad_.end(), i)) pool_.push_back(i);
            if (pool_.empty()) return;
            ++round_;
        }
    }

    std::shared_ptr<PictureFeed::State> state_;
    const PictureFeedOptions& options_;
    std::mt19937_64 random_;
    std::vector<std::string> paths_;
    std::vector<uint32_t> pool_;  // this round's paths not yet taken
    std::vector<uint32_t> bad_;   // paths that did not decode
    SquarePicture work_;
    size_t good_ = 0;  // pictures that decoded in the first round
    int round_ = 0;
};

}  // namespace

PictureFeed::PictureFeed(PictureFeedOptions options) : state_(std::make_shared<State>()) {
    state_->options = std::move(options);
    std::shared_ptr<State> state = state_;
    try {
        worker_ = std::thread([state] { Worker(state).Run(); });
    } catch (const std::system_error&) {
        state_->finished = true;  // no thread: no pictures, plain squares
    }
}

PictureFeed::~PictureFeed() {
    state_->stop = true;
    std::string line;
    bool decoding = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->changed.notify_all();
        decoding = state_->decoding;
        // A large folder's first round outlasts most runs: its summary then
        // says what was seen so far.
        Tally& tally = state_->tally;
        if (tally.rootOpened && !tally.given) {
            tally.given = true;
            line = SummaryLine(state_->options.folder, tally, false);
        }
    }
    // An idle worker ends at once, and is waited for; one in a decode is let
    // go, to end after it (the state is shared), so that ending never waits
    // for a large picture.
    if (worker_.joinable()) {
        if (decoding) {
            worker_.detach();
        } else {
            worker_.join();
        }
    }
    if (!line.empty()) Say(state_->options, line);
}

bool PictureFeed::TakeReady(SquarePicture* picture) {
    std::unique_lock<std::mutex> lock(state_->mutex, std::try_to_lock);
    if (!lock.owns_lock() || !state_->ready) return false;
    std::swap(*picture, state_->readyPicture);
    state_->ready = false;
    state_->changed.notify_all();
    return true;
}

bool PictureFeed::WaitReady(SquarePicture* picture) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->ready || state_->finished; });
    if (!state_->ready) return false;
    std::swap(*picture, state_->readyPicture);
    state_->ready = false;
    state_->changed.notify_all();
    return true;
}

bool PictureFeed::Finished() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->finished && !state_->ready;
}

}  // namespace vitrelle
