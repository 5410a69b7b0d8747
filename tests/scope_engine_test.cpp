/*
 * Builds engines in a live GL context and compares GL queries, engine fields and the shared engine
 * state with expected values. Most of the engine tests pass in a factory whose scope does no
 * drawing: its Start copies what it finds into one file-wide record, which is read once the
 * constructor returns. The context has to come before the engine, and a loop that builds several
 * engines resets the shared state before each. The factory tests at the end need neither engine
 * nor context.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/random.h"
#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "scopes/parlor_scope.h"
#include "scopes/photo_scope.h"
#include "scopes/platonic_scope.h"
#include "scopes/scope_catalogue.h"
#include "system/perf_counter.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/gl_harness.h"
#include "tests/support/scripted_random.h"
#include "tests/support/test_scope.h"

namespace vitrelle {
namespace {

// What the engine had set up when the scope's Start ran, and the type asked for.
struct StartRecord {
    int starts = 0;
    // These defaults differ from the values the tests expect (type 0, depth test off, glow texture
    // 0), so a Start or factory call that never happened cannot pass.
    int typeAsked = -99;
    float framesPerSecond = 0.0f;
    bool depthTestOn = true;
    GLuint glowTexture = 1;
    int mirrorSectors = 0;
};
// Shared by the factory, Start and the tests. The start count only grows, so the record is reset
// before each engine whose count is checked.
StartRecord gRecord;

class StartRecordingScope : public Scope {
public:
    using Scope::Scope;
    // Runs while the engine is still being constructed, so it captures that moment and not the
    // finished state. It queries GL and therefore needs a current context.
    void Start() override {
        ++gRecord.starts;
        gRecord.framesPerSecond = engine->framesPerSecond;
        gRecord.depthTestOn = glIsEnabled(GL_DEPTH_TEST);
        gRecord.glowTexture = Engine().glowTexture;
        gRecord.mirrorSectors = engine->currentMirror->sectorCount;
    }
};

std::unique_ptr<Scope> RecordingFactory(int type, EngineView* engine) {
    gRecord.typeAsked = type;
    return std::make_unique<StartRecordingScope>(engine);
}

class ScopeEngineTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gRecord = StartRecord();
    }
    // Hides the base function so that a bare Seams() selects the recording scope. Tests that want
    // another scope pass its factory or call the base version.
    static EngineSeams Seams(ScopeFactoryFn factory = &RecordingFactory) { return EngineTest::Seams(factory); }
};

TEST_F(ScopeEngineTest, ProjectionAndViewportFollowTheWindow) {
    struct Case {
        int w, h;
        double aspect;
    };
    // The aspect is width / height: 1024 / 768 = 1.3333 and 152 / 112 = 1.3571. The second differs
    // from 4:3, so a fixed ratio would fail.
    for (const Case& c : {Case{1024, 768, 1.3333333333333333}, Case{152, 112, 1.3571428571428572}}) {
        SCOPED_TRACE(c.w);
        VITRELLE_GL_CONTEXT(gl, c.w, c.h);
        ResetEngineStateForTest();
        ScopeEngine engine(c.w, c.h, 0, Seams());

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.w);
        EXPECT_EQ(viewport[3], c.h);

        GLdouble projection[16], reference[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glMatrixMode(GL_PROJECTION);
        // The reference matrix is built on a pushed copy of the stack, which leaves the engine's
        // own projection in place after the pop.
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(90.0, c.aspect, 1.0, 20.0);
        glGetDoublev(GL_PROJECTION_MATRIX, reference);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection[i], reference[i], 1e-6) << i;
        // 90 degrees vertical: the y scale is 1, the x scale 1 / aspect.
        EXPECT_NEAR(projection[0], 1.0 / c.aspect, 1e-6);
        EXPECT_NEAR(projection[5], 1.0, 1e-6);
        // Depth terms for near 1 and far 20: (20 + 1) / (1 - 20) = -21 / 19, and below it 2 * 20 *
        // 1 / (1 - 20) = -40 / 19.
        EXPECT_NEAR(projection[10], -21.0 / 19.0, 1e-6);
        EXPECT_NEAR(projection[14], -40.0 / 19.0, 1e-6);
    }
}

TEST_F(ScopeEngineTest, StateRightAfterCreation) {
    VITRELLE_GL_CONTEXT(gl, 320, 240);
    ScopeEngine engine(320, 240, 7, Seams());

    EXPECT_EQ(engine.framesPerSecond, 10.0f);
    EXPECT_EQ(engine.elapsedSeconds, 0.0);
    EXPECT_TRUE(engine.mirrorsOn);
    EXPECT_EQ(engine.scopeType, 0);
    EXPECT_EQ(engine.width, 320);
    EXPECT_EQ(engine.height, 240);
    ASSERT_NE(engine.currentMirror, nullptr);

    GLint mode = 0, depthFunc = 0, hint = 0;
    GLdouble clearDepth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_EQ(hint, GL_NICEST);
    EXPECT_EQ(clearDepth, 1.0);

    // The glow texture: bound, 128 x 128, linear filters, all zero.
    const GLuint glow = Engine().glowTexture;
    EXPECT_NE(glow, 0u);
    GLint bound = 0, texWidth = 0, texHeight = 0, minFilter = 0, magFilter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), glow);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texHeight);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(texWidth, kGlowSize);
    EXPECT_EQ(texHeight, kGlowSize);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    // Filled with a non-zero byte first, so a read-back that writes nothing fails the all-zero
    // count.
    std::vector<unsigned char> texels(size_t(kGlowSize) * kGlowSize * 4, 0xAB);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 0), long(texels.size()));
    // GL keeps an error until it is asked for, so this also covers errors raised earlier during
    // construction.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ScopeEngineTest, ScopeStartsOnceBeforeDepthAndGlowWhateverTheMask) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    for (int mask : {0, 1, 2, 4, 7}) {
        SCOPED_TRACE(mask);
        ResetEngineStateForTest();
        gRecord = StartRecord();
        // The context outlives each pass and the previous engine leaves the depth test on. Without
        // this, Start would see it enabled from the second mask onwards.
        glDisable(GL_DEPTH_TEST);
        ScopeEngine engine(64, 64, mask, Seams());
        EXPECT_EQ(gRecord.typeAsked, 0);
        EXPECT_EQ(gRecord.starts, 1);
        EXPECT_EQ(gRecord.framesPerSecond, 10.0f);
        EXPECT_FALSE(gRecord.depthTestOn);
        EXPECT_EQ(gRecord.glowTexture, 0u);
        // Equal counts show that the mirror was already chosen when Start ran; the record's
        // default of 0 matches no mirror.
        EXPECT_EQ(gRecord.mirrorSectors, engine.currentMirror->sectorCount);
    }
}

TEST_F(ScopeEngineTest, SeedsTheGeneratorAndDrawsOnceForTheMirror) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    ScopeEngine engine(64, 64, 0, Seams());
    // Seed 1 yields 41 (the mirror pick, index 0), then 18467.
    EXPECT_EQ(engine.currentMirror, &engine.mirrorConfigs[0]);
    // Getting the second number of the sequence here proves that construction drew exactly one.
    EXPECT_EQ(Rand15(), 18467);
}

TEST_F(ScopeEngineTest, MirrorSelection) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    ScopeEngine engine(64, 64, 0, Seams());
    for (int i = 0; i < ScopeEngine::kMirrorConfigCount; ++i)
        EXPECT_EQ(engine.mirrorConfigs[i].sectorCount, 10 + 2 * i);

    struct Case {
        int index, sectors;
    };
    // Negative indices wrap instead of reaching outside the table.
    for (const Case& c : {Case{0, 10}, Case{6, 22}, Case{7, 10}, Case{13, 22}, Case{-1, 22}}) {
        // An empty script: SetMirror must not draw. Index 13 gives 13 - 7 = 6 and -1 wraps to 6,
        // both 10 + 2 * 6 = 22 sectors.
        test::ScriptedRandom script;
        engine.SetMirror(c.index);
        EXPECT_EQ(engine.currentMirror->sectorCount, c.sectors) << c.index;
        EXPECT_EQ(script.drawn(), 0u);
    }

    // The draw is scaled, not taken modulo 7: 4681 * 7 / 32768 is just under 1 and gives index 0,
    // 4682 just over 1 and gives index 1. The largest draw, 32767, stays at index 6.
    for (const Case& c : {Case{0, 10}, Case{32767, 22}, Case{4681, 10}, Case{4682, 12}}) {
        test::ScriptedRandom script{c.index};
        engine.PickRandomMirror();
        EXPECT_EQ(engine.currentMirror->sectorCount, c.sectors) << c.index;
        EXPECT_EQ(script.drawn(), 1u);
    }
}

TEST_F(ScopeEngineTest, TheScopeSeesTheWindowSizeAndItsChanges) {
    VITRELLE_GL_CONTEXT(gl, 320, 240);
    ScopeEngine& engine = MakeEngine(320, 240, EngineTest::Seams(&test::TestScopeFactory));
    ASSERT_NE(engine.scope, nullptr);
    const EngineView& view = *engine.scope->engine;
    // The scope holds the engine itself and not a copy, which is how it sees later size changes.
    EXPECT_EQ(&view, static_cast<const EngineView*>(&engine));
    EXPECT_EQ(view.width, 320);
    EXPECT_EQ(view.height, 240);
    EXPECT_EQ(view.sizeChanges, 0);

    struct Case {
        int w, h;
        int width, height, changes;  // what the scope sees afterwards
    };
    // The same size and sizes without pixels change nothing; a new size
    // moves the viewport and makes the next two frames full ones.
    for (const Case& c : {Case{320, 240, 320, 240, 0}, Case{0, 240, 320, 240, 0}, Case{200, -1, 320, 240, 0},
                          Case{200, 100, 200, 100, 1}, Case{200, 100, 200, 100, 1}, Case{320, 240, 320, 240, 2}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Two frames use up the forced clears left by construction or the previous row, so the
        // count checked after Resize comes from that call alone.
        Frame();
        Frame();
        ASSERT_EQ(Engine().forcedClearFrames, 0);
        const int before = view.sizeChanges;
        engine.Resize(c.w, c.h);
        EXPECT_EQ(view.width, c.width);
        EXPECT_EQ(view.height, c.height);
        EXPECT_EQ(view.sizeChanges, c.changes);
        EXPECT_EQ(Engine().forcedClearFrames, view.sizeChanges != before ? 2 : 0);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
    }
}

TEST_F(ScopeEngineTest, MissingScopeIsSurvived) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    // With no scope to start, construction still has to reach the glow texture, which is made
    // after the point where Start would run.
    ScopeEngine engine(64, 64, 0, Seams(&test::NoScopeFactory));
    EXPECT_EQ(engine.scope, nullptr);
    EXPECT_NE(Engine().glowTexture, 0u);
}

TEST(ScopeFactory, UnknownTypesYieldNoScope) {
    for (int type : {3, -1, 255}) EXPECT_EQ(ScopeFactory(type, nullptr), nullptr) << type;
}

// Each type of the catalogue is built as its own class, and the number past
// the catalogue yields nothing.
TEST(ScopeFactory, BuildsTheClassOfEachCatalogueType) {
    struct Case {
        int type;
        bool (*isItsClass)(const Scope*);
    };
    const Case cases[] = {
        {0, [](const Scope* s) { return dynamic_cast<const PlatonicScope*>(s) != nullptr; }},
        {1, [](const Scope* s) { return dynamic_cast<const ParlorScope*>(s) != nullptr; }},
        {2, [](const Scope* s) { return dynamic_cast<const PhotoScope*>(s) != nullptr; }},
    };
    // Stops before the loop if the catalogue grows without a row here, since the loop only visits
    // the rows listed.
    ASSERT_EQ(int(std::size(cases)), kScopeTypeCount) << "a catalogue type without its case here";
    for (const Case& c : cases) {
        SCOPED_TRACE(kScopeTypes[c.type].name);
        // A null engine is enough because the scope is only constructed and never started.
        const std::unique_ptr<Scope> scope = ScopeFactory(c.type, nullptr);
        ASSERT_NE(scope, nullptr);
        EXPECT_TRUE(c.isItsClass(scope.get()));
    }
    EXPECT_EQ(ScopeFactory(kScopeTypeCount, nullptr), nullptr);
}

}  // namespace
}  // namespace vitrelle
