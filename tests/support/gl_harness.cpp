/*
 * Opens a GLX window for a test, reports on stderr when that fails, and reads its pixels back as
 * four bytes each.
 */
#include "tests/support/gl_harness.h"

#include <cstdio>
#include <string>

#include "engine/glut_init.h"

namespace vitrelle::test {

GlContext::GlContext(int width, int height) : width_(width), height_(height) {
    std::string error;
    window_ = tools::GlxWindow::Create(width, height, &error);
    if (!window_) {
        std::fprintf(stderr, "GL test: %s\n", error.c_str());
        return;
    }
    EnsureGlutInitialized();
}

std::vector<uint8_t> GlContext::ReadPixels(GLenum buffer) const {
    std::vector<uint8_t> pixels(size_t(width_) * height_ * 4);
    window_->ReadPixels(buffer, pixels.data());
    return pixels;
}

Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    // Rows are packed without padding: with width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 =
    // 36.
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

}  // namespace vitrelle::test
