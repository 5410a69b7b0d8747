// The glow composite (the twenty layers summed once in a corner and added as
// one quad) against the twenty layers, on real GL; and the rule that picks
// the path from the renderer's name, the variable and the option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/linux_options.h"
#include "engine/glow_choice.h"
#include "scopes/platonic_scope.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/gl_harness.h"
#include "tests/support/test_scope.h"
#include "tools/render_options.h"

namespace vitrelle {
namespace {

// What the screen shows after each frame, and whether the frame glowed.
struct Shown {
    std::vector<uint8_t> pixels;
    bool glow = false;
    bool trails = false;
};

class GlowCompositeTest : public test::EngineTest {
protected:
    // `frames` frames of the Platonic Solids scope from `seed` on the path,
    // in a context of their own: the material Mesa lights the layers with
    // is whatever the context last took in, so each run starts afresh.
    void Render(int width, int height, uint32_t seed, GlowRequest glow, int frames, std::vector<Shown>* shown) {
        VITRELLE_GL_CONTEXT(gl, width, height);
        ResetEngineStateForTest();
        counter_.Set(0);
        EngineSeams seams = Seams(&ScopeFactory, 0, seed);
        seams.glow = glow;
        MakeEngine(gl.width(), gl.height(), seams);
        for (int frame = 0; frame < frames; ++frame) {
            Shown s;
            s.trails = PlatonicScope::current->trails;
            const bool swap = Frame(kFlagMirrorsOn | 1, 33333333);
            s.glow = PlatonicScope::current->glow;
            s.pixels = gl.ReadPixels(swap ? GL_BACK : GL_FRONT);
            if (swap) gl.SwapBuffers();
            shown->push_back(std::move(s));
        }
        engine_.reset();
    }
};

// How far apart two RGBA pictures are, over the colour channels.
struct Difference {
    double psnr = INFINITY;    // dB
    double farShare = 0.0;     // of the pixels, some channel more than 16 levels apart
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double squares = 0.0;
    size_t far = 0;
    const size_t pixels = a.size() / 4;
    for (size_t p = 0; p < pixels; ++p) {
        int most = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = int(a[p * 4 + c]) - int(b[p * 4 + c]);
            squares += double(d) * d;
            most = std::max(most, std::abs(d));
        }
        far += most > 16;
    }
    Difference diff;
    const double meanSquare = squares / double(pixels * 3);
    if (meanSquare > 0.0) diff.psnr = 10.0 * std::log10(255.0 * 255.0 / meanSquare);
    diff.farShare = double(far) / double(pixels);
    return diff;
}

// Seeds whose mood glows from the start: with trails kept meanwhile (23),
// then plain (26), then trail frames drawn over the last glow frame (13).
struct GlowRun {
    uint32_t seed;
    int frames;
};
constexpr GlowRun kRuns[] = {{23, 12}, {26, 62}, {13, 100}};

TEST_F(GlowCompositeTest, ShowsWhatTheTwentyLayersShow) {
    struct Size {
        int width, height;
    };
    // A preview takes a smaller sum (128 here).
    for (const Size size : {Size{640, 480}, Size{1920, 1080}, Size{200, 150}}) {
        for (const GlowRun& run : kRuns) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " seed " << run.seed);
            std::vector<Shown> layers, composite;
            Render(size.width, size.height, run.seed, GlowRequest::kLayers, run.frames, &layers);
            Render(size.width, size.height, run.seed, GlowRequest::kComposite, run.frames, &composite);
            ASSERT_EQ(layers.size(), size_t(run.frames));
            ASSERT_EQ(composite.size(), size_t(run.frames));
            double leastPsnr = INFINITY, mostFar = 0.0;
            int glowFrames = 0, trailFrames = 0;
            for (size_t f = 0; f < layers.size(); ++f) {
                ASSERT_EQ(layers[f].glow, composite[f].glow) << f;
                glowFrames += layers[f].glow;
                trailFrames += layers[f].trails;
                const Difference diff = Compare(layers[f].pixels, composite[f].pixels);
                EXPECT_GE(diff.psnr, 45.0) << "frame " << f + 1;
                EXPECT_LE(diff.farShare, 0.001) << "frame " << f + 1;
                leastPsnr = std::min(leastPsnr, diff.psnr);
                mostFar = std::max(mostFar, diff.farShare);
            }
            EXPECT_GT(glowFrames, 10);
            if (run.seed != 26) {
                EXPECT_GT(trailFrames, 5);
            }
            std::printf("%dx%d seed %u: %d glow frames, least PSNR %.1f dB, at most %.4f %% of pixels more "
                        "than 16 levels apart\n",
                        size.width, size.height, run.seed, glowFrames, leastPsnr, mostFar * 100.0);
        }
    }
}

