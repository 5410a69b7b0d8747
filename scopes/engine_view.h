// EngineView: what a scope and its objects see of the engine that owns the
// scope. They read the current wedge, the frame rate, the time and the window's
// size, and may make another mirror configuration current; nothing else of the
// engine. ScopeEngine provides it and is the only writer of its fields.
#pragma once

#include "scopes/mirror_config.h"

namespace vitrelle {

// The camera every frame is drawn with: the eye on the z axis this far from
// the origin, looking at it, and the vertical field of view in degrees.
constexpr double kEyeDistance = 5.5;
constexpr double kFieldOfViewDegrees = 90.0;

class EngineView {
public:
    // Makes a random one of the seven mirror configurations current.
    virtual void PickRandomMirror() = 0;
    // Makes configuration index mod 7 current (0 gives 10 sectors, 6 gives 22).
    virtual void SetMirror(int index) = 0;

    const MirrorConfig* currentMirror = nullptr;  // scopes read wedgeAngle and edgeLength
    float framesPerSecond = 10.0f;  // the frame clock's estimate, refreshed before every Animate
    double elapsedSeconds = 0.0;    // since the frame clock started, refreshed every tenth frame
    int width = 0;                  // the window, pixels
    int height = 0;
    int sizeChanges = 0;  // how often width and height have changed since the engine was made

protected:
    EngineView() = default;
    ~EngineView() = default;
    EngineView(const EngineView&) = delete;
    EngineView& operator=(const EngineView&) = delete;
};

}  // namespace vitrelle
