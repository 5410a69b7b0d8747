#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
using test::Rgba;
using test::TestScope;

constexpr double kPi = 3.14159265358979323846;
constexpr int kSize = 256;

void PolarVertex(double radius, double degrees, double z = 0.0) {
    const double a = degrees * kPi / 180.0;
    glVertex3d(radius * std::cos(a), radius * std::sin(a), z);
}

// A green triangle inside the 10-sector wedge (270 to 306 degrees), nearer its
// start edge, so that turned and reflected copies are told apart.
void DrawMarker(TestScope&) {
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    PolarVertex(1.2, 274);
    PolarVertex(3.2, 279);
    PolarVertex(2.2, 292);
    glEnd();
}

// A blue quad straight above the apex: outside the wedge, so clipped away.
void DrawOutsideMarker() {
    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(-0.4f, 1.6f);
    glVertex2f(0.4f, 1.6f);
    glVertex2f(0.4f, 2.4f);
    glVertex2f(-0.4f, 2.4f);
    glEnd();
}

bool Green(Rgba c) { return c.g > 128 && c.r < 64 && c.b < 64; }
bool Red(Rgba c) { return c.r > 128 && c.g < 64 && c.b < 64; }
bool Blue(Rgba c) { return c.b > 128 && c.r < 64 && c.g < 64; }

// Sector (0 to n - 1, counter-clockwise from straight down) of a scene point.
int SectorOf(double x, double y, int n) {
    double degrees = std::atan2(y, x) * 180.0 / kPi - 270.0;
    while (degrees < 0) degrees += 360.0;
    return int(degrees / (360.0 / n)) % n;
}

class RenderFrameTest : public test::EngineTest {
protected:
    // An engine with a TestScope at `mirror` (index 0 is 10 sectors).
    TestScope& Make(int width, int height, int mirror = 0) {
        MakeEngine(width, height, Seams(&test::TestScopeFactory)).SetMirror(mirror);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        return *TestScope::last;
    }
};

TEST_F(RenderFrameTest, MirrorsFillEverySectorSymmetrically) {
    for (int mirror : {0, 2, 6}) {
        VITRELLE_GL_CONTEXT(gl, kSize, kSize);
        TestScope& scope = Make(kSize, kSize, mirror);
        const int n = engine_->currentMirror->sectorCount;
        SCOPED_TRACE(n);
        scope.draw = DrawMarker;
        EXPECT_TRUE(Frame(kFlagMirrorsOn | 0x7));
        const Picture p = Picture::Read(gl, GL_BACK);

        std::vector<int> perSector(n, 0);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (Green(p.At(x, y))) ++perSector[SectorOf(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0, n)];
        const int total = p.Count(Green);
        ASSERT_GT(total, 0);
        for (int s = 0; s < n; ++s) EXPECT_GT(perSector[s], total / n / 2) << "sector " << s;

        // Reflected copies: symmetric about the vertical centre line, and
        // under a turn of two sectors, but not of one (the marker is lopsided).
        const double w = 360.0 / n;
        EXPECT_LE(p.MirrorMismatches(Green), total / 100);
        EXPECT_LE(p.RotationMismatches(Green, 2 * w), total / 100);
        EXPECT_GT(p.RotationMismatches(Green, w), total / 5);
        EXPECT_EQ(p.Count(Blue), 0);  // clipped in every copy
        EXPECT_EQ(p.Count(Red), 0);
    }
}

