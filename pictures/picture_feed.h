// Pictures from a folder tree of the user's, found and decoded on a worker
// thread so that the frame loop never waits: the frame loop takes a ready
// picture when there is one, and the worker then decodes the next. The
// pictures come in a random order of the whole tree, each once before any
// repeats; files that do not decode are left out, and one summary line says
// how many and why, with every other entry the search left out. Memory stays the same whatever the folder holds: the
// list of paths, one ready picture and the one being decoded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pictures/picture_cost.h"
#include "pictures/square_picture.h"
#include "system/perf_counter.h"

namespace vitrelle {

struct PictureFeedOptions {
    std::string folder;
    // Which names are candidates (matched ignoring case); the content then
    // decides the format.
    std::vector<std::string> suffixes;
    unsigned maxSide = 1024;
    PictureDecodeFn decode;
    uint64_t seed = 0;
    // The whole search first, in name order, before the first pick: the
    // same seed then gives the same order (vitrelle-render). Otherwise the
    // first pick waits up to firstPickSeconds for the search to end, and
    // then draws from what was found so far while the search goes on.
    bool searchFirst = false;
    double firstPickSeconds = 1.0;
    // The clock that wait is timed on; the system's when null.
    system::PerfCounter* clock = nullptr;
    // What a picture costs to decode, asked once per path before its first
    // decode (CostOfPictureFile); without it every picture is cheap. A
    // costly one waits while cheap ones remain (PicturePicks). Not asked
    // with searchFirst, whose order stays the seed's alone.
    std::function<PictureCost(const char* path)> cost;
    // A folder of at most this many pictures is delivered once (all of it
    // then stays in memory); a larger one goes round for ever.
    size_t keepsAll = 30;
    int maxDepth = 32;
    size_t maxEntries = 1000000;
    // Where the summary lines go (standard error by default).
    std::function<void(const std::string& line)> report;
};

class PictureFeed : public PictureSource {
public:
    explicit PictureFeed(PictureFeedOptions options);
    // Asks the worker to end: an idle one is waited for, one in a call on
    // the user's files (the search, a decode) is let go and ends after it,
    // which nobody waits for.
    ~PictureFeed() override;
    PictureFeed(const PictureFeed&) = delete;
    PictureFeed& operator=(const PictureFeed&) = delete;

    // Never waits: true when a picture was ready, swapped into *picture
    // (whose old storage the worker reuses).
    bool TakeReady(SquarePicture* picture) override;
    // Waits for the next picture: false when none will come.
    bool WaitReady(SquarePicture* picture) override;
    // True once no picture will come any more (an empty folder, or a small
    // one delivered whole).
    bool Finished();

    // Workers let go that are still running, of every feed. A program that
    // ends while one is out ends without destroying its static objects
    // (_exit after flushing its output), since the worker may be using them.
    static int WorkersLetGo();

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace vitrelle
