// A user's picture folder in the Photos scope, at the sizes users have: 30
// camera-like photos of 4000 x 3000 pixels (JPEG, quality 90), made once in
// the setup, and folder trees of 0, 30, 3,000 and 30,000 entries that link
// to them in nested subfolders (removed at exit). Run under Xvfb.
//   BM_FirstFrame/N   the time to the first frame and the peak resident
//                     memory after 15 s of running (every slot filled), each
//                     in a child process of its own
//   BM_Decode*        one photo decoded to its 1024-pixel square, against the
//                     libraries' own tools on the same file (djpeg -scale
//                     -crop, dwebp -crop -scale, heif-convert); and a
//                     250-megapixel sequential JPEG, a phone's largest
//                     photo and more
//   BM_FrameTime      frame times (median, 99th percentile) while pictures
//                     are replaced, against a folder that never changes
//   BM_LargeHeic/T    at 1920x1080 for 60 s, on a tree T of thirty
//                     48-megapixel HEICs (8000 x 6000, ten files linked
//                     three times each) alone or with the thirty photos
//                     (JPEG, 12 megapixels): the time to the first picture,
//                     squares filled, the peak of the saver's and its
//                     decoders' resident memory together (sampled every
//                     10 ms), and the cores used
// A line on standard error tells as each case starts and ends.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>  // after cstdio: it needs FILE
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/scope_engine.h"
#include "pictures/decoder_process.h"
#include "pictures/square_picture.h"
#include "scopes/photo_scope.h"
#include "scopes/user_photo_factory.h"
#include "system/perf_counter.h"
#include "tests/support/picture_fixtures.h"
#include "tools/glx_window.h"

namespace {

constexpr int kPhotos = 30;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

// A line on standard error as a step starts and one as it ends, with its
// time: a case runs for up to a minute, and its row of the table comes only
// at the end. The library may call a case more than once, with more runs
// each time, until the runs take long enough to measure.
class Progress {
public:
    explicit Progress(std::string what) : what_(std::move(what)), begin_(Clock::now()) {
        std::fprintf(stderr, "photo bench: %s ...\n", what_.c_str());
    }
    Progress(const std::string& name, const benchmark::State& state)
        : Progress(name + ", " + std::to_string(state.max_iterations) + (state.max_iterations == 1 ? " run" : " runs")) {}
    ~Progress() { std::fprintf(stderr, "photo bench: %s: done in %.1f s\n", what_.c_str(), SecondsSince(begin_)); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    std::string what_;
    Clock::time_point begin_;
};

// A camera-like picture: smooth gradients with some grain, different per photo.
std::vector<uint8_t> PhotoPixels(int seed) {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1103515245u + 12345u;
            const int grain = int((state >> 16) & 15) - 8;
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = uint8_t(std::clamp((x * 255 / kWidth + seed * 37) % 256 + grain, 0, 255));
            p[1] = uint8_t(std::clamp((y * 255 / kHeight + seed * 11) % 256 + grain, 0, 255));
            p[2] = uint8_t(std::clamp(((x + y) * 255 / (kWidth + kHeight)) + grain, 0, 255));
        }
    return rgb;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// The photos (by child processes, so that this process never held them)
// and the trees of links to them.
struct Fixture {
    std::string root;
    std::vector<std::string> photos;
    std::string webp, heic;

    Fixture() {
        const Progress progress("making 30 photos of 4000 x 3000 and the folder trees");
        std::string pattern = (std::filesystem::temp_directory_path() / "vitrelle-folder-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        root = pattern;
        std::filesystem::create_directories(root + "/store");
        for (int i = 0; i < kPhotos; ++i) photos.push_back(root + "/store/IMG_" + std::to_string(1000 + i) + ".JPG");
        std::vector<pid_t> children;
        for (int w = 0; w < 4; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (int i = w; i < kPhotos; i += 4)
                    Write(photos[size_t(i)], vitrelle::test::MakeJpeg(kWidth, kHeight, 3, PhotoPixels(i), false, 90));
                _exit(0);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) waitpid(pid, nullptr, 0);
        for (int entries : {0, 30, 300, 3000, 30000}) MakeTree(entries);
        webp = root + "/store/photo.webp";
        heic = root + "/store/photo.heic";
        Run("cwebp -q 90 " + photos[0] + " -o " + webp);
        Run("heif-enc -q 90 " + photos[0] + " -o " + heic);
        MakeLargeHeics();
    }
    ~Fixture() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }

