// Pictures of the further formats made in memory with the libraries'
// encoders (libjpeg for CMYK, for pictures too large to hold and for one
// scan per component, libwebp, libheif with x265 and libaom, giflib,
// libtiff), for the square decoder's tests. Pixels are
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

// A sequential JPEG whose three components each come in a scan of their
// own, as a progressive file's do.
std::vector<uint8_t> MakeJpegOneScanPerComponent(int width, int height, const std::vector<uint8_t>& rgb);

// A GIF of one frame (or none, with frames 0) over its whole screen:
// colour indices into `palette` (RGB, 2 to 256 colours, a power of two),
// stored interlaced or not; `transparent` names a transparent index (-1:
// none). Each further frame repeats the first.
std::vector<uint8_t> MakeGif(int width, int height, const std::vector<uint8_t>& palette,
                             const std::vector<uint8_t>& indices, bool interlaced = false, int transparent = -1,
                             int frames = 1);

// A little-endian TIFF of 8-bit RGB (channels 3) or RGBA with unassociated
// alpha (4), one strip (or 16 x 16 tiles), uncompressed or LZW, with the
// orientation tag (1-8) given; then `pages` - 1 further pages of black.
std::vector<uint8_t> MakeTiff(int width, int height, int channels, const std::vector<uint8_t>& pixels,
                              int orientation = 1, bool tiled = false, bool lzw = false, int pages = 1);
// The TIFF with the first directory's entry for `tag` set to the 32-bit `value`.
std::vector<uint8_t> WithTiffTag(std::vector<uint8_t> tiff, uint16_t tag, uint32_t value);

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
