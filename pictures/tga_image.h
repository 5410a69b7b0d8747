// Loads uncompressed true-colour TGA files (24 or 32 bits, no identification
// field, no colour map, origin fields zero) into OpenGL textures. Anything
// else is refused quietly, leaving textureName untouched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/gl_headers.h"

namespace vitrelle {

struct TgaImage {
    unsigned char* pixels = nullptr;  // only while a load runs
    unsigned bitsPerPixel = 0;        // 24 or 32 after a successful load
    unsigned width = 0;               // 1 to 65535
    unsigned height = 0;
    GLuint textureName = 0;           // set only by a successful load
};

// The largest side a TGA header can give.
constexpr unsigned kTgaMaxSide = 65535;

// Reads the file at `path` into a new texture, left bound to GL_TEXTURE_2D.
// Needs a current OpenGL context. Opening never blocks: FIFOs, devices and
// directories are refused, and so is a side above GL_MAX_TEXTURE_SIZE.
bool LoadTga(TgaImage& record, const char* path);

// The same for a file's bytes held in memory.
bool LoadTgaFromMemory(TgaImage& record, const uint8_t* data, size_t size);

// The checks and the conversion without OpenGL (so no texture-size limit):
// on success record.pixels holds the pixel block in RGB(A) order, to be
// released with FreeTgaPixels.
bool DecodeTgaFromMemory(TgaImage& record, const uint8_t* data, size_t size);
bool DecodeTgaFile(TgaImage& record, const char* path);
void FreeTgaPixels(TgaImage& record);

// The same, shrunk while it is read to at most maxSide pixels a side (file
// rows stay in file order); sides above maxSourceSide are refused first.
bool DecodeTgaFileShrunk(TgaImage& record, const char* path, unsigned maxSourceSide, unsigned maxSide);

// GL_MAX_TEXTURE_SIZE of the current context (asked once per process).
unsigned MaxTextureSide();

}  // namespace vitrelle
