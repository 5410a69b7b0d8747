/*
 * Renders scripted scenes through the engine and checks the glow: what is captured into the
 * luminance texture, how the overlay adds and magnifies it, and which GL state both steps leave.
 * Each test opens its context before Make, which already issues GL calls, then gives the scope a
 * draw lambda and calls Frame. Results come from the glow texture or from the back buffer. Tests
 * that compare with and without glow render a plain frame first and then switch usesGlow on in the
 * same scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/gl_headers.h"
#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "system/perf_counter.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/gl_harness.h"
#include "tests/support/picture.h"
#include "tests/support/test_scope.h"

namespace vitrelle {
namespace {

using test::Picture;
using test::TestScope;

constexpr int kSize = 256;

// The 0xAB fill makes a read-back that wrote nothing differ from both black and the expected red.
// The glow texture stays bound afterwards.
std::vector<uint8_t> GlowTexels() {
    std::vector<uint8_t> texels(size_t(kGlowSize) * kGlowSize, 0xAB);
    glBindTexture(GL_TEXTURE_2D, Engine().glowTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

class GlowTest : public test::EngineTest {
protected:
    // Fixes the mirror at index 0 so that the layout does not vary between tests, and clears to
    // black so that undrawn pixels read zero. The scope is fetched through TestScope::last, so
    // only after MakeEngine has run.
    TestScope& Make(int width, int height) {
        MakeEngine(width, height, Seams(&test::TestScopeFactory)).SetMirror(0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        return *TestScope::last;
    }
};

TEST_F(GlowTest, TextureHoldsTheRedOfTheCapturedCorner) {
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    TestScope& scope = Make(kSize, kSize);
    scope.usesGlow = true;
    scope.draw = [](TestScope&) { test::DrawPlane(0.8f, 0.4f, 0.2f); };
    Frame();
    const std::vector<uint8_t> texels = GlowTexels();
    // Red 0.8 is 0.8 * 255 = 204, give or take one. Green would read 102 and blue 51, so a texture
    // taken from another channel fails.
    const long red = std::count_if(texels.begin(), texels.end(), [](uint8_t v) { return v >= 203 && v <= 205; });
    EXPECT_GT(red, long(texels.size() * 95 / 100));
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
}

TEST_F(GlowTest, SmallWindowsLeaveTheCornerOutsideZero) {
    VITRELLE_GL_CONTEXT(gl, 100, 80);
    TestScope& scope = Make(100, 80);
    scope.usesGlow = true;
    scope.draw = [](TestScope&) { test::DrawPlane(0.8f, 0.4f, 0.2f); };
    // Several captures in a row, so that anything a later frame puts outside the window's area
    // would show too.
    for (int frame = 0; frame < 3; ++frame) Frame();
    const std::vector<uint8_t> texels = GlowTexels();
    int outsideLit = 0, insideRed = 0;
    for (int y = 0; y < kGlowSize; ++y)
        for (int x = 0; x < kGlowSize; ++x) {
            const uint8_t v = texels[size_t(y) * kGlowSize + x];
            // The window covers only texels with x < 100 and y < 80. Beyond them even a value of 1
            // counts as lit.
            if (x >= 100 || y >= 80) outsideLit += v != 0;
            else insideRed += v >= 203 && v <= 205;
        }
    EXPECT_EQ(outsideLit, 0);
    // At least nine tenths of the 8000 covered texels, that is more than 7200.
    EXPECT_GT(insideRed, 100 * 80 * 9 / 10);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlowTest, OverlayAddsTheLayersAdditively) {
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    TestScope& scope = Make(kSize, kSize);
    scope.draw = [](TestScope&) { test::DrawPlane(0.1f, 0.1f, 0.1f); };
    Frame();
    // A point off the centre and off both axes; grey 0.1 gives 25.5, read as 26.
    const test::Rgba plain = Picture::Read(gl, GL_BACK).At(kSize / 2 + 40, kSize / 2 + 10);
    EXPECT_NEAR(plain.r, 26, 1);

    // Twenty layers of alpha 0.2 down to 0.01 add 2.1 times the luminance.
    scope.usesGlow = true;
    Frame();
    const test::Rgba glowing = Picture::Read(gl, GL_BACK).At(kSize / 2 + 40, kSize / 2 + 10);
    // 26 + 54.6 = 80.6, so 77 to 84 passes. The tolerance takes up the rounding of twenty separate
    // blends.
    EXPECT_NEAR(glowing.r, 26 + 2.1 * 26, 4);
    // A luminance texture adds the same amount to each channel, so grey must stay grey.
    EXPECT_NEAR(glowing.g, glowing.r, 1);
    EXPECT_NEAR(glowing.b, glowing.r, 1);
}

TEST_F(GlowTest, OverlayMagnifiesAboutTheCentre) {
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    TestScope& scope = Make(kSize, kSize);
    // A white disc of radius 0.5 around the apex: magnified at most 1 / 0.24.
    scope.draw = [](TestScope&) {
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_TRIANGLES);
        glVertex2f(0.0f, 0.0f);
        glVertex2f(0.0f, -0.5f);
        glVertex2f(0.5f, 0.0f);
        glEnd();
    };
    Frame();
    const Picture plain = Picture::Read(gl, GL_BACK);
    scope.usesGlow = true;
    Frame();
    const Picture glowing = Picture::Read(gl, GL_BACK);
    // Both radii lie outside the plain shape, which ends at 0.5, so light found there can come
    // only from magnified layers.
    for (double radius : {1.0, 1.25}) {
        EXPECT_EQ(plain.AtScene(radius, 0.0).r, 0) << radius;
        EXPECT_GT(glowing.AtScene(radius, 0.0).r, 8) << radius;
        EXPECT_GT(glowing.AtScene(0.0, -radius).r, 8) << radius;
    }
    // The largest magnification carries the edge to 0.5 / 0.24, about 2.08; at 2.6 nothing may be
    // lit.
    EXPECT_EQ(glowing.AtScene(2.6, 0.0).r, 0);
    EXPECT_EQ(glowing.AtScene(0.0, 2.6).r, 0);
}

TEST_F(GlowTest, StateAfterCaptureGlow) {
    VITRELLE_GL_CONTEXT(gl, 200, 150);
    TestScope& scope = Make(200, 150);
    scope.draw = [](TestScope&) { test::DrawPlane(0.0f, 1.0f, 0.0f); };
    Frame();
    // Set after the green frame and unlike it, so the last check can tell a cleared window from
    // leftover scene pixels.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    engine_->CaptureGlow();
    GLint viewport[4], bound = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 150);
    EXPECT_EQ(GLuint(bound), Engine().glowTexture);
    const Picture p = Picture::Read(gl, GL_BACK);
    // The clear colour reads back as 51, 102, 153. No pixel may differ: the capture leaves the
    // whole window cleared with the colour in force.
    EXPECT_EQ(p.Count([](test::Rgba c) { return c.r != 51 || c.g != 102 || c.b != 153; }), 0);
}

TEST_F(GlowTest, StateAfterTheOverlayWithAndWithoutLayers) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    Make(64, 64);
    Frame();
    // A white glow texture, so any layer drawn would show.
    const std::vector<uint8_t> white(size_t(kGlowSize) * kGlowSize, 255);
    glBindTexture(GL_TEXTURE_2D, Engine().glowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kGlowSize, kGlowSize, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, white.data());

    // Zero layers must leave the same state as twenty, although nothing is drawn.
    for (int layers : {0, 20}) {
        SCOPED_TRACE(layers);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Switched on beforehand so that the overlay has to turn coordinate generation off itself.
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glMatrixMode(GL_PROJECTION);
        GLfloat projection[16], modelview[16], after[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A turned modelview, since an identity matrix would not reveal an overlay that loads
        // identity and fails to restore.
        glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

        engine_->DrawGlowOverlay(layers, kGlowInsetStep);

        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
        // Starts at -1, so a query that wrote nothing cannot pass for texture 0.
        GLint bound = -1, mode = 0, src = 0, dst = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        // Compared exactly: the matrices must come back as they were, not merely close.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], modelview[i]);
        glGetFloatv(GL_PROJECTION_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], projection[i]);

        const int lit = Picture::Read(gl, GL_BACK).Count(test::NotBlack);
        if (layers == 0) EXPECT_EQ(lit, 0);
        else EXPECT_EQ(lit, 64 * 64);  // the overlay covers the whole window
    }
}

}  // namespace
}  // namespace vitrelle
