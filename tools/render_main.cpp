// vitrelle-render: renders frames of a scope without the saver, on simulated
// time, and writes them as PNG files. The same options and seed give the same
// images on the same machine. SIGINT and SIGTERM end the run between frames,
// so only complete frames are ever left behind.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scope_engine.h"
#include "pictures/picture_file.h"
#include "scopes/photo_scope.h"
#include "scopes/scope_catalogue.h"
#include "scopes/user_photo_factory.h"
#include "system/dir_search.h"
#include "system/perf_counter.h"
#include "system/stop_request.h"
#include "tools/glx_window.h"
#include "tools/png_writer.h"
#include "tools/render_options.h"

namespace {

using vitrelle::tools::RenderOptions;

// Hands the code back so that main can report and return in one statement: 2 for bad options, 1
// for every later failure.
int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "vitrelle-render: %s\n", message.c_str());
    return code;
}

// Redraws one line in place through the carriage return, and ends it with a newline once done
// equals total. With 250 of 1000, filled is 10, so 10 marks and 30 spaces follow. The product is
// taken in 64 bits to avoid overflow, and total must not be zero.
void ShowProgress(int done, int total) {
    const int width = 40;
    const int filled = int(int64_t(done) * width / total);
    std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(width - filled), ' ').c_str(), done, total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string FramePath(const RenderOptions& options, int frame) {
    return (std::filesystem::path(options.outDir) / vitrelle::tools::FrameFileName(frame)).string();
}

// A Photos/ folder that gives the Photos scope nothing to show is worth a
// word: the squares are then drawn untextured.
void WarnWithoutPhotos(const std::string& folder, const vitrelle::Scope* scope) {
    const auto* photos = dynamic_cast<const vitrelle::PhotoScope*>(scope);
    if (photos == nullptr) return;
    // One loaded texture is enough to stay silent.
    for (int i = 0; i < photos->photoCount; ++i)
        if (photos->photos[size_t(i)].textureName != 0) return;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "vitrelle-render: warning: photo folder %s is missing or not a folder; "
                     "the squares are drawn untextured\n", folder.c_str());
        return;
    }
    vitrelle::system::DirectorySearch search;
    int tga = 0;
    // Counts with the scope's own suffixes; if the search cannot start, the count stays 0 and the
    // warning is still printed.
    if (search.Start(folder, photos->files.suffixes)) {
        for (; search.HasEntry(); search.Next()) ++tga;
    }
    std::fprintf(stderr, "vitrelle-render: warning: photo folder %s: %d .tga %s found, 0 loaded "
                 "(only uncompressed 24- or 32-bit TGA files load); the squares are drawn untextured\n",
                 folder.c_str(), tga, tga == 1 ? "entry" : "entries");
}

