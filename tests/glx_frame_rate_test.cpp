// -fps on real GL: the rate in the lower left corner, white on a black box,
// in the program's own fonts at a size that follows the window, with its
// space drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "backends/x11/glx_frame_rate.h"
#include "common/gl_headers.h"
#include "tests/support/gl_harness.h"

namespace vitrelle {
namespace {

using test::PixelAt;
using test::Rgba;

// An engine whose every frame is plain grey.
class GreyFrames : public shell::FrameRenderer {
public:
    bool RenderFrame(uint32_t) override {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }
};

// The white text of one frame: its rows and, left to right, its runs of
// columns with ink and the gaps between them.
struct Ink {
    int white = 0, outside = 0;  // white pixels; those outside the lower left eighth
    int bottom = -1, top = -1;
    std::vector<int> runs, gaps;
    Rgba corner{};
};

void FirstFrameInk(int width, int height, Ink* out) {
    Ink& ink = *out;
    VITRELLE_GL_CONTEXT(context, width, height);
    auto factory = x11::WithFrameRate([](int, int, uint32_t) { return std::make_unique<GreyFrames>(); });
    std::unique_ptr<shell::FrameRenderer> renderer = factory(width, height, 1);
    renderer->RenderFrame(1);
    const std::vector<uint8_t> pixels = context.ReadPixels(GL_BACK);
    ink.corner = PixelAt(pixels, width, 0, 0);
    std::vector<bool> column(width, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!(PixelAt(pixels, width, x, y) == Rgba{255, 255, 255, 255})) continue;
            ++ink.white;
            ink.outside += x >= width / 2 || y >= height / 8;
            column[x] = true;
            if (ink.bottom < 0) ink.bottom = y;
            ink.top = y;
        }
    for (int x = 0, gap = -1; x < width; ++x) {
        if (!column[x]) {
            if (gap >= 0) ++gap;
            continue;
        }
        if (x == 0 || !column[x - 1]) {
            if (gap > 0) ink.gaps.push_back(gap);
            ink.runs.push_back(0);
        }
        ++ink.runs.back();
        gap = 0;
    }
}

TEST(GlxFrameRateTest, DrawsTheRateInTheCornerSizedByTheWindowWithItsSpace) {
    int previousHeight = 0;
    for (const auto& [width, height] : {std::pair{320, 240}, std::pair{800, 600}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(height);
        Ink ink;
        FirstFrameInk(width, height, &ink);
        if (HasFatalFailure()) return;
        EXPECT_EQ(ink.corner, (Rgba{0, 0, 0, 255})) << "the box reaches the corner";
        ASSERT_GT(ink.white, 50);
        EXPECT_EQ(ink.outside, 0);
        // "FPS: 0.0" on the first frame: F, P, S, the colon, 0, the point, 0;
        // the space is the widest gap by far.
        ASSERT_EQ(ink.runs.size(), 7u);
        ASSERT_EQ(ink.gaps.size(), 6u);
        const int space = ink.gaps[3];
        for (size_t i = 0; i < ink.gaps.size(); ++i)
            if (i != 3) {
                EXPECT_GE(space, ink.gaps[i] + 2) << "gap " << i;
            }
        // The capitals and digits: about 20 pixels at 1080 lines, less below.
        const int textHeight = ink.top - ink.bottom + 1;
        EXPECT_GT(textHeight, previousHeight);
        previousHeight = textHeight;
        if (height == 240) {
            EXPECT_LE(textHeight, 10);
        }
        if (height == 1080) {
            EXPECT_GE(textHeight, 16);
            EXPECT_LE(textHeight, 24);
        }
    }
}

}  // namespace
}  // namespace vitrelle