TEST_F(RenderFrameTest, MirrorsOffDrawOneUnclippedCopyAndTheRedWedge) {
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    TestScope& scope = Make(kSize, kSize);
    scope.draw = [](TestScope& s) {
        DrawMarker(s);
        DrawOutsideMarker();
    };
    EXPECT_TRUE(Frame(kFlagMirrorsOn));
    const int mirroredGreen = Picture::Read(gl, GL_BACK).Count(Green);

    scope.ClearLog();
    EXPECT_TRUE(Frame(0x1));
    const Picture p = Picture::Read(gl, GL_BACK);
    const int green = p.Count(Green);
    EXPECT_NEAR(green, mirroredGreen / 10.0, mirroredGreen / 50.0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (Green(p.At(x, y))) {
                EXPECT_EQ(SectorOf(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0, 10), 0);
            }
    EXPECT_GT(p.Count(Blue), 0);  // unclipped

    // The outline: start edge straight down, outer edge, end edge.
    const Vec3* c = engine_->currentMirror->wedgeCorners;
    for (double t : {0.3, 0.6}) {
        int hits = 0;
        for (const auto& [a, b] : {std::pair{c[0], c[1]}, std::pair{c[1], c[2]}, std::pair{c[2], c[0]}}) {
            int px, py;
            p.ScenePixel(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), &px, &py);
            bool red = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) red = red || Red(p.At(px + dx, py + dy));
            hits += red ? 1 : 0;
        }
        EXPECT_EQ(hits, 3) << t;
    }
    // Only lighting is restored after the outline: with nothing drawn over
    // it the colour stays red.
    scope.draw = nullptr;
    Frame(0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(scope.Count('C'), 2);  // once a frame
    EXPECT_EQ(scope.Count('M'), 0);
}

TEST_F(RenderFrameTest, CallOrderAndQuestionCounts) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    TestScope& scope = Make(64, 64);
    EXPECT_EQ(scope.Log(), "S");

    scope.ClearLog();
    Frame();
    // Frame 1 is forced full, so only KeepsTrails is asked before Animate.
    EXPECT_EQ(scope.Log(), "KADGBCMMMMMEG");
    scope.ClearLog();
    Frame();
    // From frame 2 on, a full frame also asks whether the next one keeps trails.
    EXPECT_EQ(scope.Log(), "KADGBCMMMMMEGK");

    engine_->SetMirror(6);  // 22 sectors: eleven pairs
    scope.ClearLog();
    Frame();
    EXPECT_EQ(scope.Count('M'), 11);

    // Glow: BeginDraw / EndDraw bracket the capture and the full-size draw.
    scope.keepsTrails = true;
    scope.usesGlow = true;
    engine_->SetMirror(0);
    scope.ClearLog();
    EXPECT_TRUE(Frame());
    EXPECT_EQ(scope.Log(), "KGADGBCMMMMMEBCMMMMMEG");
}

TEST_F(RenderFrameTest, MirrorImagesAndClipPlanesCanBeSwitchedOff) {
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    TestScope& scope = Make(kSize, kSize);
    scope.draw = [](TestScope&) {
        test::DrawPlane(0.0f, 1.0f, 0.0f);
    };
    const double w = 36.0;
    auto sectorFilled = [&](const Picture& p, int sector) {
        const double a = (270.0 + (sector + 0.5) * w) * kPi / 180.0;
        return Green(p.AtScene(2.0 * std::cos(a), 2.0 * std::sin(a)));
    };

    Frame();
    Picture p = Picture::Read(gl, GL_BACK);
    for (int s = 0; s < 10; ++s) EXPECT_TRUE(sectorFilled(p, s)) << s;

    scope.mirrorImages = false;
    Frame();
    p = Picture::Read(gl, GL_BACK);
    for (int s = 0; s < 10; ++s) EXPECT_EQ(sectorFilled(p, s), s % 2 == 0) << s;

    // Unclipped copies overlap: the marker above the apex shows.
    scope.mirrorImages = true;
    scope.draw = [](TestScope& s) {
        DrawMarker(s);
        DrawOutsideMarker();
    };
    Frame();
    EXPECT_EQ(Picture::Read(gl, GL_BACK).Count(Blue), 0);
    scope.clipPlanes = false;
    Frame();
    EXPECT_GT(Picture::Read(gl, GL_BACK).Count(Blue), 0);
}

// A marker that moves with every frame, at a depth that grows with it.
void DrawFrameMarker(TestScope& s) {
    const float x = -0.5f + 0.5f * float(s.animateCount);  // frames 1, 2, 3: -0, 0.5, 1 right
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3f(x + 0.1f, -2.5f, 0.0f);
    glVertex3f(x + 0.4f, -2.5f, 0.0f);
    glVertex3f(x + 0.4f, -2.2f, 0.0f);
    glVertex3f(x + 0.1f, -2.2f, 0.0f);
    glEnd();
}