// Nearest rank on a sorted copy, so the caller's order is kept. For 10 values, 0.5 gives index 4
// and 0.95 gives ceil(9.5) - 1 = 9. The list must not be empty, since size() - 1 would wrap, and
// fraction must be above 0.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(std::ceil(fraction * double(values.size()))) - 1);
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    RenderOptions options;
    std::string error;
    if (!vitrelle::tools::ParseRenderOptions(argc, argv, &options, &error)) return Fail(error, 2);
    if (options.help) {
        std::fputs(vitrelle::tools::RenderUsage().c_str(), stdout);
        return 0;
    }

    vitrelle::system::StopOnSignals({SIGINT, SIGTERM});
    std::error_code ec;
    // A folder that already exists is no error, and missing parents are created too.
    std::filesystem::create_directories(options.outDir, ec);
    if (ec) return Fail(options.outDir + ": " + ec.message(), 1);
    // Before any frame is rendered: an unwritable folder fails now, not at the end.
    const int firstWritten = options.every > 0 ? options.every : options.frames;
    if (!vitrelle::tools::CheckPngWritable(FramePath(options, firstWritten), &error)) return Fail(error, 1);

    // Declared before the engine, so on any return the engine is destroyed first, while the window
    // and its context still exist.
    std::unique_ptr<vitrelle::tools::GlxWindow> window =
        vitrelle::tools::GlxWindow::Create(options.width, options.height, &error);
    if (!window) return Fail(error + " (run under Xvfb, for example: xvfb-run -a vitrelle-render ...)", 1);

    // Ticks are nanoseconds here, matching the 1e9 in the frame loop. Installed before the engine
    // is built, so that the engine does not start on real time.
    vitrelle::system::SimulatedPerfCounter counter(1000000000);
    vitrelle::system::SetPerfCounter(&counter);
    // --photos: the user's pictures, as the saver's --photos, in the order
    // the seed gives, each waited for when it is due.
    vitrelle::EngineSeams seams;
    if (!options.photosDir.empty()) {
        vitrelle::UserPhotoOptions photos;
        photos.seed = options.seed;
        photos.deterministic = true;
        seams.factory = vitrelle::UserPhotoScopeFactory(options.photosDir, photos);
    }
    seams.scopeType = options.scope;
    seams.fixedSeed = true;
    seams.seed = options.seed;
    seams.glow = vitrelle::ChooseGlowRequest(options.glow, std::getenv(vitrelle::kGlowVariable),
                                             vitrelle::GlowRequest::kLayers);
    // The scope number becomes a one-bit mask, for example 3 gives 8; the flags passed to
    // RenderFrame below carry the same bit.
    auto engine = std::make_unique<vitrelle::ScopeEngine>(options.width, options.height, 1 << options.scope, seams);
    if (!engine->scope) return Fail("scope type " + std::to_string(options.scope) + " is not available", 1);
    // A user's folder says itself what it held (pictures/picture_feed.h).
    if (vitrelle::ShowsPictures(options.scope) && options.photosDir.empty())
        WarnWithoutPhotos(vitrelle::kPhotoFolder, engine->scope.get());

    const uint32_t flags = (1u << options.scope) | (options.mirrors ? vitrelle::kFlagMirrorsOn : 0u);
    // The bar relies on redrawing a terminal line, so it is left out when stderr is redirected and
    // for runs under 100 frames.
    const bool progress = isatty(STDERR_FILENO) && options.frames >= 100;
    // The cast comes first so that the whole product is computed in size_t, not int.
    std::vector<uint8_t> pixels(size_t(options.width) * options.height * 4);
    std::vector<double> frameMs;
    if (options.timing) frameMs.reserve(size_t(options.frames));

    for (int frame = 1; frame <= options.frames && !vitrelle::system::StopRequested(); ++frame) {
        // Time is computed from the frame number rather than summed, so rounding does not build
        // up: at 30 fps, frame 1 is at 33333333 and frame 3 at exactly 100000000.
        counter.Set(std::llround(frame * 1e9 / options.fps));
        const auto begin = std::chrono::steady_clock::now();
        const bool swap = engine->RenderFrame(flags);
        // With every at 25 and 100 frames, this holds for frames 25, 50, 75 and 100.
        const bool write = options.every > 0 ? frame % options.every == 0 : frame == options.frames;
        // A trail frame was drawn onto the front buffer.
        if (write) window->ReadPixels(swap ? GL_BACK : GL_FRONT, pixels.data());
        // Swapping comes after the read because the back buffer's contents are undefined once
        // swapped.
        if (swap) window->SwapBuffers();
        if (options.timing) {
            // Waits until the GL has finished the frame, otherwise the clock would measure little
            // more than queuing commands. The time includes reading pixels and swapping, but not
            // writing the PNG.
            glFinish();
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
        if (write && !vitrelle::tools::WritePng(FramePath(options, frame), options.width, options.height,
                                                pixels.data(), &error))
            return Fail(error, 1);
        if (progress && (frame % 10 == 0 || frame == options.frames)) ShowProgress(frame, options.frames);
    }
    // Checked again after the loop, so a signal that arrives during the last frame counts too. The
    // newline moves off the unfinished progress bar.
    if (vitrelle::system::StopRequested()) {
        if (progress) std::fputc('\n', stderr);
        vitrelle::system::EndByStopSignal();
    }

    if (options.timing) {
        std::printf("%d frames at %dx%d: median %.2f ms, 95th percentile %.2f ms per frame\n", options.frames,
                    options.width, options.height, Percentile(frameMs, 0.5), Percentile(frameMs, 0.95));
    }
    // The engine goes first, while its counter is still installed and the context is alive. The
    // counter is a local of main, so the global pointer to it is cleared before main returns.
    engine.reset();
    vitrelle::system::SetPerfCounter(nullptr);
    return 0;
}
