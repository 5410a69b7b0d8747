// Hand-built TGA files for loader and scope tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle::test {

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 2;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
};

// The 18-byte header, then `idLength` identification bytes, then `pixels`.
inline std::vector<uint8_t> MakeTga(const TgaHeader& h, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> bytes = {h.idLength, h.colourMapType, h.imageType, 0, 0, 0, 0, 0,
                                  uint8_t(h.xOrigin), uint8_t(h.xOrigin >> 8), uint8_t(h.yOrigin),
                                  uint8_t(h.yOrigin >> 8), uint8_t(h.width), uint8_t(h.width >> 8),
                                  uint8_t(h.height), uint8_t(h.height >> 8), h.depth, h.descriptor};
    bytes.insert(bytes.end(), h.idLength, uint8_t('i'));
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// A width x height image whose pixel i is (b, g, r[, a]) = (i, 2i, 3i[, 255 - i]).
inline std::vector<uint8_t> CountingPixels(int width, int height, int depth) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.push_back(uint8_t(i));
        pixels.push_back(uint8_t(2 * i));
        pixels.push_back(uint8_t(3 * i));
        if (depth == 32) pixels.push_back(uint8_t(255 - i));
    }
    return pixels;
}

}  // namespace vitrelle::test
