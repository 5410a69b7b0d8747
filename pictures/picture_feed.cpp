#include "pictures/picture_feed.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <utility>

#include "pictures/picture_picks.h"
#include "pictures/picture_search.h"
#include "system/folder_walk.h"

namespace vitrelle {

namespace {

// Workers let go in a call on the user's files that have not ended yet.
// Trivially destructible, so that it outlives every static object.
std::atomic<int> gWorkersLetGo{0};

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
    bool searching = false;  // the folder walk is in progress
    bool ended = false;      // the worker's last use of the state is done
    bool letGo = false;      // the end did not wait for the worker
    SquarePicture readyPicture;
    Tally tally;
};

namespace {

class Worker : public PictureSearchVisitor {
public:
    explicit Worker(std::shared_ptr<PictureFeed::State> state)
        : PictureSearchVisitor(state->options.folder, state->options.suffixes, state->mutex, state->tally),
          state_(std::move(state)),
          options_(state_->options),
          random_(options_.seed),
          clock_(options_.clock != nullptr ? *options_.clock : system::SystemPerfCounter()) {
        if (options_.cost && !options_.searchFirst) judge_ = [this](uint32_t index) { return Judge(index); };
    }

    void Run() {
        try {
            Search();
            if (!Stopped()) Deliver();
        } catch (const std::bad_alloc&) {
            // The list of paths or a line outgrew the memory at hand: no
            // more pictures, the saver goes on with plain squares.
            {
                std::lock_guard<std::mutex> lock(state_->mutex);
                state_->decoding = state_->searching = false;
            }
            ReportOutOfMemory();
        }
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->finished = true;
        state_->changed.notify_all();
    }

    void Candidate(const std::string& path) override {
        picks_.Add(uint32_t(paths_.size()));
        paths_.push_back(path);
        // A search that outlasts the first pick's wait: the pictures come
        // from what it found so far while it goes on.
        if (!options_.searchFirst && FirstPickDue() && SlotFree()) DecodeNext();
    }

    bool Cancelled() override { return Stopped(); }

private:
    bool Stopped() const { return state_->stop.load(); }

    // Under the lock, so that once the end has set the stop no line goes
    // to a report the owner may have destroyed.
    void Report(const std::string& line) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!Stopped()) Say(options_, line);
    }

