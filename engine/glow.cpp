// Glow feedback: the kaleidoscope drawn into a 128 x 128 corner, copied into a
// luminance texture, then laid over the frame in zooming, fading layers with
// additive blending.
#include "engine/glow.h"

#include <algorithm>

#include "common/gl_headers.h"
#include "engine/engine_state.h"
#include "engine/scope_engine.h"

namespace vitrelle {

// Saves both matrices, so each call needs a matching PopOverlayProjection. OpenGL guarantees only
// two projection stack levels, so calls must not nest.
void PushOverlayProjection() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 640.0, 480.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Ends in modelview mode, which RenderFrame relies on when it loads the camera without selecting a
// matrix.
void PopOverlayProjection() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Needs the scene list compiled first, because DrawKaleidoscope replays it. It borrows the back
// buffer, so it must run before the visible picture is drawn.
void ScopeEngine::CaptureGlow() {
    glViewport(0, 0, kGlowSize, kGlowSize);
    DrawKaleidoscope();
    glBindTexture(GL_TEXTURE_2D, Engine().glowTexture);
    glReadBuffer(GL_BACK);
    if (width >= kGlowSize && height >= kGlowSize) {
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 0, 0, kGlowSize, kGlowSize, 0);
    } else {
        // A small (preview) window: the corner reaches outside the window,
        // where pixels are undefined. Copy what lies inside onto zeros.
        static const unsigned char kZeros[kGlowSize * kGlowSize] = {};
        // In a 100 x 80 window only the lower left 100 x 80 texels receive pixels; the rest stay
        // black and add nothing when blended.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kGlowSize, kGlowSize, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, kZeros);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, std::min(width, kGlowSize), std::min(height, kGlowSize));
    }
    // Wipes the small picture and its depths, which would otherwise show in, or hide parts of, the
    // full-size drawing that follows.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, width, height);
}

void ScopeEngine::DrawGlowOverlay(int layerCount, float insetStep) {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, Engine().glowTexture);
    PushOverlayProjection();

    // Four layers give a step of 0.05 and alphas 0.2, 0.15, 0.1 and 0.05. The test avoids dividing
    // by zero when there are no layers.
    const float alphaStep = layerCount > 0 ? 0.2f / static_cast<float>(layerCount) : 0.0f;
    glBegin(GL_QUADS);
    float inset = 0.0f;
    float alpha = 0.2f;
    for (int layer = 0; layer < layerCount; ++layer) {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        // An inset of 0.1 samples 0.1 to 0.9 of the texture, so the same full-screen quad shows it
        // magnified 1.25 times about its centre.
        const float far = 1.0f - inset;
        glTexCoord2f(inset, far);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(inset, inset);
        glVertex2f(0.0f, 480.0f);
        glTexCoord2f(far, inset);
        glVertex2f(640.0f, 480.0f);
        glTexCoord2f(far, far);
        glVertex2f(640.0f, 0.0f);
        inset += insetStep;
        alpha -= alphaStep;
    }
    glEnd();

    PopOverlayProjection();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace vitrelle