    std::string Tree(int entries) const { return root + "/tree-" + std::to_string(entries); }
    std::string HeicTree() const { return root + "/heic-30"; }
    std::string MixedTree() const { return root + "/mixed-60"; }
    int largeHeics = 0;

private:
    // Ten 8000 x 6000 HEICs (photos doubled in size), four encoders at a
    // time, each linked three times into heic-30 and mixed-60; the thirty
    // JPEG photos beside them in mixed-60.
    void MakeLargeHeics() {
        const Progress progress("making ten 48-megapixel HEICs (heif-enc)");
        constexpr int kDistinct = 10;
        std::vector<pid_t> children;
        for (int w = 0; w < 4; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (int i = w; i < kDistinct; i += 4) {
                    const std::string big = root + "/store/big-" + std::to_string(i) + ".jpg";
                    const std::string heic = root + "/store/LARGE_" + std::to_string(i) + ".HEIC";
                    if (Run("convert " + photos[size_t(i)] + " -resize 200% -quality 90 " + big) == 0)
                        Run("heif-enc -q 90 -p preset=ultrafast " + big + " -o " + heic);
                    std::filesystem::remove(big);
                }
                _exit(0);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) waitpid(pid, nullptr, 0);
        for (const std::string& tree : {HeicTree(), MixedTree()}) {
            std::filesystem::create_directories(tree + "/heic");
            for (int i = 0; i < 30; ++i) {
                const std::string heic = root + "/store/LARGE_" + std::to_string(i % kDistinct) + ".HEIC";
                if (!std::filesystem::exists(heic)) continue;
                std::filesystem::create_symlink(heic, tree + "/heic/IMG_" + std::to_string(5000 + i) + ".HEIC");
                if (tree == HeicTree()) ++largeHeics;
            }
        }
        std::filesystem::create_directories(MixedTree() + "/jpeg");
        for (int i = 0; i < kPhotos; ++i)
            std::filesystem::create_symlink(photos[size_t(i)], MixedTree() + "/jpeg/IMG_" + std::to_string(i) + ".JPG");
    }

