// Shrinks a picture row by row into a TgaImage record, averaging boxes of
// source pixels, so that a large photo never sits in memory at full size.
// The record gets at most `maxSide` pixels a side, the aspect kept.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures/tga_image.h"

namespace vitrelle {

// The sides a picture of width x height gets when its longer side is brought
// down to maxSide (never up); each side at least 1.
void ShrunkSize(unsigned width, unsigned height, unsigned maxSide, unsigned* outWidth, unsigned* outHeight);

class PictureShrinker {
public:
    PictureShrinker() = default;
    ~PictureShrinker();
    PictureShrinker(const PictureShrinker&) = delete;
    PictureShrinker& operator=(const PictureShrinker&) = delete;

    // Sets the record's size and depth (24 for 3 channels, 32 for 4) and
    // allocates its pixel block. `flip`: the first source row is the top of
    // the picture and becomes the record's last row (texture rows run bottom
    // up). False when the block cannot be had.
    bool Begin(TgaImage& record, unsigned width, unsigned height, unsigned channels, unsigned maxSide, bool flip);
    // The next source row: width x channels bytes.
    void AddRow(const uint8_t* row);
    // True when every source row came; otherwise the block is released.
    bool Finish();

private:
    void EmitRow();

    TgaImage* record_ = nullptr;
    unsigned width_ = 0, height_ = 0, channels_ = 0;
    bool flip_ = false;
    unsigned rowsIn_ = 0;        // source rows taken
    unsigned currentOut_ = 0;    // destination row being summed
    unsigned rowsSummed_ = 0;    // source rows in it so far
    std::vector<uint32_t> column_;     // destination column of each source column
    std::vector<uint32_t> columnCount_;  // source columns per destination column
    std::vector<uint64_t> sums_;
};

}  // namespace vitrelle