// The GL state a glow frame leaves for the next one, as far as the overlay
// touches it.
struct LeftState {
    std::vector<GLboolean> enabled;
    GLint blendSrc = 0, blendDst = 0, texture = 0, viewport[4] = {}, scissor[4] = {};
    GLfloat colour[4] = {}, clearColour[4] = {};
};

LeftState ReadLeftState() {
    LeftState s;
    for (GLenum cap : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING,
                       GL_SCISSOR_TEST, GL_FOG, GL_CULL_FACE})
        s.enabled.push_back(glIsEnabled(cap));
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour);
    return s;
}

// A scene that leaves most of the screen, the corner too, at the clear colour.
void DrawSquare(test::TestScope&) {
    glColor3f(1.0f, 0.8f, 0.6f);
    glRectf(0.0f, -0.5f, 0.5f, 0.0f);
}

// Also on a clear colour that is not black: the corner the sum used shows it again.
TEST_F(GlowCompositeTest, LeavesTheStateAndThePictureTheLayersLeave) {
    LeftState left[2];
    std::vector<uint8_t> pictures[2];
    for (int i = 0; i < 2; ++i) {
        VITRELLE_GL_CONTEXT(gl, 320, 256);
        ResetEngineStateForTest();
        EngineSeams seams = Seams(&test::TestScopeFactory);
        seams.glow = i == 0 ? GlowRequest::kLayers : GlowRequest::kComposite;
        MakeEngine(320, 256, seams);
        test::TestScope& scope = *test::TestScope::last;
        scope.usesGlow = true;
        scope.draw = &DrawSquare;
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        Frame();
        left[i] = ReadLeftState();
        pictures[i] = gl.ReadPixels(GL_BACK);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        engine_.reset();
    }
    EXPECT_EQ(left[1].enabled, left[0].enabled);
    EXPECT_EQ(left[1].blendSrc, left[0].blendSrc);
    EXPECT_EQ(left[1].blendDst, left[0].blendDst);
    EXPECT_EQ(left[1].texture, 0);
    EXPECT_EQ(left[0].texture, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(left[1].viewport[k], left[0].viewport[k]) << k;
        EXPECT_EQ(left[1].scissor[k], left[0].scissor[k]) << k;
        EXPECT_FLOAT_EQ(left[1].colour[k], left[0].colour[k]) << k;
        EXPECT_FLOAT_EQ(left[1].clearColour[k], left[0].clearColour[k]) << k;
    }
    const Difference diff = Compare(pictures[0], pictures[1]);
    EXPECT_GE(diff.psnr, 45.0);
    EXPECT_LE(diff.farShare, 0.001);
    // The corner is the clear colour again, plus the glow's own light there.
    const test::Rgba corner = test::PixelAt(pictures[1], 320, 5, 5);
    const test::Rgba reference = test::PixelAt(pictures[0], 320, 5, 5);
    EXPECT_NEAR(corner.r, reference.r, 2);
    EXPECT_NEAR(corner.g, reference.g, 2);
    EXPECT_NEAR(corner.b, reference.b, 2);
}

TEST(GlowChoice, SoftwareRenderersAreKnownByTheirNames) {
    struct Case {
        const char* renderer;
        bool software;
    };
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"llvmpipe", true},
                          Case{"softpipe", true}, Case{"GDI Generic", true},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          Case{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", false},
                          Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", false}, Case{"virgl (llvmpipe)", false},
                          Case{"LLVMPIPE", false}, Case{"", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.renderer ? c.renderer : "(none)");
        EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software);
        EXPECT_EQ(ResolveGlowPath(GlowRequest::kByRenderer, c.renderer),
                  c.software ? GlowPath::kComposite : GlowPath::kLayers);
        EXPECT_EQ(ResolveGlowPath(GlowRequest::kLayers, c.renderer), GlowPath::kLayers);
        EXPECT_EQ(ResolveGlowPath(GlowRequest::kComposite, c.renderer), GlowPath::kComposite);
    }
}

