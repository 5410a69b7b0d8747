#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "scopes/platonic_scope.h"
#include "system/perf_counter.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/gl_harness.h"
#include "tests/support/scripted_random.h"

namespace vitrelle {
namespace {

using test::ScriptedRandom;

// UnitRandom for a scripted 15-bit number.
double U(int n) { return n * double(kUnitRandomScale); }

constexpr int kHalf = 16384;   // U = 0.50001526
constexpr int kTop = 32767;    // U = 1 - 2^-30

TEST(HsvToRgb, HexconeSectorsGreyAndWrap) {
    struct Case {
        float h, s, v;
        Rgb expected;
    };
    const Case table[] = {
        {0.0f, 1.0f, 1.0f, {1, 0, 0}},          // sector 0
        {1.0f / 6, 1.0f, 1.0f, {1, 1, 0}},      // sector 1 starts at yellow
        {0.25f, 1.0f, 1.0f, {0.5f, 1, 0}},      // sector 1: q falls
        {0.5f, 1.0f, 1.0f, {0, 1, 1}},          // sector 3 starts at cyan
        {2.0f / 3, 1.0f, 0.5f, {0, 0, 0.5f}},   // sector 4 starts at blue
        {0.75f, 1.0f, 1.0f, {0.5f, 0, 1}},      // sector 4: t rises
        {5.0f / 6, 0.5f, 1.0f, {1, 0.5f, 1}},   // sector 5 at magenta, half saturated
        {0.375f, 1.0f, 1.0f, {0, 1, 0.25f}},    // sector 2: t rises
        {0.3f, 0.0f, 0.4f, {0.4f, 0.4f, 0.4f}}, // no saturation: grey
        {1.0f, 1.0f, 1.0f, {1, 0, 0}},          // 360 degrees converts like 0
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.h);
        const Rgb rgb = HsvToRgb(c.h, c.s, c.v);
        EXPECT_NEAR(rgb.r, c.expected.r, 1e-5);
        EXPECT_NEAR(rgb.g, c.expected.g, 1e-5);
        EXPECT_NEAR(rgb.b, c.expected.b, 1e-5);
    }
}

class PlatonicMoodTest : public test::EngineTest {
protected:
    void TearDown() override {
        scope_.reset();
        EngineTest::TearDown();
    }
    // An engine without a scope, then a Platonic scope built on it.
    PlatonicScope& MakeScope() {
        scope_ = std::make_unique<PlatonicScope>(&MakeEngine(64, 64, Seams(&test::NoScopeFactory)));
        return *scope_;
    }

    std::unique_ptr<PlatonicScope> scope_;
};

TEST_F(PlatonicMoodTest, ConstructionDrawsTheMoodInOrder) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    // spin, hue centre, hue half-width, saturation max, min, value max, min,
    // stretch, uniform, uniform shape, blend, trails, glow.
    std::unique_ptr<PlatonicScope> scope;
    {
        MakeEngine(64, 64, Seams(&test::NoScopeFactory));
        ScriptedRandom script{kHalf, 0, kTop, 0, kTop, kTop, 0, kHalf, 0, kTop, kTop, 0, kHalf};
        scope = std::make_unique<PlatonicScope>(engine_.get());
        EXPECT_EQ(script.drawn(), 13u);
    }
    const PlatonicScope& p = *scope;
    EXPECT_EQ(PlatonicScope::current, scope.get());
    EXPECT_EQ(p.solidSize, 0.1111f);
    EXPECT_EQ(p.spin, float(U(kHalf)));
    EXPECT_EQ(p.hueMin, float(0.5 - 0.5 * U(kTop)));
    EXPECT_EQ(p.hueMax, float(0.5 + 0.5 * U(kTop)));
    EXPECT_NEAR(p.hueMax, 1.0f, 1e-7);
    EXPECT_EQ(p.saturationMax, 0.5f);
    EXPECT_EQ(p.saturationMin, 0.5f);  // U just under 1 times 0.5
    EXPECT_EQ(p.valueMax, 1.0f);
    EXPECT_EQ(p.valueMin, 0.0f);
    EXPECT_NEAR(p.stretch, 3.0000916f, 1e-6);
    EXPECT_TRUE(p.uniform);
    EXPECT_EQ(p.uniformShape, 3);
    EXPECT_FALSE(p.blend);
    EXPECT_TRUE(p.trails);
    EXPECT_FALSE(p.glow);
    EXPECT_EQ(p.transitionStep, 0);
    EXPECT_EQ(p.transitionLength, 0);

