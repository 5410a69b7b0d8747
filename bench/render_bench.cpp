// Frame cost of the Platonic Solids kaleidoscope on a real context (run under
// Xvfb) and simulated time: the whole RenderFrame with swap at two sizes, and
// the engine's CPU part alone (AnimateStep plus CompileSceneList, no replay).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/scope_engine.h"
#include "system/perf_counter.h"
#include "tools/glx_window.h"

namespace {

struct Rig {
    std::unique_ptr<vitrelle::tools::GlxWindow> window;
    vitrelle::system::SimulatedPerfCounter counter{1000000000};
    std::unique_ptr<vitrelle::ScopeEngine> engine;

    Rig(int width, int height) {
        std::string error;
        window = vitrelle::tools::GlxWindow::Create(width, height, &error);
        if (!window) return;
        vitrelle::system::SetPerfCounter(&counter);
        vitrelle::EngineSeams seams;
        seams.fixedSeed = true;
        seams.seed = 1;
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
};

void BM_RenderFrame(benchmark::State& state) {
    Rig rig(int(state.range(0)), int(state.range(1)));
    if (!rig.engine) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        rig.Step();
        if (rig.engine->RenderFrame(vitrelle::kFlagMirrorsOn | 1)) rig.window->SwapBuffers();
        glFinish();
    }
}
BENCHMARK(BM_RenderFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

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
