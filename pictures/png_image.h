// PNG pictures through libpng into the TgaImage record: 24-bit RGB, or 32-bit
// RGBA when the file has alpha (an alpha channel or a transparency chunk);
// grey and palette images are expanded, 16-bit samples cut to 8. The top row
// of the picture becomes the record's last row, as texture rows run bottom up.
// Reading stops at the last row: nothing after it is inflated or read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/tga_image.h"

namespace vitrelle {

// Interlaced pictures are decoded whole before shrinking: those above this
// many bytes of decoded pixels are refused.
constexpr uint64_t kPngInterlacedMaxBytes = uint64_t(64) << 20;

// Sides above maxSourceSide are refused from the header, before any pixel is
// decoded; the picture is shrunk to at most maxSide a side while it is read.
// On success record.pixels holds the block (release with FreeTgaPixels).
bool DecodePngFile(TgaImage& record, const char* path, unsigned maxSourceSide, unsigned maxSide);
bool DecodePngFromMemory(TgaImage& record, const uint8_t* data, size_t size, unsigned maxSourceSide,
                         unsigned maxSide);

}  // namespace vitrelle