    // A second scope of the type takes over `current`.
    PlatonicScope newer(engine_.get());
    EXPECT_EQ(PlatonicScope::current, &newer);
}

TEST_F(PlatonicMoodTest, TransitionOfLengthOneReachesItsTargetsOnTheSecondCall) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& p = MakeScope();
    p.solidSize = 0.1111f;
    p.spin = 0.5f;
    p.stretch = 3.5f;
    p.hueMin = 0.2f;
    p.hueMax = 0.4f;
    p.saturationMin = 0.1f;
    p.saturationMax = 0.5f;
    p.valueMin = 0.1f;
    p.valueMax = 0.9f;
    p.uniformShape = 2;
    p.blend = false;
    {
        // length, uniform, mirror?, blend?, blend coin, trails, glow,
        // stretch? target, size? target, spin? (no), hue centre, half-width,
        // saturation max, min, value max, min.
        ScriptedRandom script{0, kTop, kTop, 0, 0, 0, kTop, 0, kHalf, 0, 0, kTop, 0, kTop, kTop, kHalf, 0, kTop};
        p.StepTransition();
        EXPECT_EQ(script.drawn(), 18u);
    }
    EXPECT_EQ(p.transitionLength, 1);
    EXPECT_EQ(p.transitionStep, 0);
    EXPECT_FALSE(p.uniform);
    EXPECT_EQ(p.uniformShape, 0);
    EXPECT_TRUE(p.blend);
    EXPECT_TRUE(p.trails);
    EXPECT_FALSE(p.glow);
    // s = 0 on the starting call: nothing has moved yet.
    EXPECT_EQ(p.stretch, 3.5f);
    EXPECT_EQ(p.hueMax, 0.4f);
    EXPECT_EQ(p.valueMax, 0.9f);

    {
        ScriptedRandom none;
        p.StepTransition();
        EXPECT_EQ(none.drawn(), 0u);
    }
    EXPECT_FLOAT_EQ(p.stretch, float(3 * U(kHalf)));  // above 3: heads for [0, 3]
    EXPECT_FLOAT_EQ(p.solidSize, 0.0f);                // at 0.1111: heads small
    EXPECT_FLOAT_EQ(p.spin, 0.5f);                     // no change drawn
    EXPECT_NEAR(p.hueMin, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(p.hueMax, float(0.5 + 0.5 * U(kTop)));
    EXPECT_FLOAT_EQ(p.saturationMax, float(0.7 + 0.3 * U(kTop)));  // below 0.7: heads high
    EXPECT_FLOAT_EQ(p.saturationMin, float(U(kHalf) * float(0.7 + 0.3 * U(kTop))));
    // The new hue range is wider than 0.5, so value heads high even from 0.9.
    EXPECT_FLOAT_EQ(p.valueMax, 0.7f);
    EXPECT_FLOAT_EQ(p.valueMin, float(U(kTop) * 0.7f));

    // The third call starts the next transition from the values reached.
    ScriptedRandom next{kTop};
    p.StepTransition();
    EXPECT_EQ(p.transitionStep, 0);
    EXPECT_EQ(p.transitionLength, 120);
    EXPECT_GT(next.drawn(), 10u);
}

