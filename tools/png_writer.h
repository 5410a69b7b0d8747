// Writes RGBA pixels (bottom row first, as OpenGL reads them) to a PNG file.
#pragma once

#include <cstdint>
#include <string>

namespace vitrelle::tools {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp, std::string* error);

}  // namespace vitrelle::tools
