// Loading a folder of camera photos into the Photos scope: 30 pictures of
// 4000 x 3000 pixels, as JPEG and as PNG, made once in the setup (not kept).
// Each load runs in a child process of its own on a fresh GL context (run
// under Xvfb), so that its peak resident memory is its own: the engine with
// the Photos scope reading the folder, decoding, shrinking to 1024 pixels a
// side and uploading every picture. Reported: the load time (manual time),
// the child's peak resident memory, and that peak above its memory before
// the load (GL, X and the program itself).
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/scope_engine.h"
#include "tools/glx_window.h"
#include "system/perf_counter.h"
#include "scopes/photo_scope.h"
#include "pictures/picture_file.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

namespace test = vitrelle::test;

constexpr int kPhotos = 30;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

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

// The two folders, made once by parallel child processes (so the
// benchmark's own memory never held the pictures), removed at exit.
struct Folders {
    std::unique_ptr<test::TempDir> root;  // null when it cannot be made
    std::string jpeg, png;
    Folders() {
        try {
            root = std::make_unique<test::TempDir>("photo-bench");
        } catch (const std::exception&) {
            return;
        }
        jpeg = root->Folder("jpeg");
        png = root->Folder("png");
        const int workers = 8;
        std::vector<pid_t> children;
        for (int w = 0; w < workers; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (int i = w; i < kPhotos; i += workers) {
                    const std::vector<uint8_t> pixels = PhotoPixels(i);
                    char name[32];
                    std::snprintf(name, sizeof(name), "/IMG_%04d", i);
                    test::WriteBytes(jpeg + name + ".JPG", test::MakeJpeg(kWidth, kHeight, 3, pixels, false, 90));
                    test::WriteBytes(png + name + ".png", test::MakePng(kWidth, kHeight, PNG_COLOR_TYPE_RGB, pixels));
                }
                _exit(0);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) waitpid(pid, nullptr, 0);
    }
};

const Folders& PhotoFolders() {
    static Folders folders;
    return folders;
}

long ResidentKb() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct LoadResult {
    double seconds = 0;
    long peakKb = 0, beforeKb = 0;  // resident set: the most, and before loading
    int loaded = 0, ok = 0;         // textures made; 1 when the child's result came back
};

// In the child: a context, then the Photos scope reading the folder.
LoadResult LoadInThisProcess(const std::string& folder) {
    LoadResult result;
    std::string error;
    auto window = vitrelle::platform::GlxWindow::Create(640, 480, &error);
    if (!window) return result;
    vitrelle::platform::SimulatedPerfCounter counter(1000000000);
    vitrelle::platform::SetPerfCounter(&counter);
    vitrelle::EngineSeams seams;
    seams.factory = vitrelle::UserPhotoScopeFactory(folder);
    seams.scopeType = 2;
    seams.fixedSeed = true;
    seams.seed = 1;
    result.beforeKb = ResidentKb();
    const auto begin = std::chrono::steady_clock::now();
    auto engine = std::make_unique<vitrelle::ScopeEngine>(640, 480, 4, seams);
    glFinish();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    result.peakKb = usage.ru_maxrss;
    const auto* photos = dynamic_cast<const vitrelle::PhotoScope*>(engine->scope.get());
    for (int i = 0; photos != nullptr && i < photos->photoCount; ++i)
        result.loaded += photos->photos[size_t(i)].textureName != 0;
    result.ok = 1;
    engine.reset();
    vitrelle::platform::SetPerfCounter(nullptr);
    return result;
}

LoadResult LoadInChild(const std::string& folder) {
    int fds[2];
    LoadResult result;
    if (pipe(fds) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const LoadResult r = LoadInThisProcess(folder);
        if (write(fds[1], &r, sizeof(r)) != sizeof(r)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &result, sizeof(result)) != sizeof(result)) result.ok = 0;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

void BM_LoadPhotoFolder(benchmark::State& state, bool png) {
    const Folders& folders = PhotoFolders();
    if (!folders.root) {
        state.SkipWithError("cannot make the photo folders");
        return;
    }
    LoadResult last;
    for (auto _ : state) {
        last = LoadInChild(png ? folders.png : folders.jpeg);
        if (!last.ok) {
            state.SkipWithError("no X display: run under xvfb-run");
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["photos"] = kPhotos;
    state.counters["loaded"] = last.loaded;
    state.counters["peak_rss_MB"] = double(last.peakKb) / 1024.0;
    state.counters["load_rss_MB"] = double(last.peakKb - last.beforeKb) / 1024.0;
    state.counters["ms_per_photo"] = last.seconds * 1000.0 / kPhotos;
}

BENCHMARK_CAPTURE(BM_LoadPhotoFolder, jpeg_30x4000x3000, false)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPhotoFolder, png_30x4000x3000, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
