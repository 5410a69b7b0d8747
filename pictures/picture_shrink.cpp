/*
 * Averages boxes of source pixels into a smaller picture while the rows stream in, holding one row
 * of sums besides the result. Begin must come first, then AddRow once for each source row, top to
 * bottom of the source, then Finish. AddRow adds into sums_, and EmitRow turns the sums into one
 * finished row whenever the destination row changes. Until the last source row is in, the shrinker
 * frees the block if the work is dropped; after that it belongs to the record.
 */
#include "pictures/picture_shrink.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vitrelle {

// With maxSide 1024, 4000 x 3000 becomes 1024 x 768, and 5000 x 1 stays one pixel high because the
// rounded 0 is raised to 1.
void ShrunkSize(unsigned width, unsigned height, unsigned maxSide, unsigned* outWidth, unsigned* outHeight) {
    const unsigned longer = std::max(width, height);
    if (longer <= maxSide) {
        *outWidth = width;
        *outHeight = height;
        return;
    }
    // Rounded to the nearest pixel; the longer side lands on maxSide exactly.
    *outWidth = std::max(1u, unsigned((uint64_t(width) * maxSide + longer / 2) / longer));
    *outHeight = std::max(1u, unsigned((uint64_t(height) * maxSide + longer / 2) / longer));
}

PictureShrinker::~PictureShrinker() {
    if (record_ != nullptr && rowsIn_ < height_) FreeTgaPixels(*record_);
}

bool PictureShrinker::Begin(TgaImage& record, unsigned width, unsigned height, unsigned channels, unsigned maxSide,
                            bool flip) {
    if (width == 0 || height == 0 || (channels != 3 && channels != 4) || maxSide == 0) return false;
    unsigned outWidth = 0, outHeight = 0;
    ShrunkSize(width, height, maxSide, &outWidth, &outHeight);
    record.pixels = static_cast<unsigned char*>(std::malloc(size_t(outWidth) * outHeight * channels));
    if (record.pixels == nullptr) return false;
    record.width = outWidth;
    record.height = outHeight;
    record.bitsPerPixel = channels * 8;
    record_ = &record;
    width_ = width;
    height_ = height;
    channels_ = channels;
    flip_ = flip;
    rowsIn_ = currentOut_ = rowsSummed_ = 0;
    column_.resize(width);
    columnCount_.assign(outWidth, 0);
    // Ten columns shrunk to four map to 0,0,0,1,1,2,2,2,3,3, so the counts are 3, 2, 3, 2. As
    // outWidth is never above width, each destination column gets at least one source column and
    // EmitRow never divides by zero.
    for (unsigned x = 0; x < width; ++x) {
        column_[x] = uint32_t(uint64_t(x) * outWidth / width);
        ++columnCount_[column_[x]];
    }
    sums_.assign(size_t(outWidth) * channels, 0);
    return true;
}

void PictureShrinker::AddRow(const uint8_t* row) {
    if (record_ == nullptr || rowsIn_ >= height_) return;
    const unsigned out = unsigned(uint64_t(rowsIn_) * record_->height / height_);
    if (out != currentOut_) {
        EmitRow();
        currentOut_ = out;
    }
    for (unsigned x = 0; x < width_; ++x) {
        uint64_t* sum = &sums_[size_t(column_[x]) * channels_];
        for (unsigned c = 0; c < channels_; ++c) sum[c] += row[size_t(x) * channels_ + c];
    }
    ++rowsSummed_;
    // No later row will change the destination row, so the last one is written here.
    if (++rowsIn_ == height_) EmitRow();
}

void PictureShrinker::EmitRow() {
    if (rowsSummed_ == 0) return;
    const unsigned outWidth = record_->width;
    const unsigned target = flip_ ? record_->height - 1 - currentOut_ : currentOut_;
    unsigned char* destination = record_->pixels + size_t(target) * outWidth * channels_;
    for (unsigned x = 0; x < outWidth; ++x) {
        // Half the count is added before dividing to round to nearest: a sum of 1002 over 4 pixels
        // gives 251.
        const uint64_t count = uint64_t(columnCount_[x]) * rowsSummed_;
        for (unsigned c = 0; c < channels_; ++c) {
            uint64_t& sum = sums_[size_t(x) * channels_ + c];
            destination[size_t(x) * channels_ + c] = static_cast<unsigned char>((sum + count / 2) / count);
            sum = 0;
        }
    }
    rowsSummed_ = 0;
}

bool PictureShrinker::Finish() {
    if (record_ == nullptr) return false;
    if (rowsIn_ < height_) {
        FreeTgaPixels(*record_);
        record_ = nullptr;
        return false;
    }
    // Forgetting the record keeps the destructor away from a block that is now the caller's.
    record_ = nullptr;
    return true;
}

}  // namespace vitrelle
