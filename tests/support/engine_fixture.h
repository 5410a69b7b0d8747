// Base fixture for tests that create an engine: fresh process-wide engine
// state, a simulated performance counter, and the engine released at the end.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "system/perf_counter.h"

namespace vitrelle::test {

// A factory that yields no scope.
inline std::unique_ptr<Scope> NoScopeFactory(int, EngineView*) { return nullptr; }

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineStateForTest();
        previous_ = system::SetPerfCounter(&counter_);
    }
    void TearDown() override {
        engine_.reset();
        system::SetPerfCounter(previous_);
    }

    static EngineSeams Seams(ScopeFactoryFn factory = &ScopeFactory, int type = 0, uint32_t seed = 1) {
        EngineSeams seams;
        seams.factory = factory;
        seams.scopeType = type;
        seams.fixedSeed = true;
        seams.seed = seed;
        return seams;
    }

    // engine_ for a width x height window (a context must be current).
    ScopeEngine& MakeEngine(int width, int height, const EngineSeams& seams) {
        engine_ = std::make_unique<ScopeEngine>(width, height, 0, seams);
        return *engine_;
    }

    // Renders one frame `nanoseconds` after the previous one.
    bool Frame(uint32_t flags = kFlagMirrorsOn, int64_t nanoseconds = 20000000) {
        counter_.Advance(nanoseconds);
        return engine_->RenderFrame(flags);
    }

    system::SimulatedPerfCounter counter_;
    system::PerfCounter* previous_ = nullptr;
    std::unique_ptr<ScopeEngine> engine_;
};

}  // namespace vitrelle::test
