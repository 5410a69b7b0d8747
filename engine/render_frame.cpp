// One frame of the kaleidoscope: the buffer decision, camera, animation, the
// scene list with the wedge clip planes, and its N turned and mirrored copies.
#include "common/gl_headers.h"
#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "scopes/display_lists.h"

namespace vitrelle {
namespace {

// On Mesa under X the front buffer is a buffer of its own that swaps do not
// update, so a trail frame would start from black. Copy the finished back
// buffer there before the swap, so that it starts from the swapped picture.
void CopyBackToFront(int width, int height) {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2f(-1.0f, -1.0f);  // window origin, without glWindowPos (OpenGL 1.4)
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_FRONT);
    glCopyPixels(0, 0, width, height, GL_COLOR);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

}  // namespace

bool ScopeEngine::RenderFrame(uint32_t flags) {
    Scope& s = ActiveScope();
    EngineState& state = Engine();

    // Asked in this order, stopping at the first that makes the frame full.
    const bool full = !s.KeepsTrails() || state.forcedClearFrames != 0 || s.UsesGlow();
    mirrorsOn = (flags & kFlagMirrorsOn) != 0;

    if (full) {
        glDrawBuffer(GL_BACK);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glDrawBuffer(GL_FRONT);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (state.forcedClearFrames > 0) --state.forcedClearFrames;

    glLoadIdentity();
    gluLookAt(0.0, 0.0, kEyeDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    AnimateStep();
    CompileSceneList();
    int summed = 0;  // the composite's side when this frame's layers are summed
    if (s.UsesGlow()) {
        CaptureGlow();
        summed = GlowSumSide();
        if (summed > 0) SumGlowLayers(summed);
    }
    DrawKaleidoscope();
    const bool glow = s.UsesGlow();
    if (glow && summed > 0) AddGlowSum();
    else if (glow) DrawGlowOverlay(kGlowLayers, kGlowInsetStep);

    // Will the next frame draw over this one? Its decision will see the
    // answers the scope gives now that Animate has run.
    if (full && !glow && state.forcedClearFrames == 0 && s.KeepsTrails()) CopyBackToFront(width, height);

    glFlush();
    return full;
}

void ScopeEngine::AnimateStep() {
    FrameClock& clock = Engine().clock;
    if (clock.Tick()) elapsedSeconds = clock.lastSeconds;
    framesPerSecond = static_cast<float>(clock.fpsEstimate);
    ActiveScope().Animate();
}

void ScopeEngine::CompileSceneList() {
    glNewList(kSceneList, GL_COMPILE);
    glClipPlane(GL_CLIP_PLANE0, currentMirror->clipPlanes[0]);
    glClipPlane(GL_CLIP_PLANE1, currentMirror->clipPlanes[1]);
    ActiveScope().DrawScene();
    glEndList();
}

void ScopeEngine::DrawKaleidoscope() {
    Scope& s = ActiveScope();
    const MirrorConfig& m = *currentMirror;

    glPushMatrix();
    s.BeginDraw();

    if (!mirrorsOn) {
        // The raw scene's wedge in red; only lighting is restored, so the
        // current colour stays red.
        glPushAttrib(GL_LIGHTING_BIT);
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_LINE_LOOP);
        for (const Vec3& corner : m.wedgeCorners) glVertex2f(corner.x, corner.y);
        glEnd();
        glPopAttrib();
    }

    if (s.UsesClipPlanes() && mirrorsOn) {
        glEnable(GL_CLIP_PLANE0);
        glEnable(GL_CLIP_PLANE1);
    }

    // Pass i fills sector i directly and sector i - 1 with the copy reflected
    // across its start edge; the reflection reverses winding, hence GL_CW.
    for (int i = 0; i < m.sectorCount; i += 2) {
        glPushMatrix();
        glRotatef(static_cast<float>(i) * m.wedgeAngle, 0.0f, 0.0f, 1.0f);
        glFrontFace(GL_CCW);
        glCallList(kSceneList);
        if (mirrorsOn) {
            glScalef(-1.0f, 1.0f, 1.0f);
            glFrontFace(GL_CW);
            if (s.DrawsMirrorImages()) glCallList(kSceneList);
        }
        glPopMatrix();
        if (!mirrorsOn) break;
    }

    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
    glFrontFace(GL_CCW);
    glPopMatrix();
    s.EndDraw();
}

}  // namespace vitrelle
