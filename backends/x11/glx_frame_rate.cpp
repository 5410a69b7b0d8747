#include "backends/x11/glx_frame_rate.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "system/perf_counter.h"

namespace vitrelle::x11 {
namespace {

constexpr int kFirstGlyph = 32, kGlyphCount = 96;  // printable ASCII

class FrameRateRenderer : public shell::FrameRenderer {
public:
    FrameRateRenderer(Display* display, std::unique_ptr<FrameRenderer> engine, int width, int height)
        : display_(display), engine_(std::move(engine)), width_(width), height_(height) {}

    ~FrameRateRenderer() override {
        if (font_ != nullptr) XFreeFont(display_, font_);
    }

    bool RenderFrame(uint32_t flags) override {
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

    // The font, once: larger on windows of 1000 lines and more; the
    // server's "fixed" when the others are missing.
    bool LoadFont() {
        if (tried_) return font_ != nullptr;
        tried_ = true;
        const char* const large[] = {"-*-fixed-bold-r-normal--20-*-*-*-*-*-iso8859-1", "10x20", "fixed"};
        const char* const small[] = {"-*-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1", "fixed"};
        if (height_ >= 1000) {
            for (const char* name : large)
                if (font_ == nullptr) font_ = XLoadQueryFont(display_, name);
        } else {
            for (const char* name : small)
                if (font_ == nullptr) font_ = XLoadQueryFont(display_, name);
        }
        if (font_ == nullptr) return false;
        glXUseXFont(font_->fid, kFirstGlyph, kGlyphCount, GLint(kFrameRateListBase + kFirstGlyph));
        return true;
    }

    void Draw() {
        if (!LoadFont()) return;
        char text[32];
        const int length = std::snprintf(text, sizeof(text), "FPS: %.1f", rate_);
        const int ascent = font_->ascent, descent = font_->descent;
        const int textWidth = XTextWidth(font_, text, length);
        const int margin = ascent / 2 + 2;

        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, double(width_), 0.0, double(height_), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        for (GLenum capability : {GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_FOG,
                                  GL_CULL_FACE, GL_CLIP_PLANE0, GL_CLIP_PLANE1})
            glDisable(capability);
        glColor3f(0.0f, 0.0f, 0.0f);
        glRecti(0, 0, margin * 2 + textWidth, margin * 2 + ascent + descent);
        glColor3f(1.0f, 1.0f, 1.0f);
        glRasterPos2i(margin, margin + descent);
        glListBase(kFrameRateListBase);
        glCallLists(length, GL_UNSIGNED_BYTE, text);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
        glFlush();
    }

    Display* display_;
    std::unique_ptr<FrameRenderer> engine_;
    int width_, height_;
    XFontStruct* font_ = nullptr;
    bool tried_ = false;
    uint64_t frames_ = 0;
    double since_ = 0.0;
    double rate_ = 0.0;
};

}  // namespace

shell::FrameRendererFactory WithFrameRate(Display* display, shell::FrameRendererFactory factory) {
    return [display, factory](int width, int height, uint32_t scopeTypes) -> std::unique_ptr<shell::FrameRenderer> {
        std::unique_ptr<shell::FrameRenderer> engine = factory(width, height, scopeTypes);
        if (!engine || display == nullptr) return engine;
        return std::make_unique<FrameRateRenderer>(display, std::move(engine), width, height);
    };
}

}  // namespace vitrelle::x11
