// The saver's engine behind the frame loop's interface.
#include "engine/scope_engine.h"
#include "shell/frame_renderer.h"

namespace vitrelle::shell {
namespace {

class ScopeEngineRenderer : public FrameRenderer {
public:
    ScopeEngineRenderer(int width, int height, uint32_t scopeTypes) : engine_(width, height, int(scopeTypes)) {}
    bool RenderFrame(uint32_t flags) override { return engine_.RenderFrame(flags); }
    void Resize(int width, int height) override { engine_.Resize(width, height); }

private:
    ScopeEngine engine_;
};

}  // namespace

std::unique_ptr<FrameRenderer> CreateScopeEngine(int width, int height, uint32_t scopeTypes) {
    return std::make_unique<ScopeEngineRenderer>(width, height, scopeTypes);
}

}  // namespace vitrelle::shell
