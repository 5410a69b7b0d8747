// PNG and JPEG files made in memory with libpng and libjpeg, for the decoder
// and scope tests. Pixels are given top row first, as the files store them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vitrelle::test {

// colourType is a PNG_COLOR_TYPE_*; pixels hold width x height samples of
// that type (8 bits each; palette: indices into `palette`, RGB triples, with
// `alpha` as the transparency chunk). interlaced: Adam7.
std::vector<uint8_t> MakePng(int width, int height, int colourType, const std::vector<uint8_t>& pixels,
                             bool interlaced = false, const std::vector<uint8_t>& palette = {},
                             const std::vector<uint8_t>& alpha = {});
// One colour throughout (RGB, or RGBA when a >= 0).
std::vector<uint8_t> MakeFlatPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, int a = -1);

// A JPEG whose rows come one at a time from `row(y, samples)`, so that a
// picture far larger than memory likes need never be held: `components`
// samples a pixel in libjpeg's colour space `inSpace`, stored as
// `storedSpace` (J_COLOR_SPACE values).
std::vector<uint8_t> MakeJpegFromRows(int width, int height, int components, int inSpace, int storedSpace,
                                      bool progressive, int quality, const std::function<void(int y, uint8_t* row)>& row,
                                      bool scanPerComponent = false);  // a sequential scan for each component

// RGB pixels (components 3) or grey (components 1), baseline or progressive.
std::vector<uint8_t> MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                              bool progressive = false, int quality = 95);
std::vector<uint8_t> MakeFlatJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace vitrelle::test
