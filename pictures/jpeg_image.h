// JPEG pictures through libjpeg(-turbo) into the TgaImage record, always
// 24-bit RGB (grey pictures expanded; CMYK ones are refused). Large pictures
// are decoded at 1/8 to 8/8 of their size by the library itself (the least
// that keeps the shown size), then shrunk the rest of the way. Any corrupt-data warning refuses the file, as does a
// progressive file of more than kJpegMaxScans scans. The top row of the
// picture becomes the record's last row, as texture rows run bottom up.
// The user folder's square path (DecodeJpegSquare, square_decoders.h) turns
// CMYK and YCCK to RGB and honours the EXIF orientation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/square_picture.h"
#include "pictures/tga_image.h"

namespace vitrelle {

constexpr int kJpegMaxScans = 100;
// Memory for the coefficient buffer of a progressive file: what one of
// kSquareMaxPixels needs with all three colour components at full
// resolution (2 bytes a coefficient), and room for the rest of the decoder.
// One picture is decoded at a time.
constexpr long kJpegMaxMemory = long(kSquareMaxPixels) * 3 * 2 + (64L << 20);

// Sides above maxSourceSide are refused from the header, before any pixel is
// decoded; the picture is shrunk to at most maxSide a side while it is read.
// On success record.pixels holds the block (release with FreeTgaPixels).
bool DecodeJpegFile(TgaImage& record, const char* path, unsigned maxSourceSide, unsigned maxSide);
bool DecodeJpegFromMemory(TgaImage& record, const uint8_t* data, size_t size, unsigned maxSourceSide,
                          unsigned maxSide);

}  // namespace vitrelle
