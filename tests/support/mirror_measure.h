// How mirror-symmetric a screenshot is about its vertical centre line, as a
// kaleidoscope is. Header only and free of libraries, so that the end-to-end
// tests and the Wine tests' checker (a native program of its own) measure
// with the same code.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vitrelle::test {

// A rectangle of RGBA pixels, 4 bytes each, rows `stride` pixels apart.
struct RgbaView {
    const uint8_t* pixels = nullptr;  // the rectangle's first pixel
    int width = 0;
    int height = 0;
    int stride = 0;
    const uint8_t* At(int x, int y) const { return pixels + (size_t(y) * size_t(stride) + size_t(x)) * 4; }
};

// Compared in 8x8 blocks of mean brightness (the brightest channel).
struct BlockMirror {
    int litBlocks = 0;
    int misses = 0;        // lit blocks whose mirror image across the
                           // vertical centre line differs clearly
    int litQuadrants = 0;  // quadrants of the picture with a lit block
};

inline BlockMirror MeasureBlockMirror(const RgbaView& view) {
    // Blocks, not pixels: the glow's fine stripes do not line up pixel for
    // pixel with their mirror images, the blocks do.
    constexpr int kBlock = 8;
    const int columns = view.width / kBlock, rows = view.height / kBlock;
    std::vector<int> mean(size_t(columns) * rows, 0);
    const int left = (view.width - columns * kBlock) / 2;  // centred, so mirrors are blocks too
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            int sum = 0;
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                for (int x = left + bx * kBlock; x < left + (bx + 1) * kBlock; ++x) {
                    const uint8_t* p = view.At(x, y);
                    sum += std::max({p[0], p[1], p[2]});
                }
            mean[size_t(by) * columns + bx] = sum / (kBlock * kBlock);
        }
    BlockMirror mirror;
    bool quadrant[4] = {};
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            const int here = mean[size_t(by) * columns + bx];
            if (here <= 24) continue;
            ++mirror.litBlocks;
            quadrant[(bx * 2 / columns) + 2 * (by * 2 / rows)] = true;
            const int there = mean[size_t(by) * columns + (columns - 1 - bx)];
            mirror.misses += std::abs(here - there) > 8 + std::max(here, there) / 4 ? 1 : 0;
        }
    for (bool q : quadrant) mirror.litQuadrants += q ? 1 : 0;
    return mirror;
}

// Mean difference per colour channel of each pixel from its mirror image
// across the centre line, and, for scale, from the pixel a seventh of the
// width away (wrapping round).
struct PixelMirror {
    double mirrored = 0;
    double shifted = 0;
};

inline PixelMirror MeasurePixelMirror(const RgbaView& view) {
    const int shift = view.width / 7;
    PixelMirror m;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = view.At(x, y)[c];
                m.mirrored += std::abs(v - view.At(view.width - 1 - x, y)[c]);
                m.shifted += std::abs(v - view.At((x + shift) % view.width, y)[c]);
            }
    const double n = double(view.width) * view.height * 3;
    m.mirrored /= n, m.shifted /= n;
    return m;
}

}  // namespace vitrelle::test
