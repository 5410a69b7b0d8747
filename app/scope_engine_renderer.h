// The saver's engine behind the frame loop's interface, for the entry points.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/glow_choice.h"
#include "scopes/scope_factory.h"
#include "shell/frame_renderer.h"

namespace vitrelle::app {

// The saver's glow: `option` (Linux's --glow) if given, else VITRELLE_GLOW,
// else the composite on software renderers.
GlowRequest SaverGlowRequest(std::optional<GlowRequest> option = std::nullopt);

// The ScopeEngine with the saver's own scope (type 0) and glow. Needs a current context.
std::unique_ptr<shell::FrameRenderer> CreateScopeEngine(int width, int height, uint32_t scopeTypes);

// The ScopeEngine with scope `type` from `factory` (--scope, --photos on
// Linux); type 0 from ScopeFactory with the saver's glow is CreateScopeEngine.
// With `seed` the engine's generator starts from it instead of the calendar time.
shell::FrameRendererFactory ScopeEngineFactory(int type, ScopeFactoryFn factory = &ScopeFactory,
                                        std::optional<uint32_t> seed = std::nullopt,
                                        GlowRequest glow = SaverGlowRequest());

}  // namespace vitrelle::app