    // Years, months and days of links, 100 to a folder.
    void MakeTree(int entries) {
        const std::string tree = Tree(entries);
        std::filesystem::create_directories(tree);
        for (int i = 0; i < entries; ++i) {
            const int folder = i / 100;
            const std::string dir = tree + "/" + std::to_string(2000 + folder / 12) + "/" +
                                    std::to_string(folder % 12 + 1) + "/" + std::to_string(folder % 7);
            std::filesystem::create_directories(dir);
            std::filesystem::create_symlink(photos[size_t(i % kPhotos)], dir + "/IMG_" + std::to_string(i) + ".JPG");
        }
    }
};

const Fixture& Photos() {
    static Fixture fixture;
    return fixture;
}

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct FirstFrame {
    double seconds = 0;
    long peakKb = 0;
    int loaded = 0;
    int ok = 0;
};

// The saver's engine with the Photos scope on the user's folder, its
// pictures decoded by the decoder program, in a fixed order.
std::unique_ptr<vitrelle::ScopeEngine> PhotoEngine(const std::string& folder, int width, int height) {
    vitrelle::EngineSeams seams;
    vitrelle::UserPhotoOptions order;
    order.seed = 1;
    order.decoder = VITRELLE_DECODER_PATH;
    seams.factory = vitrelle::UserPhotoScopeFactory(folder, order);
    seams.scopeType = 2;
    return std::make_unique<vitrelle::ScopeEngine>(width, height, 4, seams);
}

// In the child: the engine on a folder, its first frame, then 15 s of
// frames as the saver draws them.
FirstFrame RunInThisProcess(const std::string& folder) {
    FirstFrame result;
    std::string error;
    auto window = vitrelle::tools::GlxWindow::Create(640, 480, &error);
    if (!window) return result;
    const auto begin = Clock::now();
    auto engine = PhotoEngine(folder, 640, 480);
    if (engine->RenderFrame(4 | vitrelle::kFlagMirrorsOn)) window->SwapBuffers();
    glFinish();
    result.seconds = SecondsSince(begin);
    for (const auto end = Clock::now() + std::chrono::seconds(15); Clock::now() < end;) {
        if (engine->RenderFrame(4 | vitrelle::kFlagMirrorsOn)) window->SwapBuffers();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    glFinish();
    result.peakKb = PeakKb();
    if (const auto* photos = dynamic_cast<const vitrelle::PhotoScope*>(engine->scope.get())) result.loaded = photos->slots.Loaded();
    result.ok = 1;
    return result;
}

FirstFrame RunInChild(const std::string& folder) {
    int fds[2];
    FirstFrame result;
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const FirstFrame r = RunInThisProcess(folder);
        if (write(fds[1], &r, sizeof(r)) != sizeof(r)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &result, sizeof(result)) != sizeof(result)) result.ok = 0;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

void BM_FirstFrame(benchmark::State& state) {
    const Fixture& photos = Photos();
    const Progress progress("BM_FirstFrame/" + std::to_string(state.range(0)), state);
    if (photos.root.empty()) return state.SkipWithError("cannot make the photo folders");
    FirstFrame last;
    for (auto _ : state) {
        last = RunInChild(photos.Tree(int(state.range(0))));
        if (!last.ok) return state.SkipWithError("no X display: run under xvfb-run");
        state.SetIterationTime(last.seconds);
    }
    state.counters["entries"] = double(state.range(0));
    state.counters["first_frame_ms"] = last.seconds * 1000.0;
    state.counters["peak_rss_MB"] = double(last.peakKb) / 1024.0;
    state.counters["slots_filled"] = last.loaded;
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(30)->Arg(3000)->Arg(30000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

long RssKb(pid_t pid) {
    long kb = 0;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) kb = std::atol(line.c_str() + 6);
    return kb;
}

// The resident memory of a process and all its descendants, in kB.
long TreeRssKb(pid_t pid) {
    long kb = RssKb(pid);
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream children(tasks + "/" + entry->d_name + "/children");
            for (pid_t child = 0; children >> child;) kb += TreeRssKb(child);
        }
        closedir(dir);
    }
    return kb;
}

struct LargeRun {
    double firstPictureSeconds = -1;
    int filled = 0;
    int ok = 0;
};

// In the child: the saver's engine at 1920x1080 on a folder for `seconds`,
// as the saver draws it (a frame, a 10 ms pause).
LargeRun RunLargeInThisProcess(const std::string& folder, int seconds) {
    LargeRun result;
    std::string error;
    auto window = vitrelle::tools::GlxWindow::Create(1920, 1080, &error);
    if (!window) return result;
    const auto begin = Clock::now();
    auto engine = PhotoEngine(folder, 1920, 1080);
    const auto* photos = dynamic_cast<const vitrelle::PhotoScope*>(engine->scope.get());
    if (photos == nullptr) return result;
    for (const auto end = begin + std::chrono::seconds(seconds); Clock::now() < end;) {
        if (engine->RenderFrame(4 | vitrelle::kFlagMirrorsOn)) window->SwapBuffers();
        if (result.firstPictureSeconds < 0 && photos->slots.Loaded() > 0) result.firstPictureSeconds = SecondsSince(begin);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.filled = photos->slots.Loaded();
    result.ok = 1;
    return result;
}

void BM_LargeHeic(benchmark::State& state, const char* name, bool mixed) {
    const Fixture& photos = Photos();
    const Progress progress(std::string("BM_LargeHeic/") + name, state);
    if (photos.largeHeics != 30) return state.SkipWithError("cannot make the HEICs (convert, heif-enc)");
    constexpr int kSeconds = 60;
    LargeRun result;
    long peakKb = 0, saverPeakKb = 0;
    double cores = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) return state.SkipWithError("no pipe");
        const auto begin = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const LargeRun r = RunLargeInThisProcess(mixed ? photos.MixedTree() : photos.HeicTree(), kSeconds);
            if (write(fds[1], &r, sizeof(r)) != sizeof(r)) _exit(1);
            _exit(0);
        }
        close(fds[1]);
        std::atomic<bool> done{false};
        std::thread sampler([&] {
            while (!done) {
                const long saver = RssKb(pid);
                peakKb = std::max(peakKb, TreeRssKb(pid));
                saverPeakKb = std::max(saverPeakKb, saver);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        if (read(fds[0], &result, sizeof(result)) != sizeof(result)) result.ok = 0;
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        done = true;
        sampler.join();
        getrusage(RUSAGE_CHILDREN, &after);
        const auto cpu = [](const rusage& u) {
            return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        };
        cores = (cpu(after) - cpu(before)) / SecondsSince(begin);
        if (!result.ok) return state.SkipWithError("no X display: run under xvfb-run");
        state.SetIterationTime(result.firstPictureSeconds);
    }
    state.counters["first_picture_ms"] = result.firstPictureSeconds * 1000.0;
    state.counters["filled_in_60s"] = result.filled;
    state.counters["peak_rss_with_decoders_MB"] = double(peakKb) / 1024.0;
    state.counters["saver_peak_rss_MB"] = double(saverPeakKb) / 1024.0;
    state.counters["cores"] = cores;
}
BENCHMARK_CAPTURE(BM_LargeHeic, heic_30, "heic_30", false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargeHeic, mixed_60, "mixed_60", true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One photo to its square, in this process, against a tool's run on the
// same file: the tool's time over the same number of runs is a counter.
void Decode(benchmark::State& state, const std::string& name, const std::string& path, const std::string& tool) {
    const Progress progress(name, state);
    if (path.empty() || !std::filesystem::exists(path)) return state.SkipWithError("no picture (cwebp, heif-enc)");
    vitrelle::SquarePicture picture;
    for (auto _ : state) {
        if (vitrelle::DecodeSquarePicture(path.c_str(), 1024, &picture) != vitrelle::PictureFailure::None)
            return state.SkipWithError("the picture does not decode");
    }
    const int runs = 10;
    const Progress toolProgress(name + ": " + tool.substr(0, tool.find(' ')) + ", " + std::to_string(runs) + " runs");
    const auto begin = Clock::now();
    for (int i = 0; i < runs; ++i)
        if (Run(tool) != 0) return state.SkipWithError(("the tool failed: " + tool).c_str());
    state.counters["tool_ms"] = SecondsSince(begin) * 1000.0 / runs;
    // The same file through the decoder program, as the saver decodes it:
    // what a process of its own costs a picture is this less the time above.
    const vitrelle::DecoderProgram program = {VITRELLE_DECODER_PATH};
    const auto programBegin = Clock::now();
    for (int i = 0; i < runs; ++i)
        if (vitrelle::DecodeInDecoderProgram(program, path.c_str(), 1024, &picture, nullptr) !=
            vitrelle::PictureFailure::None)
            return state.SkipWithError("the decoder program failed");
    state.counters["program_ms"] = SecondsSince(programBegin) * 1000.0 / runs;
    state.counters["side"] = picture.side;
}

void BM_DecodeJpeg(benchmark::State& state) {
    const std::string& photo = Photos().photos.at(0);
    // The scale and crop the decoder itself chooses: 3000 lines to 1500.
    Decode(state, "BM_DecodeJpeg", photo, "djpeg -scale 1/2 -crop 1500x1500+250+0 -outfile /dev/null " + photo);
}
void BM_DecodeWebp(benchmark::State& state) {
    const std::string& webp = Photos().webp;
    Decode(state, "BM_DecodeWebp", webp, "dwebp " + webp + " -crop 500 0 3000 3000 -scale 1024 1024 -ppm -o /dev/null");
}
void BM_DecodeHeic(benchmark::State& state) {
    const Fixture& photos = Photos();
    Decode(state, "BM_DecodeHeic", photos.heic, "heif-convert " + photos.heic + " " + photos.root + "/out.png");
}
// The largest sequential JPEG taken, as a 200-megapixel phone's photo and
// more: 20000 x 12500 (250 megapixels, quality 90), made once. The decoder
// scales it by 1/8 while it decodes and stops below the square.
void BM_DecodeJpeg250Megapixels(benchmark::State& state) {
    static const std::string path = [] {
        const std::string file = Photos().root + "/phone-250mp.jpg";
        const Progress making("making a 20000 x 12500 JPEG");
        const std::vector<uint8_t> jpeg = vitrelle::test::MakeJpegFromRows(
            20000, 12500, 3, JCS_RGB, JCS_YCbCr, false, 90, [](int y, uint8_t* rgb) {
                for (int x = 0; x < 20000; ++x) {
                    rgb[x * 3] = uint8_t(x * 7 + y);
                    rgb[x * 3 + 1] = uint8_t(x ^ y);
                    rgb[x * 3 + 2] = uint8_t(y * 3);
                }
            });
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        return file;
    }();
    Decode(state, "BM_DecodeJpeg250Megapixels", path, "djpeg -scale 1/8 -crop 1562x1562+469+0 -outfile /dev/null " + path);
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg250Megapixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWebp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHeic)->Unit(benchmark::kMillisecond);

// 3,000 frames at a simulated 30 frames per second (a picture replaced
// every 5 s of it from 300 photos), each timed with glFinish.
void BM_FrameTime(benchmark::State& state, const char* name, int entries) {
    const Fixture& photos = Photos();
    const Progress progress(std::string("BM_FrameTime/") + name, state);
    std::string error;
    auto window = vitrelle::tools::GlxWindow::Create(1280, 720, &error);
    if (!window) return state.SkipWithError("no X display: run under xvfb-run");
    vitrelle::system::SimulatedPerfCounter counter(1000000000);
    vitrelle::system::SetPerfCounter(&counter);
    std::vector<double> ms;
    for (auto _ : state) {
        vitrelle::EngineSeams seams;
        vitrelle::UserPhotoOptions order;
        order.decoder = VITRELLE_DECODER_PATH;
        seams.factory = vitrelle::UserPhotoScopeFactory(photos.Tree(entries), order);
        seams.scopeType = 2;
        seams.fixedSeed = true;
        seams.seed = 3;
        auto engine = std::make_unique<vitrelle::ScopeEngine>(1280, 720, 4, seams);
        // The first 10 s fill the slots; the frames after them are timed.
        for (int frame = 1; frame <= 3300; ++frame) {
            counter.Set(int64_t(frame) * 1000000000 / 30);
            const auto begin = Clock::now();
            if (engine->RenderFrame(4 | vitrelle::kFlagMirrorsOn)) window->SwapBuffers();
            glFinish();
            if (frame > 300) ms.push_back(SecondsSince(begin) * 1000.0);
            if (frame <= 300) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    vitrelle::system::SetPerfCounter(nullptr);
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
}
BENCHMARK_CAPTURE(BM_FrameTime, replacing_300, "replacing_300", 300)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameTime, unchanging_30, "unchanging_30", 30)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
