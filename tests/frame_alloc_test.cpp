// Counts operator new calls while the engine renders: after warm-up a frame
// allocates nothing, whether plain, mirrored, trailed or glowing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "system/perf_counter.h"
#include "tests/support/gl_harness.h"
#include "tests/support/test_scope.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gNewCalls{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that new[] is ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gNewCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace vitrelle {
namespace {

TEST(FrameAllocations, NonePerFrameAfterWarmUp) {
    ResetEngineStateForTest();
    system::SimulatedPerfCounter counter;
    system::PerfCounter* previous = system::SetPerfCounter(&counter);
    {
        VITRELLE_GL_CONTEXT(gl, 320, 240);
        EngineSeams seams;
        seams.factory = &test::TestScopeFactory;
        ScopeEngine engine(320, 240, 0, seams);
        test::TestScope& scope = *test::TestScope::last;
        scope.draw = [](test::TestScope&) {
            glColor3f(0.2f, 0.9f, 0.4f);
            glBegin(GL_TRIANGLES);
            glVertex2f(0.1f, -1.0f);
            glVertex2f(0.5f, -3.0f);
            glVertex2f(1.2f, -2.0f);
            glEnd();
        };
        // Cycles through plain, glowing and trail frames and all mirrors.
        scope.onAnimate = [](test::TestScope& s) {
            const int phase = (s.animateCount / 10) % 3;
            s.usesGlow = phase == 1;
            s.keepsTrails = phase == 2;
            s.engine->SetMirror(s.animateCount / 30);
        };
        auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                counter.Advance(16000000);
                const uint32_t flags = (i % 50 == 49) ? 0 : kFlagMirrorsOn;
                if (engine.RenderFrame(flags)) gl.SwapBuffers();
            }
        };
        frames(250);  // warm-up: every mirror, mode and state combination once
        gCounting = true;
        frames(400);
        gCounting = false;
        EXPECT_EQ(gNewCalls.load(), 0);

        // The counter itself works.
        gCounting = true;
        std::unique_ptr<int> probe(new int(1));
        gCounting = false;
        EXPECT_EQ(gNewCalls.load(), 1);
    }
    system::SetPerfCounter(previous);
}

}  // namespace
}  // namespace vitrelle
