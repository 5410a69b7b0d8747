// The worker that finds and decodes a user's pictures, and the slots the
// Photos scope fills from it, on fake decoders and scope time: where the
// frame loop and the worker meet.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pictures/heif_coded_size.h"
#include "pictures/picture_cost.h"
#include "pictures/picture_feed.h"
#include "pictures/picture_picks.h"
#include "scopes/photo_slots.h"
#include "tests/support/picture.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/square_fixtures.h"
#include "tests/support/temp_dir.h"

namespace vitrelle {
namespace {

// Paths by the number that a fake decode writes into the picture's pixels.
std::vector<std::string>& Decoded() {
    static std::vector<std::string> paths;
    return paths;
}
std::mutex gDecodedMutex;

// A "picture" whose first pixel names its path; files named bad* fail, and
// huge* run out of memory.
PictureFailure FakeDecode(const char* path, unsigned, SquarePicture* out, int*) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.rfind("huge", 0) == 0) throw std::bad_alloc();
    if (name.rfind("bad", 0) == 0) return name == "bad-unread.jpg" ? PictureFailure::Unreadable : PictureFailure::Damaged;
    std::lock_guard<std::mutex> lock(gDecodedMutex);
    Decoded().push_back(path);
    out->side = 1;
    out->channels = 4;
    out->pixels.assign(4, 0);
    const uint32_t n = uint32_t(Decoded().size() - 1);
    std::memcpy(out->pixels.data(), &n, 4);
    return PictureFailure::None;
}

std::string PathOf(const SquarePicture& picture) {
    uint32_t n = 0;
    std::memcpy(&n, picture.pixels.data(), 4);
    std::lock_guard<std::mutex> lock(gDecodedMutex);
    return Decoded()[n];
}

PictureFeedOptions Options(const std::string& folder, std::vector<std::string>* lines = nullptr) {
    PictureFeedOptions options;
    options.folder = folder;
    options.suffixes = {".jpg", ".png"};
    options.decode = &FakeDecode;
    options.seed = 7;
    options.searchFirst = true;
    if (lines != nullptr) options.report = [lines](const std::string& line) { lines->push_back(line); };
    return options;
}

void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fclose(file);
}

// Takes everything that comes, up to `limit` pictures.
std::vector<std::string> TakeAll(PictureFeed& feed, size_t limit) {
    std::vector<std::string> got;
    SquarePicture picture;
    while (got.size() < limit && feed.WaitReady(&picture)) got.push_back(PathOf(picture));
    return got;
}

// A tree of 40 pictures in nested folders, with what must never show: a
// hidden folder and file, other names, files that fail, a link loop.
std::set<std::string> MakeTree(const std::string& root) {
    std::set<std::string> good;
    for (int i = 0; i < 40; ++i) {
        const std::string path = root + "/" + std::to_string(i % 4) + "/" + std::to_string(i % 3) + "/p" +
                                 std::to_string(i) + (i % 2 ? ".JPG" : ".png");
        Touch(path);
        good.insert(path);
    }
    Touch(root + "/.hidden/seen.jpg");
    Touch(root + "/0/.seen.jpg");
    Touch(root + "/0/notes.txt");
    Touch(root + "/1/bad-one.jpg");
    Touch(root + "/2/bad-two.png");
    EXPECT_EQ(symlink("..", (root + "/3/loop").c_str()), 0);
    return good;
}

TEST(PictureFeedTest, EveryPictureOfTheTreeComesOnceBeforeAnyRepeats) {
    test::TempDir dir("feed");
    const std::set<std::string> good = MakeTree(dir.path());
    std::vector<std::string> lines;
    PictureFeed feed(Options(dir.path(), &lines));
    const std::vector<std::string> got = TakeAll(feed, 120);
    ASSERT_EQ(got.size(), 120u);
    for (int round = 0; round < 3; ++round) {
        const std::set<std::string> seen(got.begin() + round * 40, got.begin() + (round + 1) * 40);
        EXPECT_EQ(seen, good) << "round " << round;
    }
    EXPECT_NE(std::vector<std::string>(got.begin(), got.begin() + 40), std::vector<std::string>(got.begin() + 40, got.begin() + 80))
        << "each round in a new order";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "vitrelle: " + dir.path() +
                            ": 40 pictures, 2 files left out (2 damaged or cut short), 1 link to this folder or above "
                            "not followed (3/loop), 2 hidden entries skipped, 1 other file: 1 .txt");
}

