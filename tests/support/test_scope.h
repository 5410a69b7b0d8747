// TestScope: a scope for engine tests. It answers the four questions from
// fields a test sets, counts and logs every operation (one letter each, see
// Op), and draws whatever the test puts in `draw`. No allocation per frame.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "scopes/scope.h"

namespace vitrelle::test {

class TestScope : public Scope {
public:
    explicit TestScope(EngineView* owner);
    ~TestScope() override;

    // Letters of the log: S Start, A Animate, D DrawScene, B BeginDraw,
    // E EndDraw, C UsesClipPlanes, K KeepsTrails, M DrawsMirrorImages, G UsesGlow.
    void Start() override { Log('S'); }
    void Animate() override {
        Log('A');
        ++animateCount;
        if (onAnimate) onAnimate(*this);
    }
    void DrawScene() override {
        Log('D');
        if (draw) draw(*this);
    }
    void BeginDraw() override { Log('B'); }
    void EndDraw() override { Log('E'); }
    bool UsesClipPlanes() override { return Log('C'), clipPlanes; }
    bool KeepsTrails() override { return Log('K'), keepsTrails; }
    bool DrawsMirrorImages() override { return Log('M'), mirrorImages; }
    bool UsesGlow() override { return Log('G'), usesGlow; }

    int Count(char op) const;
    std::string Log() const { return std::string(log_, logLength_); }
    void ClearLog() { logLength_ = 0; }

    bool clipPlanes = true;
    bool keepsTrails = false;
    bool mirrorImages = true;
    bool usesGlow = false;
    int animateCount = 0;
    std::function<void(TestScope&)> onAnimate;
    std::function<void(TestScope&)> draw;

    static TestScope* last;  // the most recently constructed one

private:
    void Log(char op) {
        if (logLength_ < sizeof(log_)) log_[logLength_++] = op;
    }
    char log_[8192] = {};
    size_t logLength_ = 0;
};

std::unique_ptr<Scope> TestScopeFactory(int type, EngineView* engine);

// An unlit square of the given colour, 40 units across, over the z = 0 plane.
void DrawPlane(float r, float g, float b);

}  // namespace vitrelle::test
