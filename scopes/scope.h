// Scope: the scene generator that the engine turns into a kaleidoscope. The
// engine records DrawScene into the scene list each frame and replays it; the
// four questions switch engine features and may change from frame to frame.
#pragma once

namespace vitrelle {

class EngineView;

class Scope {
public:
    explicit Scope(EngineView* owner) : engine(owner) {}
    virtual ~Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    virtual void Start() {}
    virtual void Animate() {}
    virtual void DrawScene() {}
    virtual void BeginDraw() {}
    virtual void EndDraw() {}
    virtual bool UsesClipPlanes() { return true; }
    virtual bool KeepsTrails() { return false; }
    virtual bool DrawsMirrorImages() { return true; }
    virtual bool UsesGlow() { return false; }

    EngineView* const engine;  // the owning engine, as scopes see it
};

}  // namespace vitrelle