TEST(PictureFeedTest, TheSameSeedGivesTheSameOrder) {
    test::TempDir dir("feed");
    MakeTree(dir.path());
    PictureFeed first(Options(dir.path())), second(Options(dir.path()));
    PictureFeedOptions other = Options(dir.path());
    other.seed = 8;
    PictureFeed third(other);
    const std::vector<std::string> a = TakeAll(first, 50), b = TakeAll(second, 50), c = TakeAll(third, 50);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(PictureFeedTest, ASmallFolderComesOnceWithOneSummaryLine) {
    test::TempDir dir("feed");
    for (const char* name : {"a.jpg", "b.png", "c/d.jpg", "bad-x.jpg", "bad-unread.jpg", "huge.png"})
        Touch(dir.path() + "/" + name);
    std::vector<std::string> lines;
    PictureFeed feed(Options(dir.path(), &lines));
    EXPECT_EQ(TakeAll(feed, 100).size(), 3u);
    EXPECT_TRUE(feed.Finished());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "vitrelle: " + dir.path() +
                            ": 3 pictures, 3 files left out (1 damaged or cut short, 1 too large for the memory at "
                            "hand, 1 unreadable)");
}

TEST(PictureFeedTest, AFolderThatCannotBeReadSaysWhy) {
    test::TempDir dir("feed");
    const std::string missing = dir.path() + "/missing";
    std::vector<std::string> lines;
    PictureFeed feed(Options(missing, &lines));
    SquarePicture picture;
    EXPECT_FALSE(feed.WaitReady(&picture));
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "vitrelle: cannot read the picture folder " + missing + ": No such file or directory");
}

TEST(PictureFeedTest, TheSearchStopsAtItsDepthAndEntryLimits) {
    test::TempDir dir("feed");
    std::string deep = dir.path();
    for (int level = 0; level < 40; ++level) {
        deep += "/d";
        Touch(deep + "/p" + std::to_string(level) + ".jpg");
    }
    PictureFeedOptions options = Options(dir.path());
    options.keepsAll = 100;
    PictureFeed feed(options);
    // Levels 1 to 32 below the root hold the pictures that are found.
    EXPECT_EQ(TakeAll(feed, 100).size(), 32u);

    test::TempDir wide("feed");
    for (int i = 0; i < 50; ++i) Touch(wide.path() + "/p" + std::to_string(i) + ".jpg");
    std::vector<std::string> lines;
    options = Options(wide.path(), &lines);
    options.maxEntries = 20;
    PictureFeed capped(options);
    EXPECT_EQ(TakeAll(capped, 100).size(), 20u);
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "vitrelle: " + wide.path() + ": the search stopped after 20 entries; the pictures found so far are shown");
}

// A decode that holds until the test lets it go.
std::mutex gGateMutex;
std::condition_variable gGate;
bool gOpen = false;
std::atomic<int> gStarted{0};

PictureFailure GatedDecode(const char* path, unsigned side, SquarePicture* out, int* error) {
    ++gStarted;
    std::unique_lock<std::mutex> lock(gGateMutex);
    gGate.wait(lock, [] { return gOpen; });
    lock.unlock();
    return FakeDecode(path, side, out, error);
}

