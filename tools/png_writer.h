// Writes RGBA pixels (bottom row first, as OpenGL reads them) to a PNG file.
// The file appears whole or not at all: it is written to a temporary file
// in the same folder, flushed to disk and renamed over `path`.
#pragma once

#include <cstdint>
#include <string>

namespace vitrelle::tools {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgbaBottomUp, std::string* error);

// Whether WritePng could create its temporary file for `path`, with the
// message WritePng would give when it cannot.
bool CheckPngWritable(const std::string& path, std::string* error);

// The temporary file WritePng uses for `path`: hidden, beside it, unique to
// the process.
std::string TemporaryPngPath(const std::string& path);

}  // namespace vitrelle::tools
