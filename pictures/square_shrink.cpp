/*
 * Averages boxes of samples from a square window of incoming rows into the caller's picture, then
 * reorders the finished square in place. Begin must succeed before AddRow has any effect. AddRow
 * gathers samples into one destination row of running sums, and EmitRow divides them out when the
 * destination row changes or the window ends. The output is reached through a kept pointer, so the
 * picture must outlive the feeding of rows.
 */
#include "pictures/square_shrink.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vitrelle {

// An odd surplus rounds down: 7 x 4 gives side 4, left 1, top 0.
SquareWindow CentredSquare(unsigned width, unsigned height) {
    SquareWindow window;
    window.side = std::min(width, height);
    window.left = (width - window.side) / 2;
    window.top = (height - window.side) / 2;
    return window;
}

bool SquareShrinker::Begin(unsigned width, unsigned height, unsigned channels, SquareWindow window, unsigned maxSide,
                           SquarePicture* out) {
    // Cleared first, so that after a failed Begin AddRow does nothing and Finish is false.
    out_ = nullptr;
    if (out == nullptr || (channels != 3 && channels != 4) || maxSide == 0 || window.side == 0 ||
        uint64_t(window.left) + window.side > width || uint64_t(window.top) + window.side > height)
        return false;
    // Never enlarges, so every destination column receives at least one window column and EmitRow
    // never divides by zero.
    const unsigned side = std::min(window.side, maxSide);
    try {
        out->pixels.resize(size_t(side) * side * channels);
        column_.resize(window.side);
        columnCount_.assign(side, 0);
        sums_.assign(size_t(side) * channels, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out->side = side;
    out->channels = channels;
    out_ = out;
    window_ = window;
    width_ = width;
    height_ = height;
    channels_ = channels;
    rowsIn_ = currentOut_ = rowsSummed_ = 0;
    for (unsigned x = 0; x < window.side; ++x) {
        // A window of 5 shrunk to 2 maps columns 0 to 4 onto 0, 0, 0, 1, 1, giving counts of 3 and
        // 2.
        column_[x] = uint32_t(uint64_t(x) * side / window.side);
        ++columnCount_[column_[x]];
    }
    return true;
}

void SquareShrinker::AddRow(const uint8_t* row) {
    if (out_ == nullptr || rowsIn_ >= height_) return;
    const unsigned y = rowsIn_++;
    if (y < window_.top || y >= window_.top + window_.side) return;
    // The same mapping as for columns. It never goes back or skips a row, so one row of sums is
    // enough.
    const unsigned out = unsigned(uint64_t(y - window_.top) * out_->side / window_.side);
    if (out != currentOut_) {
        EmitRow();
        currentOut_ = out;
    }
    const uint8_t* source = row + size_t(window_.left) * channels_;
    for (unsigned x = 0; x < window_.side; ++x) {
        uint64_t* sum = &sums_[size_t(column_[x]) * channels_];
        for (unsigned c = 0; c < channels_; ++c) sum[c] += source[size_t(x) * channels_ + c];
    }
    ++rowsSummed_;
    // No later row will change the destination row, so the last one is written here.
    if (y + 1 == window_.top + window_.side) EmitRow();
}

void SquareShrinker::EmitRow() {
    if (rowsSummed_ == 0) return;
    const unsigned side = out_->side;
    uint8_t* destination = out_->pixels.data() + size_t(currentOut_) * side * channels_;
    for (unsigned x = 0; x < side; ++x) {
        const uint64_t count = uint64_t(columnCount_[x]) * rowsSummed_;
        for (unsigned c = 0; c < channels_; ++c) {
            uint64_t& sum = sums_[size_t(x) * channels_ + c];
            // Adding half the count rounds to nearest: a sum of 7 over 2 samples gives 4. The sum
            // is then zeroed for the next row.
            destination[size_t(x) * channels_ + c] = static_cast<uint8_t>((sum + count / 2) / count);
            sum = 0;
        }
    }
    rowsSummed_ = 0;
}

namespace {

// The three moves every orientation is made of, on a square held top row
// first: swapping across the main diagonal, and the two mirrors.
void Transpose(uint8_t* p, unsigned side, unsigned channels) {
    // Visits only pixels above the diagonal; visiting both halves would swap each pair back.
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = y + 1; x < side; ++x)
            std::swap_ranges(p + (size_t(y) * side + x) * channels, p + (size_t(y) * side + x + 1) * channels,
                             p + (size_t(x) * side + y) * channels);
}

void MirrorLeftRight(uint8_t* p, unsigned side, unsigned channels) {
    for (unsigned y = 0; y < side; ++y) {
        uint8_t* row = p + size_t(y) * side * channels;
        for (unsigned x = 0; x < side / 2; ++x)
            std::swap_ranges(row + size_t(x) * channels, row + size_t(x + 1) * channels,
                             row + size_t(side - 1 - x) * channels);
    }
}

void MirrorTopBottom(uint8_t* p, unsigned side, unsigned channels) {
    const size_t rowBytes = size_t(side) * channels;
    for (unsigned y = 0; y < side / 2; ++y)
        std::swap_ranges(p + y * rowBytes, p + (y + 1) * rowBytes, p + (side - 1 - y) * rowBytes);
}

}  // namespace

void OrientSquare(SquarePicture* picture, int orientation, bool topRowFirst) {
    // As shown, from the picture held top row first: 2 mirror left-right,
    // 3 turn half round, 4 mirror top-bottom, 5 transpose, 6 turn a quarter
    // clockwise (transpose, mirror left-right), 7 transverse (transpose, turn
    // half round), 8 turn a quarter anticlockwise (transpose, mirror
    // top-bottom).
    if (orientation < 1 || orientation > 8) orientation = 1;
    const bool transpose = orientation >= 5;
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    bool flip = orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
    // Two top-bottom mirrors cancel, so orientation 3 held top row first needs only the left-right
    // mirror.
    if (topRowFirst) flip = !flip;  // then bottom up
    uint8_t* p = picture->pixels.data();
    // Must come before the mirrors: mirroring left-right first would turn orientation 6 into 8.
    if (transpose) Transpose(p, picture->side, picture->channels);
    if (mirror) MirrorLeftRight(p, picture->side, picture->channels);
    if (flip) MirrorTopBottom(p, picture->side, picture->channels);
}

}  // namespace vitrelle
