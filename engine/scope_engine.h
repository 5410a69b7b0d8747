// ScopeEngine: turns one Scope into a kaleidoscope. Owns the scope and the
// seven mirror configurations (10 to 22 sectors); one is current at a time.
// The scope sees it as its EngineView (current mirror, frame rate, time, size).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/glow_choice.h"
#include "scopes/engine_view.h"
#include "scopes/mirror_config.h"
#include "scopes/scope.h"
#include "scopes/scope_factory.h"

namespace vitrelle {

// Bit 16 of the flags word given to RenderFrame: mirrors on.
constexpr uint32_t kFlagMirrorsOn = 0x10000;

// Layers and inset step of the glow overlay.
constexpr int kGlowLayers = 20;
constexpr float kGlowInsetStep = 0.02f;
constexpr int kGlowSize = 128;  // pixels, square
// The composite's sum, square; a smaller window (a preview) gets the layers.
constexpr int kGlowSumSize = 256;

// What tests and tools may vary; the saver uses the defaults.
struct EngineSeams {
    ScopeFactoryFn factory = &ScopeFactory;
    int scopeType = 0;
    bool fixedSeed = false;  // otherwise seeded from the calendar time
    uint32_t seed = 0;
    GlowRequest glow = GlowRequest::kLayers;  // the twenty layers, the reference
};

class ScopeEngine final : public EngineView {
public:
    static constexpr int kMirrorConfigCount = 7;

    // Needs a current OpenGL context. scopeTypes does not change which scope runs.
    ScopeEngine(int width, int height, int scopeTypes, const EngineSeams& seams = EngineSeams());
    ~ScopeEngine();
    ScopeEngine(const ScopeEngine&) = delete;
    ScopeEngine& operator=(const ScopeEngine&) = delete;

    // Renders one frame; true means it went to the back buffer and the caller
    // must swap, false that it was drawn onto the front buffer (a trail frame).
    bool RenderFrame(uint32_t flags);

    void AnimateStep();
    void CompileSceneList();
    void DrawKaleidoscope();
    void CaptureGlow();
    void DrawGlowOverlay(int layerCount, float insetStep);
    // The composite: the twenty layers summed in the side x side corner and
    // copied into the sum texture (after the capture), then that added once
    // over the whole window (where the layers would be drawn).
    void SumGlowLayers(int side);
    void AddGlowSum();
    // The sum's side for this window on the composite path; 0: the layers.
    int GlowSumSide() const;

    void PickRandomMirror() override;
    void SetMirror(int index) override;

    // A new window size: viewport and projection follow, sizeChanges counts
    // it, and the next frames are full ones, since the old picture no longer fits.
    void Resize(int viewWidth, int viewHeight);

    MirrorConfig mirrorConfigs[kMirrorConfigCount];
    std::unique_ptr<Scope> scope;  // absent only if the factory yielded none
    int scopeType = 0;
    // width, height, currentMirror, framesPerSecond, elapsedSeconds: EngineView's.
    bool mirrorsOn = true;
    GlowPath glowPath = GlowPath::kLayers;  // chosen at creation from the request and GL_RENDERER

private:
    // The scope in use: the owned one, or a do-nothing scope when the factory
    // yielded none, so that frames are still cleared and drawn safely.
    Scope& ActiveScope() { return scope ? *scope : idleScope_; }
    void SetViewport(int viewWidth, int viewHeight);

    Scope idleScope_{this};
};

}  // namespace vitrelle
