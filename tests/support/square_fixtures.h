// Pictures of the further formats made in memory with the libraries'
// encoders (libjpeg for CMYK and for pictures too large to hold, libwebp,
// libheif with x265 and libaom), for the square decoder's tests. Pixels are
// given top row first, as the files store them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vitrelle::test {

// CMYK samples (4 a pixel) as Adobe's files hold them, inverted; `ycck`
// stores them as YCCK. libjpeg writes Adobe's marker for both.
std::vector<uint8_t> MakeCmykJpeg(int width, int height, const std::vector<uint8_t>& invertedCmyk, bool ycck);

// A JPEG whose RGB rows come one at a time from `row(y, rgb)`, so that a
// picture far larger than memory likes need never be held.
std::vector<uint8_t> MakeJpegByRows(int width, int height, bool progressive, int quality,
                                    const std::function<void(int y, uint8_t* rgb)>& row);

// RGB (channels 3) or RGBA (4); lossless or lossy.
std::vector<uint8_t> MakeWebp(int width, int height, int channels, const std::vector<uint8_t>& pixels, bool lossless);

// HEIC (HEVC) or AVIF (AV1) from RGB pixels; `orientation` (EXIF's 1-8) is
// written as the file's own rotation and mirroring, and `exifOrientation`,
// when not 0, as an EXIF block beside it.
std::vector<uint8_t> MakeHeif(int width, int height, const std::vector<uint8_t>& rgb, bool avif, int orientation = 1,
                              int exifOrientation = 0);

// width x height RGB, in three bands across the longer side: the first
// third `a`, the middle `b`, the last `c` (top to bottom when taller).
std::vector<uint8_t> ThreeBands(int width, int height, const uint8_t a[3], const uint8_t b[3], const uint8_t c[3]);

}  // namespace vitrelle::test
