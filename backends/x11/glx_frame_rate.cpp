#include "backends/x11/glx_frame_rate.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdio>

#include "engine/glut_init.h"
#include "system/perf_counter.h"

namespace vitrelle::x11 {
namespace {

// The font for a window `height` lines high: the largest whose line is at
// most a 35th of the window (Times Roman 24, 29 pixels, from 1015 lines;
// Helvetica 18, 23 pixels, from 805; Helvetica 12, 16 pixels, from 560),
// else Helvetica 10, 14 pixels.
void* FontFor(int height) {
    for (void* font : {GLUT_BITMAP_TIMES_ROMAN_24, GLUT_BITMAP_HELVETICA_18, GLUT_BITMAP_HELVETICA_12})
        if (glutBitmapHeight(font) * 35 <= height) return font;
    return GLUT_BITMAP_HELVETICA_10;
}

class FrameRateRenderer : public shell::FrameRenderer {
public:
    FrameRateRenderer(std::unique_ptr<FrameRenderer> engine, int width, int height)
        : engine_(std::move(engine)), width_(width), height_(height) {
        EnsureGlutInitialized();  // freeglut's font calls end the process without it
    }

    bool RenderFrame(uint32_t flags) override {
        // The engine's answer is handed back untouched; whether to swap stays its decision.
        const bool swap = engine_->RenderFrame(flags);
        Count();
        Draw();
        return swap;
    }

    void Resize(int width, int height) override {
        width_ = width;
        height_ = height;
        engine_->Resize(width, height);
    }

private:
    // The rate over the last second or more.
    void Count() {
        const double now = system::SystemSeconds();
        ++frames_;
        if (since_ == 0.0) since_ = now;
        if (now - since_ >= 1.0) {
            rate_ = double(frames_) / (now - since_);
            frames_ = 0;
            since_ = now;
        }
    }

    void Draw() {
        void* const font = FontFor(height_);
        char text[32];
        std::snprintf(text, sizeof(text), "FPS: %.1f", rate_);
        const unsigned char* const glyphs = reinterpret_cast<const unsigned char*>(text);
        // freeglut's fonts give their line height only: the baseline sits
        // about a quarter of it above the line's bottom.
        const int line = glutBitmapHeight(font), descent = line / 4;
        const int margin = line / 4 + 2;

        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, width_, height_);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, double(width_), 0.0, double(height_), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        for (GLenum capability : {GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST,
                                  GL_FOG, GL_CULL_FACE, GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_SCISSOR_TEST,
                                  GL_STENCIL_TEST, GL_COLOR_LOGIC_OP})
            glDisable(capability);
        glColor3f(0.0f, 0.0f, 0.0f);
        glRecti(0, 0, margin * 2 + glutBitmapLength(font, glyphs), margin * 2 + line);
        glColor3f(1.0f, 1.0f, 1.0f);
        glRasterPos2i(margin, margin + descent);
        glutBitmapString(font, glyphs);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
        glFlush();
    }

    std::unique_ptr<FrameRenderer> engine_;
    int width_, height_;
    uint64_t frames_ = 0;
    double since_ = 0.0;
    double rate_ = 0.0;
};

}  // namespace

shell::FrameRendererFactory WithFrameRate(shell::FrameRendererFactory factory) {
    return [factory](int width, int height, uint32_t scopeTypes) -> std::unique_ptr<shell::FrameRenderer> {
        std::unique_ptr<shell::FrameRenderer> engine = factory(width, height, scopeTypes);
        if (!engine) return engine;
        return std::make_unique<FrameRateRenderer>(std::move(engine), width, height);
    };
}

}  // namespace vitrelle::x11
