/*
 * Runs ParlorScope inside a real engine and checks its pieces, its shapes and its pictures. Each
 * test opens a GL context, then calls Make, then either renders frames after advancing the fake
 * counter or calls the scope's own steps directly. The pieces are read straight from the scope,
 * while the closed shapes are judged by counting how many layers cover each pixel. The last tests
 * look at the finished picture's symmetry and at the GL state left by EndDraw.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "scopes/parlor_scope.h"
#include "system/perf_counter.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/gl_harness.h"
#include "tests/support/picture.h"
#include "tests/support/scripted_random.h"

namespace vitrelle {
namespace {

class ParlorScopeTest : public test::EngineTest {
protected:
    // The cast is unchecked and relies on ScopeFactory making a ParlorScope for the type given
    // here. The reference is good only as long as the engine keeps that scope.
    ParlorScope& Make(int size = 64) {
        MakeEngine(size, size, Seams(&ScopeFactory, 1, 11));
        return *static_cast<ParlorScope*>(engine_->scope.get());
    }
};

// Exact float comparison works because a piece's colour must be one of these literals unchanged;
// alpha must be exactly 1.
bool IsPieceColour(const float* c) {
    const float table[4][3] = {{0.1f, 0.1f, 1.0f}, {1.0f, 0.1f, 0.1f}, {0.1f, 1.0f, 0.1f}, {1.0f, 1.0f, 0.1f}};
    for (const auto& t : table)
        if (c[0] == t[0] && c[1] == t[1] && c[2] == t[2] && c[3] == 1.0f) return true;
    return false;
}

TEST_F(ParlorScopeTest, PiecesKeepTheirRulesPassAfterPass) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    ParlorScope& scope = Make();
    EXPECT_EQ(scope.pieces[30].phase, 1.0f);  // does not wrap by itself
    bool sawCube = false, sawRod = false;
    // Fifteen frames a second: 600 frames are two and a half passes.
    for (int frame = 0; frame <= 600; ++frame) {
        // Checked before each frame is rendered, so the first round sees the pieces as the scope's
        // start left them.
        for (int p = 0; p < ParlorScope::kPieceCount; ++p) {
            const ParlorPiece& piece = scope.pieces[p];
            ASSERT_EQ(piece.listNumber, 5 + p);
            if (p == 0) {
                // Piece 0 keeps shape 2 through every pass; the others may hold either the cube,
                // 0, or the rod, 1.
                ASSERT_EQ(piece.shapeIndex, 2) << "frame " << frame;
            } else {
                ASSERT_TRUE(piece.shapeIndex == 0 || piece.shapeIndex == 1) << "piece " << p;
            }
            sawCube |= piece.shapeIndex == 0;
            sawRod |= piece.shapeIndex == 1;
            ASSERT_TRUE(IsPieceColour(piece.diffuse)) << "piece " << p;
            ASSERT_EQ(piece.size, 0.1f);
            ASSERT_LE(piece.position.y, 0.0f);
            ASSERT_GE(piece.position.y, -2.4f);
        }
        // The counter moves before the frame: 66666667 units are a fifteenth of a second.
        counter_.Advance(66666667);
        engine_->RenderFrame(kFlagMirrorsOn | 2);
        if (frame == 0) {
            EXPECT_LT(scope.pieces[30].phase, 0.01f);  // wrapped at once
        }
    }
    EXPECT_TRUE(sawCube);
    EXPECT_TRUE(sawRod);
}

TEST_F(ParlorScopeTest, CrossingAndSpinPerFrame) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    ParlorScope& scope = Make();
    const float edge = engine_->currentMirror->edgeLength;
    // A crossing takes 16 seconds, so 25 frames a second give steps of 1 / (25 * 16) = 1/400. The
    // rates 0 and 5000 are not used as they stand: both step by 1/480, as at 30 frames a second.
    for (float fps : {0.0f, 5000.0f, 25.0f}) {
        SCOPED_TRACE(fps);
        engine_->framesPerSecond = fps;
        // A copy, because Animate changes the piece in place; the later one can be a reference.
        const ParlorPiece before = scope.pieces[12];
        scope.Animate();
        const ParlorPiece& after = scope.pieces[12];
        const float step = fps == 25.0f ? 1.0f / 400.0f : 1.0f / 480.0f;
        EXPECT_NEAR(after.phase - before.phase, step, 1e-7);
        // The spin does not depend on the frame rate.
        EXPECT_EQ(after.spinAngle - before.spinAngle, 2.0f);
        // Runs from -edge at phase 0 to 2 * edge at phase 1; phase 0.5 gives half an edge.
        EXPECT_FLOAT_EQ(after.position.x, edge * after.phase * 3.0f - edge);
    }
}

TEST_F(ParlorScopeTest, StartFixesTheFirstMirror) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    // In place before Make, since the engine draws its mirror while it is being made. The scope's
    // start must then replace that pick with the first mirror.
    test::ScriptedRandom script{32767};  // the engine's own pick: 22 sectors
    ParlorScope& scope = Make();
    EXPECT_EQ(engine_->currentMirror, &engine_->mirrorConfigs[0]);
    EXPECT_EQ(scope.pieces[1].shapeIndex, 1);
    EXPECT_EQ(scope.pieces[0].shapeIndex, 2);
    EXPECT_EQ(ParlorScope::current, &scope);
}

// Per pixel, how many times `list` covers it: drawn with additive blending of
// one step per layer, depth off, under an orthographic view turned by the
// given angles, optionally with back faces culled.
std::map<int, int> Coverage(test::GlContext& gl, GLuint list, const float* scale, float ax, float ay, bool cull) {
    // Restores the lighting, blending and culling changed below. The matrices are not part of the
    // attribute stack, so they are pushed and popped separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Source and destination are simply added, so the order in which faces are drawn does not
    // matter.
    glBlendFunc(GL_ONE, GL_ONE);
    if (cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glFrontFace(GL_CCW);
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(ax, 1, 0, 0);
    glRotatef(ay, 0, 1, 0);
    // Applied to the vertices first, then the turn by ay, then the one by ax. The scales are
    // positive, so the winding is kept.
    glScalef(scale[0], scale[1], scale[2]);
    // Each layer adds 40 to red: a pixel reading 80 was covered twice. Up to six layers, 240, stay
    // distinct in a byte.
    glColor3ub(40, 0, 0);
    glCallList(list);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    const test::Picture p = test::Picture::Read(gl, GL_BACK);
    std::map<int, int> histogram;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) ++histogram[p.At(x, y).r / 40];
    return histogram;
}

TEST_F(ParlorScopeTest, CubeAndRodAreClosedAndFaceOutwards) {
    VITRELLE_GL_CONTEXT(gl, 200, 200);
    // Called for the display lists that come with the engine; the scope itself is not needed.
    Make(200);
    using View = std::pair<float, float>;
    struct Case {
        GLuint list;
        float scale[3];
        View views[4];
    };
    // The rod runs from z = -3 to 13 at radius 0.3: squeezed to fit, and seen
    // near its axis from either end so that caps and walls both show.
    const Case cases[] = {
        {2, {0.8f, 0.8f, 0.8f}, {{30, 40}, {-35, 200}, {120, -60}, {200, 10}}},
        {3, {2.0f, 2.0f, 0.1f}, {{15, 20}, {-20, 195}, {160, 15}, {200, -170}}},
    };
    for (const Case& c : cases) {
        for (const auto& [ax, ay] : c.views) {
            SCOPED_TRACE(testing::Message() << "list " << c.list << " view " << ax << "," << ay);
            // A closed convex surface covers its silhouette twice; with the
            // back faces culled, exactly once.
            const std::map<int, int> both = Coverage(gl, c.list, c.scale, ax, ay, false);
            const std::map<int, int> front = Coverage(gl, c.list, c.scale, ax, ay, true);
            const int silhouette = both.count(2) ? both.at(2) : 0;
            EXPECT_GT(silhouette, 200);
            EXPECT_LE(both.count(1) ? both.at(1) : 0, silhouette / 50);  // edge pixels only
            // Three or four layers would mean an inner or a doubled face.
            EXPECT_EQ(both.count(3) + both.count(4), 0u);
            const int once = front.count(1) ? front.at(1) : 0;
            // A face wound the wrong way would be culled when near and kept when far, leaving
            // pixels covered zero times or twice.
            EXPECT_NEAR(once, silhouette, silhouette / 50);
            EXPECT_EQ(front.count(2) ? front.at(2) : 0, 0);
        }
    }
}

TEST_F(ParlorScopeTest, RenderedFrameIsSymmetricOnCream) {
    constexpr int kSize = 256;
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    Make(kSize);
    for (int frame = 0; frame < 60; ++frame) {
        counter_.Advance(33333333);
        ASSERT_TRUE(engine_->RenderFrame(kFlagMirrorsOn | 2));
        // The last frame is not swapped, because the back buffer read below is undefined after a
        // swap.
        if (frame < 59) gl.SwapBuffers();
    }
    const test::Picture p = test::Picture::Read(gl, GL_BACK);
    const test::Rgba corner = p.At(2, 2);
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 255);
    EXPECT_NEAR(corner.b, 230, 1);
    // Cream is 255, 255, 230; a pixel clearly darker in at least one channel belongs to a piece.
    auto piece = [](test::Rgba c) { return c.r < 200 || c.g < 200 || c.b < 180; };
    const int drawn = p.Count(piece);
    // Enough piece pixels that an empty picture cannot pass as symmetric.
    EXPECT_GT(drawn, 200);
    EXPECT_LE(p.MirrorMismatches(piece), drawn / 50);
}

TEST_F(ParlorScopeTest, StateAfterEndDraw) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    ParlorScope& scope = Make();
    // Blending, colour tracking and an odd colour are set first, so the checks after EndDraw show
    // that it resets them.
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.2f, 0.3f, 0.4f);
    scope.BeginDraw();
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat specular[4];
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    EXPECT_EQ(specular[0] + specular[1] + specular[2], 0.0f);
    scope.EndDraw();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (float c : colour) EXPECT_EQ(c, 1.0f);
}

}  // namespace
}  // namespace vitrelle
