// Glow feedback: the kaleidoscope drawn into a 128 x 128 corner, copied into a
// luminance texture, then laid over the frame in zooming, fading layers with
// additive blending. The composite draws the same layers into a small corner
// instead, whatever the scope's lighting makes of them, and adds that sum
// once: the layers only add, so clamping the sum once equals clamping after
// each layer, and only rounding and the magnification differ.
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

namespace {

// The state changes that open and close both ways of laying the glow.
void EnterOverlay(GLuint texture) {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture);
    PushOverlayProjection();
}

void LeaveOverlay() {
    PopOverlayProjection();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The whole overlay space, with the texture square [low, high] on it, upright.
void OverlayQuad(float low, float high) {
    glTexCoord2f(low, high);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(low, low);
    glVertex2f(0.0f, 480.0f);
    glTexCoord2f(high, low);
    glVertex2f(640.0f, 480.0f);
    glTexCoord2f(high, high);
    glVertex2f(640.0f, 0.0f);
}

// Calls back each layer's alpha, first to last, as the overlay counts them.
template <typename Fn>
void ForEachLayer(int layerCount, float insetStep, Fn&& layer) {
    const float alphaStep = layerCount > 0 ? 0.2f / static_cast<float>(layerCount) : 0.0f;
    float inset = 0.0f;
    float alpha = 0.2f;
    for (int i = 0; i < layerCount; ++i) {
        layer(inset, alpha);
        inset += insetStep;
        alpha -= alphaStep;
    }
}

}  // namespace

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
    EnterOverlay(Engine().glowTexture);
    glBegin(GL_QUADS);
    ForEachLayer(layerCount, insetStep, [](float inset, float alpha) {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        OverlayQuad(inset, 1.0f - inset);
    });
    glEnd();
    LeaveOverlay();
}

int ScopeEngine::GlowSumSide() const {
    // A smaller sum, magnified further, no longer keeps the picture.
    const bool fits = width >= kGlowSumSize && height >= kGlowSumSize;
    return glowPath == GlowPath::kComposite && fits ? kGlowSumSize : 0;
}

void ScopeEngine::SumGlowLayers(int side) {
    EngineState& state = Engine();
    // Everything the layers change is put back, so that the full-size draw
    // starts from the state the capture left, as it does without the sum.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, side, side);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, side, side);
    DrawGlowOverlay(kGlowLayers, kGlowInsetStep);
    glBindTexture(GL_TEXTURE_2D, state.glowSumTexture);
    if (state.glowSumSide == side) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, side, side);
    } else {
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, side, side, 0);
        state.glowSumSide = side;
    }
    glPopAttrib();

    // The corner back to the capture's clear colour (depth was not written).
    glPushAttrib(GL_SCISSOR_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, side, side);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

void ScopeEngine::AddGlowSum() {
    EnterOverlay(Engine().glowSumTexture);
    // The sum holds the lit, fogged layers already: added as it is.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    OverlayQuad(0.0f, 1.0f);
    glEnd();
    glPopAttrib();
    // The current colour the twenty layers leave: the last one's.
    float lastAlpha = 0.0f;
    ForEachLayer(kGlowLayers, kGlowInsetStep, [&lastAlpha](float, float alpha) { lastAlpha = alpha; });
    glColor4f(1.0f, 1.0f, 1.0f, lastAlpha);
    LeaveOverlay();
}

}  // namespace vitrelle
