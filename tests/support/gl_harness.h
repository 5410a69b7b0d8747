// A real GLX context on the X display (Xvfb in CI) for GL tests: a mapped,
// double-buffered RGBA window with a depth buffer, current while the object
// lives. Without a display the test fails; it never skips.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/gl_headers.h"
#include "tools/glx_window.h"

namespace vitrelle::test {

class GlContext {
public:
    GlContext(int width, int height);

    bool ok() const { return window_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    void SwapBuffers() { window_->SwapBuffers(); }

    // RGBA bytes of the given buffer, bottom row first.
    std::vector<uint8_t> ReadPixels(GLenum buffer) const;

private:
    std::unique_ptr<tools::GlxWindow> window_;
    int width_;
    int height_;
};

// One pixel of an RGBA read-back.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y);

}  // namespace vitrelle::test

// Opens a context or fails the current test with the reason.
#define VITRELLE_GL_CONTEXT(name, w, h) \
    ::vitrelle::test::GlContext name((w), (h)); \
    ASSERT_TRUE(name.ok()) << "no GLX context: is an X display (DISPLAY) available?"
