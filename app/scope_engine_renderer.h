// The saver's engine behind the frame loop's interface, for the entry points.
#pragma once

#include <cstdint>
#include <memory>

#include "scopes/scope_factory.h"
#include "shell/frame_renderer.h"

namespace vitrelle::shell {

// The ScopeEngine with the saver's own scope (type 0). Needs a current context.
std::unique_ptr<FrameRenderer> CreateScopeEngine(int width, int height, uint32_t scopeTypes);

// The ScopeEngine with scope `type` from `factory` (--scope, --photos on
// Linux); type 0 from ScopeFactory is CreateScopeEngine.
FrameRendererFactory ScopeEngineFactory(int type, ScopeFactoryFn factory = &ScopeFactory);

}  // namespace vitrelle::shell
