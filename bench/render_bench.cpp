// Frame cost of the Platonic Solids kaleidoscope on a real context (run under
// Xvfb) and simulated time: the whole RenderFrame with swap at two sizes; a
// glow frame and a plain frame on each glow path at the sizes users have; and
// the engine's CPU part alone (AnimateStep plus CompileSceneList, no replay).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/scope_engine.h"
#include "scopes/platonic_scope.h"
#include "system/perf_counter.h"
#include "tools/glx_window.h"

namespace {

struct Rig {
    std::unique_ptr<vitrelle::tools::GlxWindow> window;
    vitrelle::system::SimulatedPerfCounter counter{1000000000};
    std::unique_ptr<vitrelle::ScopeEngine> engine;

    Rig(int width, int height, vitrelle::GlowRequest glow = vitrelle::GlowRequest::kLayers) {
        std::string error;
        window = vitrelle::tools::GlxWindow::Create(width, height, &error);
        if (!window) return;
        vitrelle::system::SetPerfCounter(&counter);
        vitrelle::EngineSeams seams;
        seams.fixedSeed = true;
        seams.seed = 1;
        seams.glow = glow;
        engine = std::make_unique<vitrelle::ScopeEngine>(width, height, 1, seams);
        for (int i = 0; i < 300; ++i) {  // past the first transitions
            Step();
            if (engine->RenderFrame(vitrelle::kFlagMirrorsOn | 1)) window->SwapBuffers();
        }
    }
    ~Rig() {
        engine.reset();
        vitrelle::system::SetPerfCounter(nullptr);
    }
    void Step() { counter.Advance(33333333); }
    void Frame() {
        Step();
        if (engine->RenderFrame(vitrelle::kFlagMirrorsOn | 1)) window->SwapBuffers();
        glFinish();
    }
};

void BM_RenderFrame(benchmark::State& state) {
    Rig rig(int(state.range(0)), int(state.range(1)));
    if (!rig.engine) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    for (auto _ : state) rig.Frame();
}
BENCHMARK(BM_RenderFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The same scene with glow on or off, on one path: the mood is held (no more
// transitions), trails off, so every frame is a full one of the same kind.
void BM_GlowOrPlainFrame(benchmark::State& state, vitrelle::GlowRequest path, bool glow, int width, int height) {
    Rig rig(width, height, path);
    if (!rig.engine) {
        state.SkipWithError("no X display (or one too small): run under xvfb-run with a 3840x2160 screen");
        return;
    }
    vitrelle::PlatonicScope& scope = *vitrelle::PlatonicScope::current;
    scope.transitionStep = 0;
    scope.transitionLength = 1 << 30;
    scope.trails = false;
    scope.glow = glow;
    for (int i = 0; i < 5; ++i) rig.Frame();
    for (auto _ : state) rig.Frame();
}

const int kRegistered = [] {
    struct Size {
        int width, height;
    };
    for (const bool glow : {true, false})
        for (const vitrelle::GlowRequest path : {vitrelle::GlowRequest::kLayers, vitrelle::GlowRequest::kComposite})
            for (const Size size : {Size{640, 480}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1440},
                                    Size{3840, 2160}}) {
                const std::string name = std::string(glow ? "GlowFrame/" : "PlainFrame/") +
                                         (path == vitrelle::GlowRequest::kLayers ? "layers/" : "composite/") +
                                         std::to_string(size.width) + "x" + std::to_string(size.height);
                benchmark::RegisterBenchmark(name.c_str(), BM_GlowOrPlainFrame, path, glow, size.width, size.height)
                    ->Unit(benchmark::kMillisecond);
            }
    return 0;
}();

void BM_EngineCpu(benchmark::State& state) {
    Rig rig(320, 240);
    if (!rig.engine) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        rig.Step();
        rig.engine->AnimateStep();
        rig.engine->CompileSceneList();
    }
}
BENCHMARK(BM_EngineCpu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