    void ReportOutOfMemory() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (Stopped()) return;
        try {
            Say(options_, "vitrelle: " + options_.folder + ": the memory at hand ran out; no more pictures");
        } catch (const std::bad_alloc&) {
            std::fputs("vitrelle: the memory at hand ran out; no more pictures\n", stderr);
        }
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
        {
            // Checked with the flag set, as for a decode: the end lets a
            // search go, whose listing may never return.
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (Stopped()) return;
            state_->searching = true;
        }
        searchStart_ = Seconds();
        system::FolderWalkLimits limits;
        limits.maxDepth = options_.maxDepth;
        limits.maxEntries = options_.maxEntries;
        const system::FolderWalkResult walk = system::WalkFolder(options_.folder, limits, *this);
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->searching = false;
        }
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
            state_->tally.searchDone = !walk.cancelled;
        }
        if (options_.searchFirst) {
            // Name order, then the seed alone decides the picks.
            std::sort(paths_.begin(), paths_.end());
        }
    }

    double Seconds() {
        int64_t frequency = 0, ticks = 0;
        if (!clock_.QueryFrequency(&frequency) || frequency <= 0 || !clock_.QueryCounter(&ticks)) return 0;
        return double(ticks) / double(frequency);
    }

    bool FirstPickDue() {
        if (!firstPickDue_ && Seconds() - searchStart_ >= options_.firstPickSeconds) firstPickDue_ = true;
        return firstPickDue_;
    }

    // A path's cost, judged as a decode is: the end may let it go.
    PictureCost Judge(uint32_t index) {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (Stopped()) return PictureCost::Cheap;
            state_->decoding = true;
        }
        PictureCost cost = PictureCost::Cheap;
        try {
            cost = options_.cost(paths_[index].c_str());
        } catch (const std::bad_alloc&) {
        }
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->decoding = false;
        return cost;
    }

    bool SlotFree() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return !state_->ready;
    }

    // Picks a path of this round, decodes it and hands it over; false when
    // the round had no path left.
    bool DecodeOne() {
        uint32_t index = 0;
        bool costly = false;
        if (!picks_.Next(random_, judge_, &index, &costly)) return false;
        if (Stopped()) return true;
        current_ = index;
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

    // DecodeOne, where a decode that runs out of memory costs its picture.
    bool DecodeNext() {
        try {
            return DecodeOne();
        } catch (const std::bad_alloc&) {
            {
                std::lock_guard<std::mutex> lock(state_->mutex);
                state_->decoding = false;
                if (round_ == 0) ++state_->tally.count[size_t(PictureFailure::OutOfMemory)];
            }
            bad_.push_back(current_);
            return true;
        }
    }

    void Deliver() {
        if (options_.searchFirst) {
            picks_.Clear();
            for (uint32_t i = 0; i < paths_.size(); ++i) picks_.Add(i);
        }
        while (!Stopped()) {
            if (DecodeNext()) continue;
            if (round_ == 0) ReportSummary();
            if (good_ == 0 || good_ <= options_.keepsAll) return;
            // The next round: every picture that decoded, in a new order.
            std::sort(bad_.begin(), bad_.end());
            for (uint32_t i = 0; i < paths_.size(); ++i)
                if (!std::binary_search(bad_.begin(), bad_.end(), i)) picks_.Add(i);
            if (picks_.Empty()) return;
            ++round_;
        }
    }

    std::shared_ptr<PictureFeed::State> state_;
    const PictureFeedOptions& options_;
    std::mt19937_64 random_;
    std::vector<std::string> paths_;
    PicturePicks picks_;  // this round's paths not yet taken
    std::function<PictureCost(uint32_t index)> judge_;
    system::PerfCounter& clock_;
    double searchStart_ = 0;
    bool firstPickDue_ = false;
    std::vector<uint32_t> bad_;   // paths that did not decode
    SquarePicture work_;
    uint32_t current_ = 0;  // the path being decoded
    size_t good_ = 0;  // pictures that decoded in the first round
    int round_ = 0;
};

// The worker's whole life. Once it is let go it owns the state alone, and
// the count of workers let go falls only after its last use of anything:
// WorkersLetGo() then tells whether a thread of ours is still out.
void RunWorker(std::shared_ptr<PictureFeed::State> state) {
    Worker(state).Run();
    bool letGo = false;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->ended = true;
        letGo = state->letGo;
    }
    state.reset();
    if (letGo) gWorkersLetGo.fetch_sub(1);
}

}  // namespace

int PictureFeed::WorkersLetGo() { return gWorkersLetGo.load(); }

PictureFeed::PictureFeed(PictureFeedOptions options) : state_(std::make_shared<State>()) {
    state_->options = std::move(options);
    state_->tally.maxDepth = state_->options.maxDepth;
    std::shared_ptr<State> state = state_;
    try {
        worker_ = std::thread([state]() mutable { RunWorker(std::move(state)); });
    } catch (const std::system_error&) {
        state_->finished = true;  // no thread: no pictures, plain squares
    }
}

PictureFeed::~PictureFeed() {
    std::string line;
    bool letGo = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stop = true;
        state_->changed.notify_all();
        letGo = !state_->ended && (state_->decoding || state_->searching);
        if (letGo) {
            state_->letGo = true;
            gWorkersLetGo.fetch_add(1);
        }
        // A large folder's first round outlasts most runs: its summary then
        // says what was seen so far, and is given here, under the lock the
        // worker counts under, so that it goes out once.
        Tally& tally = state_->tally;
        if (tally.rootOpened && !tally.given) {
            tally.given = true;
            line = SummaryLine(state_->options.folder, tally, false);
        } else if (state_->searching && !tally.rootOpened) {
            tally.given = true;
            line = "vitrelle: " + state_->options.folder + ": the folder had not answered by the end";
        }
    }
    // An idle worker ends at once, and is waited for; one in a call on the
    // user's files (the folder walk, a decode) is let go, to end after it
    // (the state is shared), so that ending never waits for a large picture
    // or a folder that never answers.
    if (worker_.joinable()) {
        if (letGo) {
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
