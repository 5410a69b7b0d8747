/*
 * Wraps an engine factory so that each engine it makes sits behind a renderer that forwards every
 * call and tallies frames in a FrameCount. The caller owns that tally, so the rate can still be
 * printed after the engine is destroyed.
 */
#include "app/frame_stats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "system/perf_counter.h"

namespace vitrelle::app {
namespace {

class CountingRenderer : public shell::FrameRenderer {
public:
    CountingRenderer(std::unique_ptr<FrameRenderer> engine, FrameCount* count)
        : engine_(std::move(engine)), count_(count) {}
    bool RenderFrame(uint32_t flags) override {
        // The clock is read before the engine draws, so the first frame's own drawing time counts;
        // a frame is counted even when the engine returns false.
        if (count_->frames++ == 0) count_->firstFrame = system::SystemSeconds();
        return engine_->RenderFrame(flags);
    }
    void Resize(int width, int height) override { engine_->Resize(width, height); }

private:
    std::unique_ptr<FrameRenderer> engine_;
    FrameCount* count_;
};

}  // namespace

shell::FrameRendererFactory Counted(shell::FrameRendererFactory factory, FrameCount* count) {
    return [factory, count](int width, int height, uint32_t scopeTypes) -> std::unique_ptr<shell::FrameRenderer> {
        std::unique_ptr<shell::FrameRenderer> engine = factory(width, height, scopeTypes);
        // A null engine goes back unwrapped, so the caller still sees the failure.
        if (!engine) return engine;
        return std::make_unique<CountingRenderer>(std::move(engine), count);
    };
}

void PrintFrameStatsIfAsked(const FrameCount& count) {
    const char* stats = std::getenv("VITRELLE_FRAME_STATS");
    if (stats == nullptr || std::strcmp(stats, "1") != 0) return;
    // Without a frame, firstFrame is still 0 and the difference would be the counter's whole
    // reading.
    const double seconds = count.frames > 0 ? system::SystemSeconds() - count.firstFrame : 0.0;
    std::fprintf(stderr, "vitrelle: %llu frames in %.1f s: %.1f frames per second\n",
                 (unsigned long long)count.frames, seconds, seconds > 0 ? double(count.frames) / seconds : 0.0);
}

}  // namespace vitrelle::app
