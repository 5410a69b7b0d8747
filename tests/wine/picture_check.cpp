// Checks a screenshot in X window dump format (what Xvfb -fbdir keeps):
// the rectangle X Y W H of it must be varied and mirror-symmetric about its
// vertical centre line, as the kaleidoscope is. Prints the measures; exit
// code 0 when both hold, 1 when the picture is varied but not symmetric,
// 3 when it is plain (a picture, but too little spread to call varied: a
// dark mood can do that), 4 when it is blank (one colour: nothing drawn),
// 2 when the file cannot be read. Native host program, no libraries; the
// mirror measure is shared with the end-to-end tests
// (tests/support/mirror_measure.h).
//
//   picture_check FILE X Y W H
#include "../support/mirror_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace {

uint32_t Be32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

int Shift(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
    return shift;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
    vitrelle::test::RgbaView View(int x, int y, int w, int h) const {
        return {&rgba[(size_t(y) * width + x) * 4], w, h, width};
    }
};

bool ReadXwd(const char* path, Image* image) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return false;
    const uint32_t headerSize = Be32(d, 0), format = Be32(d, 8), width = Be32(d, 16), height = Be32(d, 20);
    const uint32_t byteOrder = Be32(d, 28), bitsPerPixel = Be32(d, 44), bytesPerLine = Be32(d, 48);
    const uint32_t redMask = Be32(d, 56), greenMask = Be32(d, 60), blueMask = Be32(d, 64), colours = Be32(d, 76);
    if (format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 16384 || height > 16384) return false;
    const uint64_t start = uint64_t(headerSize) + uint64_t(colours) * 12;
    if (start + uint64_t(bytesPerLine) * height > d.size() || bytesPerLine < width * 4) return false;
    image->width = int(width);
    image->height = int(height);
    image->rgba.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &d[start + uint64_t(y) * bytesPerLine + x * 4];
            const uint32_t v = byteOrder == 0 ? uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24
                                              : uint32_t(p[3]) | p[2] << 8 | p[1] << 16 | uint32_t(p[0]) << 24;
            const uint32_t r = (v & redMask) >> Shift(redMask), g = (v & greenMask) >> Shift(greenMask),
                           b = (v & blueMask) >> Shift(blueMask);
            uint8_t* out = &image->rgba[(size_t(y) * width + x) * 4];
            out[0] = uint8_t(r), out[1] = uint8_t(g), out[2] = uint8_t(b), out[3] = 0xFF;
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: picture_check FILE X Y W H\n");
        return 2;
    }
    Image image;
    if (!ReadXwd(argv[1], &image)) {
        std::fprintf(stderr, "picture_check: cannot read %s as a 32-bit X window dump\n", argv[1]);
        return 2;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    if (x0 < 0 || y0 < 0 || w < 8 || h < 8 || x0 + w > image.width || y0 + h > image.height) {
        std::fprintf(stderr, "picture_check: rectangle outside the %dx%d picture\n", image.width, image.height);
        return 2;
    }
    const vitrelle::test::RgbaView view = image.View(x0, y0, w, h);
    // Spread: distinct colours and the standard deviation of the grey level.
    std::set<uint32_t> distinct;
    double sum = 0, sumSquares = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = view.At(x, y);
            distinct.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            const double grey = (p[0] + p[1] + p[2]) / 3.0;
            sum += grey, sumSquares += grey * grey;
        }
    const double n = double(w) * h, mean = sum / n, deviation = std::sqrt(std::max(0.0, sumSquares / n - mean * mean));
    const vitrelle::test::PixelMirror m = vitrelle::test::MeasurePixelMirror(view);
    const double mirrored = m.mirrored, shifted = m.shifted;
    const bool blank = distinct.size() == 1;
    const bool varied = distinct.size() >= 64 && deviation >= 4.0;
    const bool symmetric = mirrored <= 0.25 * shifted && mirrored <= 6.0;
    std::printf("colours %zu mean %.1f deviation %.1f mirror-difference %.2f shifted-difference %.2f: %s, %s\n",
                distinct.size(), mean, deviation, mirrored, shifted,
                blank ? "BLANK" : varied ? "varied" : "plain", symmetric ? "symmetric" : "NOT SYMMETRIC");
    if (blank) return 4;
    if (!varied) return 3;
    return symmetric ? 0 : 1;
}