// Ended during the first decode, after the search or within it (a search
// that outlasts the first pick's wait, here none: the first pictures come
// while it goes on): the end says what was found, once, and the worker let
// go says nothing more.
TEST(PictureFeedTest, TheFrameLoopNeverWaitsForADecodeNorDoesTheEnd) {
    struct Case {
        bool searchFirst;
        const char* line;
    };
    for (const Case& c : {Case{true, ": 3 picture files found"},
                          Case{false, ": 1 picture file found in the part searched"}}) {
        SCOPED_TRACE(c.line);
        test::TempDir dir("feed");
        for (int i = 0; i < 3; ++i) Touch(dir.path() + "/p" + std::to_string(i) + ".jpg");
        gOpen = false;
        gStarted = 0;
        std::vector<std::string> lines;
        auto feed = std::make_unique<PictureFeed>([&] {
            PictureFeedOptions options = Options(dir.path(), &lines);
            options.decode = &GatedDecode;
            options.searchFirst = c.searchFirst;
            options.firstPickSeconds = 0;
            return options;
        }());
        while (gStarted == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SquarePicture picture;
        for (int frame = 0; frame < 100; ++frame) EXPECT_FALSE(feed->TakeReady(&picture));
        feed.reset();  // the decode in progress is not waited for
        EXPECT_EQ(PictureFeed::WorkersLetGo(), 1);
        EXPECT_EQ(lines, (std::vector<std::string>{"vitrelle: " + dir.path() + c.line}));
        {
            std::lock_guard<std::mutex> lock(gGateMutex);
            gOpen = true;
        }
        gGate.notify_all();
        // The worker let go ends after its decode, without a line, and is
        // counted out only after its last use of anything: the test program
        // then ends with no thread of the feed's running.
        for (int i = 0; i < 10000 && PictureFeed::WorkersLetGo() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(PictureFeed::WorkersLetGo(), 0);
        EXPECT_EQ(lines.size(), 1u);
    }
}

// Waits (boundedly) until no feed's worker is out, so that a test that
// counts them starts from none.
void AwaitWorkersBack() {
    for (int i = 0; i < 10000 && PictureFeed::WorkersLetGo() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A clock that moves on by `step` nanoseconds each time the feed reads it
// (a slow search: each file found takes that long), or stands still.
class SteppingClock : public system::PerfCounter {
public:
    explicit SteppingClock(int64_t step) : step_(step) {}
    bool QueryFrequency(int64_t* ticksPerSecond) override {
        *ticksPerSecond = 1000000000;
        return true;
    }
    bool QueryCounter(int64_t* ticks) override {
        *ticks = now_.fetch_add(step_);
        return true;
    }
    double Seconds() const { return double(now_.load()) / 1e9; }

private:
    const int64_t step_;
    std::atomic<int64_t> now_{0};
};

SteppingClock* gFirstPickClock = nullptr;
std::atomic<double> gFirstDecodeSeconds{-1};

PictureFailure ClockedDecode(const char* path, unsigned side, SquarePicture* out, int* error) {
    double unset = -1;
    gFirstDecodeSeconds.compare_exchange_strong(unset, gFirstPickClock->Seconds());
    return FakeDecode(path, side, out, error);
}

// The first picture of each of `seeds` runs on a tree of 40 files in one
// folder, with the clock stepping by `step` per file found; *firstDecode
// gets the earliest clock time any first decode began.
std::map<std::string, int> FirstPictures(const std::string& folder, int seeds, int64_t step, double* firstDecode) {
    std::map<std::string, int> first;
    *firstDecode = 1e9;
    for (int seed = 0; seed < seeds; ++seed) {
        SteppingClock clock(step);
        gFirstPickClock = &clock;
        gFirstDecodeSeconds = -1;
        PictureFeedOptions options = Options(folder);
        options.searchFirst = false;
        options.seed = uint64_t(seed) * 7919 + 1;
        options.clock = &clock;
        options.decode = &ClockedDecode;
        {
            PictureFeed feed(options);
            SquarePicture picture;
            if (!feed.WaitReady(&picture)) break;
            ++first[PathOf(picture)];
            *firstDecode = std::min(*firstDecode, gFirstDecodeSeconds.load());
        }
        AwaitWorkersBack();  // the clock is the loop's
    }
    gFirstPickClock = nullptr;
    return first;
}

TEST(PictureFeedTest, TheFirstPictureComesFromTheWholeTreeWhenTheSearchEndsWithinASecond) {
    test::TempDir dir("feed");
    // Walk order puts one folder first: a pick made as the first files came
    // would lean to it.
    for (int i = 0; i < 8; ++i) Touch(dir.path() + "/" + std::to_string(i % 2) + "/p" + std::to_string(i) + ".jpg");
    double firstDecode = 0;
    const std::map<std::string, int> first = FirstPictures(dir.path(), 400, 0, &firstDecode);
    ASSERT_EQ(first.size(), 8u);
    for (const auto& [path, count] : first) {
        EXPECT_GE(count, 25) << path;  // 50 expected
        EXPECT_LE(count, 80) << path;
    }
}

TEST(PictureFeedTest, ASlowSearchHasItsFirstPickAfterASecondFromWhatItFoundSoFar) {
    test::TempDir dir("feed");
    for (int i = 0; i < 40; ++i) Touch(dir.path() + "/p" + std::to_string(i) + ".jpg");
    // A tenth of a second per file: ten found when the second is up.
    double firstDecode = 0;
    const std::map<std::string, int> first = FirstPictures(dir.path(), 200, 100000000, &firstDecode);
    EXPECT_EQ(first.size(), 10u);
    EXPECT_GE(firstDecode, 1.0);
    EXPECT_LT(firstDecode, 1.2);
}

// With a cost judge, the saver's order: a costly picture never comes first
// while cheap ones are there, whichever the search meets first.
TEST(PictureFeedTest, ACostlyPictureNeverComesFirstBeforeTheCheapOnes) {
    test::TempDir dir("feed");
    for (int i = 0; i < 6; ++i) Touch(dir.path() + "/a/large" + std::to_string(i) + ".jpg");
    for (int i = 0; i < 3; ++i) Touch(dir.path() + "/b/small" + std::to_string(i) + ".jpg");
    std::atomic<int> judged{0};
    for (uint64_t seed = 0; seed < 40; ++seed) {
        PictureFeedOptions options = Options(dir.path());
        options.searchFirst = false;
        options.seed = seed;
        options.cost = [&judged](const char* path) {
            ++judged;
            return std::strstr(path, "/large") != nullptr ? PictureCost::Costly : PictureCost::Cheap;
        };
        {
            PictureFeed feed(options);
            const std::vector<std::string> got = TakeAll(feed, 9);
            ASSERT_EQ(got.size(), 9u);
            for (int i = 0; i < 3; ++i) EXPECT_NE(got[size_t(i)].find("/small"), std::string::npos) << seed;
        }
        AwaitWorkersBack();
    }
    EXPECT_LE(judged.load(), 40 * 9);  // once per path and run
}

// Paths by cost: a costly one drawn while cheap ones remain waits for them,
// or for a screenful of cheap ones; each path's cost is judged once.
TEST(PicturePicksTest, ACostlyPictureWaitsForTheCheapOnes) {
    struct Case {
        const char* label;
        uint32_t cheap, costly;
    };
    const Case table[] = {{"5 cheap, 3 costly", 5, 3}, {"40 cheap, 1 costly", 40, 1}, {"costly only", 0, 4}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        const uint32_t total = c.cheap + c.costly;
        for (uint64_t seed = 0; seed < 50; ++seed) {
            std::mt19937_64 random(seed);
            PicturePicks picks;
            std::vector<int> judged(total, 0);
            const auto judge = [&](uint32_t index) {
                ++judged[index];
                return index < c.costly ? PictureCost::Costly : PictureCost::Cheap;
            };
            for (int round = 0; round < 2; ++round) {
                for (uint32_t i = 0; i < total; ++i) picks.Add(i);
                std::vector<uint32_t> order;
                uint32_t index = 0;
                bool costly = false;
                while (picks.Next(random, judge, &index, &costly)) {
                    EXPECT_EQ(costly, index < c.costly);
                    order.push_back(index);
                }
                ASSERT_EQ(std::set<uint32_t>(order.begin(), order.end()).size(), total);
                const size_t before = std::min<size_t>(c.cheap, PicturePicks::kCheapPerCostly);
                for (size_t at = 0; at < order.size(); ++at) {
                    // The first round; the next counts on from the last costly one.
                    if (round == 0 && order[at] < c.costly) {
                        EXPECT_GE(at, before);
                    }
                }
            }
            for (int n : judged) EXPECT_EQ(n, 1);
        }
    }
}

std::vector<uint8_t> WithBigEndian(std::vector<uint8_t> bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * (width - 1 - i)));
    return bytes;
}

// A JPEG whose frame header claims width x height (the cost reads no more).
std::vector<uint8_t> JpegClaiming(unsigned width, unsigned height, bool progressive) {
    std::vector<uint8_t> jpeg = test::MakeJpeg(16, 16, 3, std::vector<uint8_t>(16 * 16 * 3, 128), progressive);
    for (size_t at = 2; at + 9 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2))
            return WithBigEndian(WithBigEndian(jpeg, at + 5, height, 2), at + 7, width, 2);
    return {};
}

TEST(PictureCostTest, LargeHeifProgressiveJpegAndPngAreCostly) {
    std::vector<uint8_t> png = test::MakeFlatPng(16, 16, 1, 2, 3);
    const std::vector<uint8_t> oversizedHeif = test::ReadBytes(
        std::string(VITRELLE_TEST_DATA) + "/../fuzz/heif/regressions/oom-cf5798b87deebb5d07eb87024ef3ee80eb1d3e27");
    ASSERT_GT(LargestDecodedPixels(oversizedHeif.data(), oversizedHeif.size()), kCostlyHeifPixels);
    const std::vector<uint8_t> smallHeic = test::MakeHeif(64, 48, std::vector<uint8_t>(64 * 48 * 3, 90), false);
    // Its boxes, without the end of its coded stream.
    const std::vector<uint8_t> smallHeicHead(smallHeic.begin(), smallHeic.end() - 16);
    struct Case {
        const char* label;
        std::vector<uint8_t> head;
        uint64_t fileBytes;
        PictureCost cost;
    };
    const Case table[] = {
        {"12-megapixel JPEG", JpegClaiming(4000, 3000, false), 4 << 20, PictureCost::Cheap},
        {"48-megapixel baseline JPEG", JpegClaiming(8000, 6000, false), 20 << 20, PictureCost::Cheap},
        {"48-megapixel progressive JPEG", JpegClaiming(8000, 6000, true), 20 << 20, PictureCost::Costly},
        {"108-megapixel baseline JPEG", JpegClaiming(12000, 9000, false), 40 << 20, PictureCost::Costly},
        {"16 x 16 PNG", png, png.size(), PictureCost::Cheap},
        {"6000 x 5000 PNG", WithBigEndian(WithBigEndian(png, 16, 6000, 4), 20, 5000, 4), 30 << 20,
         PictureCost::Costly},
        {"small HEIC", smallHeic, smallHeic.size(), PictureCost::Cheap},
        {"small HEIC judged from its head", smallHeicHead, smallHeic.size(), PictureCost::Cheap},
        {"HEIF coded past the limit", oversizedHeif, oversizedHeif.size(), PictureCost::Costly},
        {"HEIF whose sizes are not in its head, large", {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'},
         20 << 20, PictureCost::Costly},
        {"a TGA", std::vector<uint8_t>(18, 0), 1 << 30, PictureCost::Cheap},
    };
    for (const Case& c : table)
        EXPECT_EQ(CostOfPicture(c.head.data(), c.head.size(), c.fileBytes), c.cost) << c.label;
}

TEST(PhotoSlotsTest, FillsEverySquareFirstThenReplacesOnCadence) {
    PhotoSlots slots;
    bool shown[PhotoSlots::kCount] = {};
    EXPECT_EQ(slots.SlotOf(7), 7);  // no picture yet: an empty texture
    double now = 0.0;
    for (int n = 1; n <= PhotoSlots::kCount; ++n) {
        ASSERT_TRUE(slots.Wants(now));
        ASSERT_EQ(slots.SlotFor(shown), n - 1);
        slots.Filled(n - 1, now);
        for (int index : {0, 7, 29}) EXPECT_EQ(slots.SlotOf(index), index % n) << n;
        now += 0.02;
    }
    // A full set: the next picture waits for its time.
    EXPECT_FALSE(slots.Wants(now));
    EXPECT_FALSE(slots.Wants(now + PhotoSlots::kReplaceSeconds - 0.1));
    now += PhotoSlots::kReplaceSeconds;
    ASSERT_TRUE(slots.Wants(now));
    // Slots 0 to 9 are on screen: the oldest of the others goes.
    for (int s = 0; s < 10; ++s) shown[s] = true;
    EXPECT_EQ(slots.SlotFor(shown), 10);
    slots.Filled(10, now);
    EXPECT_FALSE(slots.Wants(now + 1.0));
    // All on screen: the oldest of all.
    for (bool& s : shown) s = true;
    EXPECT_EQ(slots.SlotFor(shown), 0);
}

}  // namespace
}  // namespace vitrelle
