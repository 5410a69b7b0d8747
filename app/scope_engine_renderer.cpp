/*
 * Adapts ScopeEngine to the frame loop's renderer interface and settles its glow, scope and seed
 * through EngineSeams before construction. CreateScopeEngine looks up the glow at each call, while
 * ScopeEngineFactory fixes all choices once and hands back a function that builds engines from
 * them.
 */
#include "app/scope_engine_renderer.h"

#include <cstdlib>

#include "engine/scope_engine.h"

namespace vitrelle::app {
namespace {

class ScopeEngineRenderer : public shell::FrameRenderer {
public:
    ScopeEngineRenderer(int width, int height, uint32_t scopeTypes, const EngineSeams& seams = EngineSeams())
        : engine_(width, height, int(scopeTypes), seams) {}
    bool RenderFrame(uint32_t flags) override { return engine_.RenderFrame(flags); }
    void Resize(int width, int height) override { engine_.Resize(width, height); }

private:
    ScopeEngine engine_;
};

}  // namespace

GlowRequest SaverGlowRequest(std::optional<GlowRequest> option) {
    return ChooseGlowRequest(option, std::getenv(kGlowVariable), GlowRequest::kByRenderer);
}

std::unique_ptr<shell::FrameRenderer> CreateScopeEngine(int width, int height, uint32_t scopeTypes) {
    EngineSeams seams;
    seams.glow = SaverGlowRequest();
    return std::make_unique<ScopeEngineRenderer>(width, height, scopeTypes, seams);
}

shell::FrameRendererFactory ScopeEngineFactory(int type, ScopeFactoryFn factory, std::optional<uint32_t> seed,
                                               GlowRequest glow) {
    EngineSeams seams;
    seams.glow = glow;
    seams.factory = std::move(factory);
    seams.scopeType = type;
    // The flag tells a given seed of 0 from no seed, as seed.value_or(0) yields 0 for both.
    seams.fixedSeed = seed.has_value();
    seams.seed = seed.value_or(0);
    // Captured by value, so the factory can outlive this call, and every engine it makes starts
    // from the same seed and glow.
    return [seams](int width, int height, uint32_t scopeTypes) -> std::unique_ptr<shell::FrameRenderer> {
        return std::make_unique<ScopeEngineRenderer>(width, height, scopeTypes, seams);
    };
}

}  // namespace vitrelle::app
