/*
 * Checks the solids of a PlatonicScope against a live OpenGL context, from compiled display lists
 * up to whole rendered pictures. Each fixture test opens the context first, then builds the
 * engine. Where Respawn is tested, a scripted list replaces the random source, so the numbers must
 * stand in the order the code draws them. The last test leaves this process and compares image
 * files written by the render program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "scopes/platonic_scope.h"
#include "system/perf_counter.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/gl_harness.h"
#include "tests/support/picture.h"
#include "tests/support/scripted_random.h"
#include "tests/support/temp_dir.h"

namespace vitrelle {
namespace {

using test::ScriptedRandom;

// UnitRandom turns these into 1 - 2^-30 and 0.500015: the top of a range, and just past its
// middle.
constexpr int kTop = 32767;
constexpr int kHalf = 16384;

// 15-bit numbers that make RandomBelow(7) yield each shape index.
int ShapeDraw(int shape) { return shape * 4682 + 100; }

class PlatonicSolidsTest : public test::EngineTest {
protected:
    // The engine owns the scope, so the reference lasts only as long as engine_ keeps it. The cast
    // is unchecked and relies on these seams producing a PlatonicScope.
    PlatonicScope& Make(int size = 64, uint32_t seed = 1) {
        MakeEngine(size, size, Seams(&ScopeFactory, 0, seed));
        return *static_cast<PlatonicScope*>(engine_->scope.get());
    }
};

TEST_F(PlatonicSolidsTest, BuildShapesCompilesListsTwoToEightOnly) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    // Constructed directly on an engine without a scope, so the lists found below come from
    // BuildShapes alone. Numbers from 9 up belong to the single solids.
    PlatonicScope scope(&MakeEngine(64, 64, Seams(&test::NoScopeFactory)));
    scope.BuildShapes();
    EXPECT_FALSE(glIsList(1));
    for (GLuint list = 2; list <= 8; ++list) EXPECT_TRUE(glIsList(list)) << list;
    for (GLuint list = 9; list <= 140; ++list) EXPECT_FALSE(glIsList(list)) << list;
    for (int s = 0; s < kPlatonicShapeCount; ++s) {
        ASSERT_NE(scope.shapes[s], nullptr);
        EXPECT_EQ(scope.shapes[s]->shapeIndex, s);
    }

    // The cylinder leaves the matrix 2 further along z; callers save it.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glCallList(6);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // GL stores matrices by columns, so index 14 is the z translation.
    EXPECT_FLOAT_EQ(m[14], 2.0f);
    glLoadIdentity();
}

TEST_F(PlatonicSolidsTest, StartSpreadsPhasesAndKeepsPathsInTheWedge) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& scope = Make();
    EXPECT_EQ(scope.solids[0].phase, 0.0f);
    EXPECT_EQ(scope.solids[119].phase, 1.0f);  // does not wrap by itself
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 1.0f);
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);

    const float wedge = engine_->currentMirror->wedgeAngle;
    // Counts the solids whose first Respawn came out visible. With 120 solids at one in five about
    // 24 are expected; the bounds below accept 9 to 44.
    int respawned = 0;
    for (int i = 0; i < PlatonicScope::kSolidCount; ++i) {
        const PlatonicSolid& s = scope.solids[i];
        EXPECT_EQ(s.listNumber, 9 + i);
        EXPECT_EQ(s.diffuse[3], 1.0f);
        EXPECT_EQ(s.specular[3], 1.0f);
        if (s.shininess == 0.0f) continue;  // its Respawn drew no look
        ++respawned;
        EXPECT_TRUE(glIsList(GLuint(s.listNumber)));
        EXPECT_GE(s.shininess, 90.0f);
        EXPECT_LE(s.shininess, 120.0f);
        // From k behind the centre to k + 4 out, along a ray inside the wedge.
        const double k = std::hypot(s.pathStart[0], s.pathStart[1]);
        const double endX = s.pathStart[0] + s.pathDelta[0], endY = s.pathStart[1] + s.pathDelta[1];
        EXPECT_NEAR(std::hypot(endX, endY), k + 4.0, 1e-4);
        double degrees = std::atan2(endY, endX) * 180.0 / M_PI;
        // atan2 answers from -180 to 180, so straight down arrives as -90 and must become 270 to
        // compare with the wedge.
        if (degrees < 0) degrees += 360.0;
        EXPECT_GE(degrees, 270.0 - 1e-3);
        EXPECT_LE(degrees, 270.0 + wedge + 1e-3);
    }
    // One in five, roughly.
    EXPECT_GT(respawned, 8);
    EXPECT_LT(respawned, 45);
}

TEST_F(PlatonicSolidsTest, RespawnLooks) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& scope = Make();
    scope.uniform = false;
    scope.solidSize = 0.1111f;
    scope.stretch = 5.0f;
    scope.spin = 1.0f;
    PlatonicSolid& solid = scope.solids[3];
    // About 0.05 + 0.1111 = 0.1611, the largest size this mood allows.
    const float size = float(0.05 + (kTop * double(kUnitRandomScale)) * 0.1111f);

    struct Case {
        int shape;
        bool stretched;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, false}, Case{5, true},
                          Case{6, true}}) {
        SCOPED_TRACE(c.shape);
        // visible, stretch (top), spin, size (top), shape, hue, saturation,
        // value, specular, tilt x, tilt y, spin angle, direction 270 degrees.
        ScriptedRandom script{0, kTop, kHalf, kTop, ShapeDraw(c.shape), 0, 0, 0, 0, 0, 0, 0, 0};
        solid.Respawn();
        EXPECT_EQ(script.drawn(), 13u);
        EXPECT_TRUE(solid.visible);
        // All seven shapes use up the stretch number, hence 13 draws each, but shapes 0, 2 and 4
        // ignore it. For the others the factor is about 1 + 5 = 6, so k is about 0.967.
        const float factor = c.stretched ? float(1.0 + kTop * double(kUnitRandomScale) * 5.0f) : 1.0f;
        const float k = size * factor;
        // Straight down: the path starts k above the centre.
        EXPECT_NEAR(solid.pathStart[1], k, 1e-5);
        // The end lies at k - (2k + 4) = -(k + 4). For k = 0.967 the path runs from 0.967 down to
        // -4.967.
        EXPECT_NEAR(solid.pathDelta[1], -(2 * k + 4), 1e-5);
        EXPECT_NEAR(solid.spinRate, 0.0f, 1e-4);
        EXPECT_NEAR(solid.shininess, 93.0f, 1e-4);
    }

    // Mood stretch 0: the factor is exactly 1 for every shape.
    scope.stretch = 0.0f;
    ScriptedRandom script{0, kTop, kHalf, kTop, ShapeDraw(1), 0, 0, 0, 0, 0, 0, 0, 0};
    solid.Respawn();
    EXPECT_NEAR(solid.pathStart[1], size, 1e-6);

    // One in five is visible; a hidden one draws nothing more and keeps its look.
    const float before = solid.pathStart[1];
    {
        // The newest script answers the draws even though the one above is still alive. 6554 gives
        // 0.20002, just past one fifth, while 6553 below gives 0.19999 and shows the solid.
        ScriptedRandom hidden{6554, 0};
        solid.Respawn();
        EXPECT_EQ(hidden.drawn(), 1u);
        EXPECT_FALSE(solid.visible);
        EXPECT_EQ(solid.pathStart[1], before);
    }
    ScriptedRandom shown{6553, 0};
    solid.Respawn();
    EXPECT_TRUE(solid.visible);
}

TEST_F(PlatonicSolidsTest, UniformMoodGivesEveryRespawnTheSameLook) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& scope = Make();
    scope.uniform = true;
    scope.uniformShape = 3;
    scope.stretch = 2.0f;
    scope.spin = 1.5f;
    scope.hueMin = 0.1f;
    scope.hueMax = 0.6f;
    for (int i : {10, 20}) {
        // The leading 0 makes the solid visible; a hidden one would keep its old look. The second
        // number differs between the two solids, so a look that still depended on it would show up
        // as a difference.
        ScriptedRandom script{0, i * 100};
        scope.solids[i].Respawn();
    }
    const PlatonicSolid& a = scope.solids[10];
    const PlatonicSolid& b = scope.solids[20];
    EXPECT_EQ(a.spinRate, 1.5f);
    EXPECT_EQ(b.spinRate, 1.5f);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a.diffuse[c], b.diffuse[c]);
    // A uniform mood takes the upper end of each colour range, so hueMin plays no part.
    const Rgb top = HsvToRgb(0.6f, scope.saturationMax, scope.valueMax);
    EXPECT_EQ(a.diffuse[0], top.r);
    // k = (solidSize + 0.05) x (stretch + 1) for the uniform sphere.
    EXPECT_NEAR(std::hypot(a.pathStart[0], a.pathStart[1]), (0.1111 + 0.05) * 3.0, 1e-5);
}

TEST_F(PlatonicSolidsTest, FirstFrameWrapsSolid119AndStepsTheMood) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& scope = Make();
    EXPECT_EQ(scope.transitionLength, 0);
    engine_->RenderFrame(kFlagMirrorsOn);
    EXPECT_GE(scope.transitionLength, 1);
    // The call that starts a transition only sets its targets and length; the step count moves on
    // later calls.
    EXPECT_EQ(scope.transitionStep, 0);
    EXPECT_EQ(scope.uniformShape, 0);
    EXPECT_LT(scope.solids[119].phase, 0.01f);
    // One frame adds 1/240 here, twice the fallback step tested below. Solid 119 stood at 1.0, so
    // the same step carries it past the end and back to near 0.
    EXPECT_FLOAT_EQ(scope.solids[0].phase, 1.0f / (16.0f * 15.0f));
}

TEST_F(PlatonicSolidsTest, UnusableFrameRatesAdvanceByOne480th) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& scope = Make();
    // Zero, too fast, not a number and too slow. NAN fails every comparison, so a check that only
    // rejects rates outside a range would let it through.
    for (float fps : {0.0f, 5000.0f, NAN, 0.0005f}) {
        SCOPED_TRACE(fps);
        const float before = scope.solids[10].phase;
        const float spinBefore = scope.solids[10].spinAngle;
        engine_->framesPerSecond = fps;
        scope.Animate();
        // Holds only while solid 10 does not wrap; the four passes together add just 4/480 =
        // 0.0083 to its phase.
        EXPECT_NEAR(scope.solids[10].phase - before, 1.0f / 480.0f, 1e-7);
        EXPECT_FLOAT_EQ(scope.solids[10].spinAngle - spinBefore, scope.solids[10].spinRate);
        EXPECT_FLOAT_EQ(scope.solids[10].position.z, 3.0f * scope.solids[10].phase);
    }
}

TEST_F(PlatonicSolidsTest, LightingStateAroundTheDraw) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PlatonicScope& scope = Make();
    engine_->elapsedSeconds = 10.0;
    scope.blend = true;
    scope.BeginDraw();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    // At 10 seconds the light stands at angle 1.0 on a circle of radius 4, about (2.16, 3.37).
    EXPECT_FLOAT_EQ(scope.lightPosition[0], float(4 * std::cos(1.0)));
    EXPECT_FLOAT_EQ(scope.lightPosition[1], float(4 * std::sin(1.0)));
    EXPECT_FLOAT_EQ(scope.lightPosition[2], float(std::sin(0.51317)));
    EXPECT_EQ(scope.lightPosition[3], 1.0f);
    scope.EndDraw();
    // EndDraw takes back only the blending; lighting, culling and normalizing stay enabled.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(PlatonicSolidsTest, RenderedKaleidoscopeIsSymmetricAndNotEmpty) {
    constexpr int kSize = 256;
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    Make(kSize, 7);
    test::Picture p;
    for (int frame = 1; frame <= 120; ++frame) {
        counter_.Advance(33333333);
        const bool swap = engine_->RenderFrame(kFlagMirrorsOn | 1);
        // The picture is read before the swap, because the back buffer's contents are undefined
        // after it. When RenderFrame asks for no swap, the image is in the front buffer.
        if (frame == 120) p = test::Picture::Read(gl, swap ? GL_BACK : GL_FRONT);
        if (swap) gl.SwapBuffers();
    }
    const int lit = p.Count(test::NotBlack);
    EXPECT_GT(lit, kSize * kSize / 50);
    // Only lit against black is compared, and one mismatch per 50 lit pixels is allowed: 10000 lit
    // pixels may have 200.
    EXPECT_LE(p.MirrorMismatches(test::NotBlack), lit / 50);
}

// The renderer's path comes from the build.
std::string RunRender(const std::string& out, int seed) {
    const std::string command = std::string(VITRELLE_RENDER_PATH) + " --frames 40 --size 160x120 --seed " +
                                std::to_string(seed) + " --out " + out + " 2>&1";
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return test::ReadFile(out + "/frame-000040.png");
}

TEST(RenderTool, SameSeedSameImagesOtherSeedOtherImages) {
    test::TempDir temp("render");
    const std::string a = RunRender(temp.path() + "/a", 5);
    const std::string b = RunRender(temp.path() + "/b", 5);
    const std::string c = RunRender(temp.path() + "/c", 6);
    // Guards the comparison below, which two empty results would pass as well.
    ASSERT_GT(a.size(), 100u);
    // A PNG file starts with one non-text byte, then these three letters.
    EXPECT_EQ(a.substr(1, 3), "PNG");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_TRUE(temp.Remove());
}

}  // namespace
}  // namespace vitrelle
