// Crops a picture to a square window and shrinks it row by row into a
// SquarePicture, averaging boxes of source pixels, so that a large photo
// never sits in memory at full size. Then turns or mirrors the small square
// as the file's orientation says.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures/square_picture.h"

namespace vitrelle {

// The largest centred square of a width x height picture.
struct SquareWindow {
    unsigned left = 0, top = 0, side = 0;
};
SquareWindow CentredSquare(unsigned width, unsigned height);

class SquareShrinker {
public:
    // Rows of `width` pixels of `channels` (3 or 4) bytes will come, `height`
    // of them; the window's pixels end up in `out` at min(window.side,
    // maxSide) a side, in the order the rows come. False when the window does
    // not fit in the rows or the block cannot be had.
    bool Begin(unsigned width, unsigned height, unsigned channels, SquareWindow window, unsigned maxSide,
               SquarePicture* out);
    // The next row: width x channels bytes.
    void AddRow(const uint8_t* row);
    // True when every row of the window came.
    bool Finish() const { return out_ != nullptr && rowsIn_ >= window_.top + window_.side; }

private:
    void EmitRow();

    SquarePicture* out_ = nullptr;
    SquareWindow window_;
    unsigned width_ = 0, height_ = 0, channels_ = 0;
    unsigned rowsIn_ = 0, currentOut_ = 0, rowsSummed_ = 0;
    std::vector<uint32_t> column_;       // destination column of each window column
    std::vector<uint32_t> columnCount_;  // window columns per destination column
    std::vector<uint64_t> sums_;
};

// Turns the square the way EXIF orientation 1-8 says it is shown (other
// values: unchanged). `topRowFirst`: the rows are held top row first, and
// are turned bottom up as well, as SquarePicture keeps them.
void OrientSquare(SquarePicture* picture, int orientation, bool topRowFirst);

}  // namespace vitrelle