TEST_F(PlatonicMoodTest, TargetsHeadAwayFromWhereTheyStand) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& p = MakeScope();
    struct Case {
        float stretch, size, spin, valueMax, saturationMax;
        float stretchTarget, sizeTarget, spinTarget, valueTarget, saturationTarget;
    };
    const double top = U(kTop);
    const float low = float(0.3 + 0.4 * top), high = float(0.7 + 0.3 * top);
    const Case table[] = {
        // Above the middle heads low, at or below heads high.
        {3.5f, 0.2f, 2.5f, 0.9f, 0.9f, float(3 * top), float(0.1111 * top), float(2 * top), float(0.7 * top), low},
        {3.0f, 0.1111f, 2.0f, 0.9f, 0.9f, float(6 * top), float(0.1111 * top), float(2 + 2 * top), float(0.7 * top),
         low},
        {0.0f, 0.05f, 0.0f, 0.5f, 0.9f, float(6 * top), float(0.1111 * (1 + top)), float(2 + 2 * top), high, low},
        // 0.7f is just below 0.7: saturation and value head high.
        {3.5f, 0.2f, 2.5f, 0.7f, 0.7f, float(3 * top), float(0.1111 * top), float(2 * top), high, high},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << c.stretch << " value " << c.valueMax);
        p.stretch = c.stretch;
        p.solidSize = c.size;
        p.spin = c.spin;
        p.valueMax = c.valueMax;
        p.saturationMax = c.saturationMax;
        p.transitionStep = p.transitionLength = 0;
        // length, uniform, mirror?, blend? (no), trails, glow, stretch? top,
        // size? top, spin? top, hue centre, half-width 0, saturation, value.
        ScriptedRandom script{0, 0, kTop, kTop, 0, 0, 0, kTop, 0, kTop, 0, kTop, 0, 0, kTop, kTop, kTop, kTop};
        p.StepTransition();
        using P = PlatonicScope;
        auto target = [&](int i) { return p.transitionStart[i] + p.transitionChange[i]; };
        EXPECT_FLOAT_EQ(target(P::kStretch), c.stretchTarget);
        EXPECT_FLOAT_EQ(target(P::kSize), c.sizeTarget);
        EXPECT_FLOAT_EQ(target(P::kSpin), c.spinTarget);
        EXPECT_FLOAT_EQ(target(P::kSaturationMax), c.saturationTarget);
        EXPECT_FLOAT_EQ(target(P::kValueMax), c.valueTarget);
    }
}

TEST_F(PlatonicMoodTest, OneTransitionInTenPicksANewMirror) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& p = MakeScope();
    engine_->SetMirror(0);
    // length, uniform, mirror? (U = 0.0999...), then the pick itself (index 6).
    ScriptedRandom script{0, 0, 3276, kTop};
    p.StepTransition();
    EXPECT_EQ(engine_->currentMirror->sectorCount, 22);
}

TEST_F(PlatonicMoodTest, PickColorUsesTheRangesAndWrapsHueOnce) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& p = MakeScope();
    p.saturationMin = p.saturationMax = 1.0f;
    p.valueMin = p.valueMax = 1.0f;
    struct Case {
        float hue;
        Rgb expected;
    };
    // Uniform moods take the upper end of each range.
    p.uniform = true;
    for (const Case& c : {Case{1.0f, {1, 0, 0}}, Case{2.0f, {1, 0, 0}}, Case{1.5f, {0, 1, 1}},
                          Case{1.7f, HsvToRgb(0.7f, 1, 1)}}) {
        SCOPED_TRACE(c.hue);
        p.hueMin = 0.0f;
        p.hueMax = c.hue;
        ScriptedRandom none;
        const Rgb rgb = p.PickColor();
        EXPECT_EQ(none.drawn(), 0u);
        EXPECT_NEAR(rgb.r, c.expected.r, 1e-5);
        EXPECT_NEAR(rgb.g, c.expected.g, 1e-5);
        EXPECT_NEAR(rgb.b, c.expected.b, 1e-5);
    }
    // Otherwise one draw per component across its range.
    p.uniform = false;
    p.hueMin = 0.5f;
    p.hueMax = 1.5f;
    p.saturationMin = 0.0f;
    ScriptedRandom script{kHalf, 0, 0};
    const Rgb grey = p.PickColor();
    EXPECT_EQ(script.drawn(), 3u);
    EXPECT_EQ(grey.r, 1.0f);
    EXPECT_EQ(grey.g, 1.0f);
    EXPECT_EQ(grey.b, 1.0f);
}

}  // namespace
}  // namespace vitrelle
