// What the frame loop needs of the engine: one frame per call. The entry
// points hand RunShell the ScopeEngine (app/scope_engine_renderer.h);
// tests hand it another factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vitrelle::shell {

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    // True when the frame went to the back buffer and must be swapped.
    virtual bool RenderFrame(uint32_t flags) = 0;
    // The window changed size (a preview host or a foreign window resized).
    virtual void Resize(int width, int height) { (void)width, (void)height; }
};

using FrameRendererFactory = std::function<std::unique_ptr<FrameRenderer>(int width, int height, uint32_t scopeTypes)>;

// The flags word of a frame: the scope-type mask whole, bit 16 for mirrors.
uint32_t FrameFlags(uint32_t scopeTypes, int32_t useMirrors);

}  // namespace vitrelle::shell