TEST(GlowChoice, TheOptionWinsOverTheVariableWhichWinsOverTheDefault) {
    using R = GlowRequest;
    struct Case {
        std::optional<R> option;
        const char* variable;
        R programDefault;
        R chosen;
    };
    for (const Case& c : {Case{std::nullopt, nullptr, R::kByRenderer, R::kByRenderer},
                          Case{std::nullopt, nullptr, R::kLayers, R::kLayers},
                          Case{std::nullopt, "composite", R::kLayers, R::kComposite},
                          Case{std::nullopt, "layers", R::kByRenderer, R::kLayers},
                          Case{std::nullopt, "Composite", R::kLayers, R::kLayers},
                          Case{std::nullopt, "", R::kByRenderer, R::kByRenderer},
                          Case{std::nullopt, "fast", R::kByRenderer, R::kByRenderer},
                          Case{R::kLayers, "composite", R::kByRenderer, R::kLayers},
                          Case{R::kComposite, "layers", R::kLayers, R::kComposite},
                          Case{R::kComposite, nullptr, R::kLayers, R::kComposite}}) {
        SCOPED_TRACE(testing::Message() << (c.variable ? c.variable : "(unset)"));
        EXPECT_EQ(ChooseGlowRequest(c.option, c.variable, c.programDefault), c.chosen);
    }
}

TEST(GlowChoice, BothProgramsTakeTheOption) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        std::optional<GlowRequest> glow;
    };
    const std::vector<Case> cases = {
        {{}, true, std::nullopt},
        {{"--glow", "layers"}, true, GlowRequest::kLayers},
        {{"--glow", "composite"}, true, GlowRequest::kComposite},
        {{"--glow", "layers", "--glow", "composite"}, true, GlowRequest::kComposite},
        {{"--glow"}, false, std::nullopt},
        {{"--glow", "fast"}, false, std::nullopt},
        {{"--glow", ""}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = c.args;
        argv.insert(argv.begin(), "program");
        std::string error;
        app::LinuxOptions saver;
        tools::RenderOptions render;
        SCOPED_TRACE(testing::Message() << argv.size() - 1 << " arguments, last " << argv.back());
        EXPECT_EQ(app::ParseLinuxOptions(int(argv.size()), argv.data(), &saver, &error), c.ok) << error;
        EXPECT_EQ(tools::ParseRenderOptions(int(argv.size()), argv.data(), &render, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(saver.glow, c.glow);
            EXPECT_EQ(render.glow, c.glow);
        } else {
            EXPECT_NE(error.find("layers or composite"), std::string::npos) << error;
        }
    }
    // The saver takes it with one dash too, as its other options.
    app::LinuxOptions saver;
    std::string error;
    const char* oneDash[] = {"vitrelle", "-glow", "composite", "/s"};
    ASSERT_TRUE(app::ParseLinuxOptions(4, oneDash, &saver, &error)) << error;
    EXPECT_EQ(saver.glow, GlowRequest::kComposite);
    EXPECT_EQ(saver.rest, (std::vector<std::string>{"vitrelle", "/s"}));
}

// On this machine's Mesa (llvmpipe) the saver's request takes the
// composite; the engine's default, as vitrelle-render's, keeps the layers.
TEST_F(GlowCompositeTest, TheRendererChoosesThePathOnRealGl) {
    VITRELLE_GL_CONTEXT(gl, 320, 256);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_TRUE(IsSoftwareRenderer(renderer)) << renderer;
    struct Case {
        GlowRequest request;
        GlowPath path;
    };
    for (const Case& c : {Case{GlowRequest::kByRenderer, GlowPath::kComposite},
                          Case{GlowRequest::kLayers, GlowPath::kLayers},
                          Case{GlowRequest::kComposite, GlowPath::kComposite}}) {
        ResetEngineStateForTest();
        EngineSeams seams = Seams();
        seams.glow = c.request;
        EXPECT_EQ(MakeEngine(320, 256, seams).glowPath, c.path);
        EXPECT_EQ(engine_->GlowSumSide(), c.path == GlowPath::kComposite ? kGlowSumSize : 0);
    }
    EXPECT_EQ(MakeEngine(320, 256, Seams()).glowPath, GlowPath::kLayers);
    // A preview smaller than the sum keeps the layers.
    EngineSeams composite = Seams();
    composite.glow = GlowRequest::kComposite;
    EXPECT_EQ(MakeEngine(320, 200, composite).GlowSumSide(), 0);
}

}  // namespace
}  // namespace vitrelle