TEST_F(RenderFrameTest, TrailsStartFromTheLastSwappedFrame) {
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    TestScope& scope = Make(kSize, kSize);
    scope.keepsTrails = true;
    scope.draw = DrawFrameMarker;
    auto markerAt = [](const Picture& p, int frame) { return Green(p.AtScene(-0.5 + 0.5 * frame + 0.25, -2.35)); };

    GLint drawBuffer = 0;
    EXPECT_TRUE(Frame(0));  // mirrors off: one copy, easy to find
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_BACK);
    gl.SwapBuffers();

    EXPECT_TRUE(Frame(0));
    Picture p = Picture::Read(gl, GL_BACK);
    EXPECT_FALSE(markerAt(p, 1));  // colour was cleared
    EXPECT_TRUE(markerAt(p, 2));
    gl.SwapBuffers();

    EXPECT_FALSE(Frame(0));
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_FRONT);
    p = Picture::Read(gl, GL_FRONT);
    EXPECT_FALSE(markerAt(p, 1));
    EXPECT_TRUE(markerAt(p, 2));  // frame 2's picture under frame 3's drawing
    EXPECT_TRUE(markerAt(p, 3));

    // Only depth was cleared: where frame 2 drew and frame 3 did not, the
    // depth is back at the far plane.
    int px, py;
    p.ScenePixel(0.75, -2.35, &px, &py);
    GLfloat depth = 0.0f;
    glReadPixels(px, py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    EXPECT_FALSE(Frame(0));
}

TEST_F(RenderFrameTest, TrailsWithGlowAreAlwaysFullAndAnswersApplyNextFrame) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    TestScope& scope = Make(64, 64);
    scope.keepsTrails = true;
    scope.usesGlow = true;
    for (int frame = 1; frame <= 5; ++frame) EXPECT_TRUE(Frame()) << frame;

    scope.usesGlow = false;
    scope.keepsTrails = false;
    EXPECT_TRUE(Frame());
    // Switched on during Animate: this frame was decided before, the next is a trail frame.
    scope.onAnimate = [](TestScope& s) { s.keepsTrails = true; };
    EXPECT_TRUE(Frame());
    scope.onAnimate = nullptr;
    EXPECT_FALSE(Frame());
    scope.onAnimate = [](TestScope& s) { s.keepsTrails = false; };
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Frame());
}

TEST_F(RenderFrameTest, AnimateSeesTheClockEstimate) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    TestScope& scope = Make(64, 64);
    float seen = 0.0f;
    double elapsed = -1.0;
    scope.onAnimate = [&](TestScope& s) {
        seen = s.engine->framesPerSecond;
        elapsed = s.engine->elapsedSeconds;
    };
    for (int frame = 1; frame <= 9; ++frame) {
        counter_.Advance(30000000);  // with Frame's 20 ms: 50 ms a frame
        Frame();
        EXPECT_EQ(seen, 15.0f) << frame;
        EXPECT_EQ(elapsed, 0.0);
    }
    counter_.Advance(30000000);
    Frame();
    EXPECT_EQ(seen, 17.5f);
    EXPECT_EQ(elapsed, 0.5);
}

TEST_F(RenderFrameTest, StateAfterDrawKaleidoscope) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    TestScope& scope = Make(64, 64);
    scope.draw = DrawMarker;
    Frame();
    for (bool mirrors : {true, false}) {
        engine_->mirrorsOn = mirrors;
        glLoadIdentity();
        glTranslatef(0.25f, 0.5f, -1.0f);
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        engine_->DrawKaleidoscope();
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
        GLint frontFace = 0;
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        EXPECT_EQ(frontFace, GL_CCW);
        EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
        EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
    }
}

TEST_F(RenderFrameTest, NoScopeStillRendersClearedFrames) {
    VITRELLE_GL_CONTEXT(gl, kSize, kSize);
    ScopeEngine& engine = MakeEngine(kSize, kSize, Seams(&test::NoScopeFactory));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(engine.RenderFrame(kFlagMirrorsOn));
    EXPECT_EQ(Picture::Read(gl, GL_BACK).Count(test::NotBlack), 0);
    EXPECT_TRUE(engine.RenderFrame(0));
    EXPECT_GT(Picture::Read(gl, GL_BACK).Count(Red), 0);
}

}  // namespace
}  // namespace vitrelle
