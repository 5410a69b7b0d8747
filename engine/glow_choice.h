// Which way a glow frame lays its twenty layers over the picture: one by one
// at full size, or summed once in a small corner and added as one quad. The
// composite saves nineteen full-screen blends, which is what a software
// rasterizer spends nearly all of a glow frame on.
#pragma once

#include <optional>

namespace vitrelle {

enum class GlowPath { kLayers, kComposite };

// What a program asks for: one path, or the composite on software renderers.
enum class GlowRequest { kLayers, kComposite, kByRenderer };

// The variable that forces a path, with the same words as --glow.
constexpr const char* kGlowVariable = "VITRELLE_GLOW";

// "layers" or "composite"; nothing for any other text or none.
std::optional<GlowRequest> ParseGlowName(const char* text);

// GL_RENDERER of a software rasterizer: Mesa's llvmpipe and softpipe,
// Windows' GDI Generic.
bool IsSoftwareRenderer(const char* renderer);

// The command line's --glow wins over the variable's value, which wins over
// the program's own default; a variable of any other value is ignored.
GlowRequest ChooseGlowRequest(std::optional<GlowRequest> option, const char* variable, GlowRequest programDefault);

// The path for a request on the renderer named `renderer` (may be null).
GlowPath ResolveGlowPath(GlowRequest request, const char* renderer);

}  // namespace vitrelle
