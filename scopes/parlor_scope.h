// Classic Parlor: 31 small lit pieces (cubes, hexagonal rods and one cone) in
// four bright colours drift across a ten-sector wedge on a cream background,
// turning 2 degrees per frame about the view axis. No mood, no transitions.
#pragma once

#include <memory>

#include "common/vec3.h"
#include "scopes/scope.h"
#include "scopes/shape_list.h"

namespace vitrelle {

struct ParlorPiece {
    Vec3 position;  // x from the phase every frame; y and z at respawn
    float phase = 0.0f;
    float size = 0.0f;
    float tiltX = 0.0f;  // degrees
    float tiltY = 0.0f;
    float spinAngle = 0.0f;
    int shapeIndex = 0;  // 0 cube, 1 rod, 2 cone
    int listNumber = 0;
    float diffuse[4] = {};

    void Init(int list, float startPhase);
    void Respawn();
    void Animate();
    void Draw() const;
};

class ParlorScope : public Scope {
public:
    static constexpr int kPieceCount = 31;
    static constexpr int kShapeCount = 3;

    explicit ParlorScope(EngineView* owner);

    void Start() override;
    void Animate() override;
    void DrawScene() override;
    void BeginDraw() override;
    void EndDraw() override;

    static ParlorScope* current;

    ParlorPiece pieces[kPieceCount];
    std::unique_ptr<ShapeList> shapes[kShapeCount];
};

// Builds one of the Parlor shapes (0 cube, 1 rod, 2 cone) into its list.
std::unique_ptr<ShapeList> MakeParlorShape(int index);

}  // namespace vitrelle
