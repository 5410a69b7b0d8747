// An X window with a GLX context: RGBA, 8 bits a channel, double-buffered,
// with a depth buffer, mapped without a window manager (override-redirect).
// Used by the renderer and the GL tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/gl_headers.h"

namespace vitrelle::tools {

class GlxWindow {
public:
    // Opens the display of $DISPLAY (shared by all windows of the process) and
    // makes the new context current; null with a reason in *error on failure.
    static std::unique_ptr<GlxWindow> Create(int width, int height, std::string* error);
    ~GlxWindow();
    GlxWindow(const GlxWindow&) = delete;
    GlxWindow& operator=(const GlxWindow&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    void SwapBuffers();

    // RGBA bytes of `buffer` (GL_BACK or GL_FRONT), bottom row first, into
    // width * height * 4 bytes. The read buffer is left as it was.
    void ReadPixels(GLenum buffer, uint8_t* rgba) const;

private:
    struct Impl;
    GlxWindow(int width, int height);
    std::unique_ptr<Impl> impl_;
    int width_;
    int height_;
};

}  // namespace vitrelle::tools
