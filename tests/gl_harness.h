// A real GLX context on the X display (Xvfb in CI) for GL tests: a mapped,
// double-buffered RGBA window with a depth buffer, current while the object
// lives. Without a display the test fails; it never skips.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/gl_headers.h"

namespace vitrelle::test {

class GlContext {
public:
    GlContext(int width, int height);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void SwapBuffers();

    // RGBA bytes of the given buffer, bottom row first.
    std::vector<uint8_t> ReadPixels(GLenum buffer) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    int width_;
    int height_;
};

// One pixel of an RGBA read-back.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
Rgba PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y);

// Calls glutInit once per process (a second call would exit), with a dummy argv.
void EnsureGlutInit();

}  // namespace vitrelle::test

// Opens a context or fails the current test with the reason.
#define VITRELLE_GL_CONTEXT(name, w, h) \
    ::vitrelle::test::GlContext name((w), (h)); \
    ASSERT_TRUE(name.ok()) << "no GLX context: is an X display (DISPLAY) available?"
