/*
 * Builds the smaller levels of a square picture in the same buffer as level 0. MipmapChainBytes
 * gives the length of the whole chain, which AddMipmaps sizes the buffer by and HasMipmaps checks
 * against. Each level is averaged from the one before it, so they are made in order, largest
 * first.
 */
#include "pictures/picture_mipmaps.h"

#include <algorithm>
#include <cstdint>

namespace vitrelle {

// A side of 5 with 3 channels has levels 5, 2 and 1: (25 + 4 + 1) * 3 = 90 bytes.
size_t MipmapChainBytes(unsigned side, unsigned channels) {
    size_t bytes = 0;
    for (;; side = NextMipmapSide(side)) {
        bytes += size_t(side) * side * channels;
        if (side == 1) return bytes;
    }
}

void AddMipmaps(SquarePicture* picture) {
    const unsigned channels = picture->channels;
    unsigned side = picture->side;
    if (side == 0) return;
    std::vector<uint8_t>& pixels = picture->pixels;
    // Resized once, before any pointer is taken, as growing may move the buffer.
    pixels.resize(MipmapChainBytes(side, channels));
    size_t from = 0;  // where the level above starts
    while (side > 1) {
        const unsigned next = NextMipmapSide(side);
        const size_t to = from + size_t(side) * side * channels;
        const uint8_t* above = pixels.data() + from;
        uint8_t* level = pixels.data() + to;
        const size_t row = size_t(side) * channels;
        for (unsigned y = 0; y < next; ++y) {
            // An odd side's last row or column is left out, as its level's
            // side is rounded down.
            const uint8_t* top = above + size_t(2 * y) * row;
            const uint8_t* bottom = above + size_t(std::min(2 * y + 1, side - 1)) * row;
            for (unsigned x = 0; x < next; ++x) {
                const size_t left = size_t(2 * x) * channels;
                const size_t right = size_t(std::min(2 * x + 1, side - 1)) * channels;
                for (unsigned c = 0; c < channels; ++c) {
                    // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2, not 1.
                    const unsigned sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                    *level++ = uint8_t((sum + 2) / 4);
                }
            }
        }
        from = to;
        side = next;
    }
}

bool HasMipmaps(const SquarePicture& picture) {
    return picture.side > 0 && picture.pixels.size() == MipmapChainBytes(picture.side, picture.channels);
}

}  // namespace vitrelle
