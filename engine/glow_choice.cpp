/*
 * Settles how glow is laid in two steps: a request is picked from option, variable or default,
 * then ResolveGlowPath turns it into a path, looking at the renderer's name only for kByRenderer.
 */
#include "engine/glow_choice.h"

#include <cstring>

namespace vitrelle {

std::optional<GlowRequest> ParseGlowName(const char* text) {
    if (text == nullptr) return std::nullopt;
    if (std::strcmp(text, "layers") == 0) return GlowRequest::kLayers;
    if (std::strcmp(text, "composite") == 0) return GlowRequest::kComposite;
    return std::nullopt;
}

bool IsSoftwareRenderer(const char* renderer) {
    if (renderer == nullptr) return false;
    // Only the start is compared, so further details after the name do not matter.
    for (const char* prefix : {"llvmpipe", "softpipe", "GDI Generic"})
        if (std::strncmp(renderer, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

GlowRequest ChooseGlowRequest(std::optional<GlowRequest> option, const char* variable, GlowRequest programDefault) {
    if (option) return *option;
    // Null and unknown words, even "Layers" with a capital, parse to nothing and give the default.
    return ParseGlowName(variable).value_or(programDefault);
}

GlowPath ResolveGlowPath(GlowRequest request, const char* renderer) {
    switch (request) {
        case GlowRequest::kLayers: return GlowPath::kLayers;
        case GlowRequest::kComposite: return GlowPath::kComposite;
        case GlowRequest::kByRenderer: break;
    }
    return IsSoftwareRenderer(renderer) ? GlowPath::kComposite : GlowPath::kLayers;
}

}  // namespace vitrelle
