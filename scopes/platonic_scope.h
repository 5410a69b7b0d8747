// Platonic Solids: 120 lit solids fly out of the centre along straight paths
// inside the wedge, under one light circling the view axis. Their looks come
// from a mood (colour ranges, size, stretch, spin, switches for blending,
// trails and glow) that drifts in smoothstep transitions, one step per wrap.
// Hue is in turns (1 = 360 degrees); spin in degrees per frame.
#pragma once

#include <memory>

#include "common/vec3.h"
#include "scopes/platonic_shapes.h"
#include "scopes/scope.h"

namespace vitrelle {

struct Rgb {
    float r, g, b;
};

// Hexcone conversion; hue in turns, saturation and value in [0, 1].
Rgb HsvToRgb(float hue, float saturation, float value);

struct PlatonicSolid {
    Vec3 position;
    float phase = 0.0f;      // 0 to 1 along the path
    float spinRate = 0.0f;   // degrees per frame
    float spinAngle = 0.0f;  // degrees about z
    int listNumber = 0;
    bool visible = false;
    float diffuse[4] = {};
    float specular[4] = {};
    float shininess = 0.0f;
    float pathStart[2] = {};
    float pathDelta[2] = {};

    void Init(int list, float startPhase);
    void Respawn();
    void Animate();
    void Draw() const;
};

class PlatonicScope : public Scope {
public:
    static constexpr int kSolidCount = 120;
    static constexpr int kAnimatedCount = 9;

    explicit PlatonicScope(EngineView* owner);

    void Start() override;
    void Animate() override;
    void DrawScene() override;
    void BeginDraw() override;
    void EndDraw() override;
    bool KeepsTrails() override { return trails; }
    bool UsesGlow() override { return glow; }

    void BuildShapes();
    void StepTransition();
    Rgb PickColor();

    static PlatonicScope* current;

    // The mood.
    float hueMin = 0.0f, hueMax = 0.0f;
    float saturationMin = 0.0f, saturationMax = 0.0f;
    float valueMin = 0.0f, valueMax = 0.0f;
    float solidSize = 0.0f;
    float stretch = 0.0f;
    float spin = 0.0f;
    bool uniform = false;
    int uniformShape = 0;
    bool blend = false;
    bool trails = false;
    bool glow = false;
    int transitionStep = 0;
    int transitionLength = 0;
    // Value at the start of the transition and change over it, per animated
    // parameter, in the order of kAnimated.
    float transitionStart[kAnimatedCount] = {};
    float transitionChange[kAnimatedCount] = {};

    PlatonicSolid solids[kSolidCount];
    std::unique_ptr<ShapeList> shapes[kPlatonicShapeCount];
    float lightPosition[4] = {4.0f, 0.0f, 0.0f, 1.0f};  // a point light

    // The nine parameters a transition carries, and their indices.
    static float PlatonicScope::*const kAnimated[kAnimatedCount];
    enum AnimatedIndex {
        kSize, kSpin, kHueMin, kHueMax, kSaturationMin, kSaturationMax, kValueMin, kValueMax, kStretch
    };
};

}  // namespace vitrelle
