// What a picture will cost to decode, judged from its first bytes before it
// is decoded: the file's kind and the size it is coded at. HEIF decodes in
// full before it shrinks, a progressive JPEG holds all its coefficients, a
// PNG has no scaled decode: past a few tens of megapixels each takes seconds
// and hundreds of megabytes. The picture feed decodes the cheap ones first
// and never two costly ones at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vitrelle {

enum class PictureCost { Cheap, Costly };

// Above these a picture is costly.
constexpr uint64_t kCostlyHeifPixels = 16000000;
constexpr uint64_t kCostlyProgressiveJpegPixels = 24000000;
constexpr uint64_t kCostlyJpegPixels = 64000000;
constexpr uint64_t kCostlyPngPixels = 24000000;
// WebP, and HEIF whose sizes are not in its first bytes: by the file's size.
constexpr uint64_t kCostlyFileBytes = uint64_t(8) << 20;

// From a file's first bytes (at most kCostHeadBytes of them are looked at)
// and its size in bytes; anything not recognised is cheap (its decoder
// finds out what it is).
PictureCost CostOfPicture(const uint8_t* head, size_t size, uint64_t fileBytes);
constexpr size_t kCostHeadBytes = size_t(256) << 10;

// The same for a file, read through the hostile-file reader (a FIFO or a
// device is refused unread, and is cheap: its decode fails at once).
PictureCost CostOfPictureFile(const char* path);

}  // namespace vitrelle
