// PNG pictures through libpng for the square decoder: RGB, or RGBA when
// the file has alpha (an alpha channel or a transparency chunk); grey and
// palette images are expanded, 16-bit samples cut to 8. Rows come top row
// first and the square is turned bottom up at the end. Reading stops at the
// last row: nothing after it is inflated or read.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "pictures/picture_decode.h"
#include "pictures/square_decoders.h"
#include "pictures/square_shrink.h"

namespace vitrelle {
namespace {

// libpng's allocations for one ancillary chunk (text, profiles) are bounded.
constexpr png_alloc_size_t kChunkMaxBytes = png_alloc_size_t(8) << 20;
constexpr png_uint_32 kChunkCacheMax = 256;

// Any side libpng can hold; the pixel count decides.
constexpr png_uint_32 kMaxSide = 0x7fffffff;

// Interlaced pictures are decoded whole before shrinking: those above this
// many bytes of decoded pixels are refused.
constexpr uint64_t kInterlacedMaxBytes = uint64_t(64) << 20;

// Where libpng's bytes come from; a short read is an error (png_error).
// Once the last row is in, libpng would inflate the rest of the image data
// to its end, however long it runs (gigabytes of zeros fit in a few
// megabytes): the first read after the last row ends the decode instead,
// with rowsComplete set.
struct Input {
    PictureInput source;
    size_t offset = 0;
    bool readingRows = false;
    bool interlaced = false;
    png_uint_32 height = 0;
    bool rowsComplete = false;
};

bool LastRowIn(png_structp png, const Input& in) {
    // libpng counts rows within a pass and passes past the last one (7).
    return in.interlaced ? png_get_current_pass_number(png) >= 7 : png_get_current_row_number(png) >= in.height;
}

void ReadBytes(png_structp png, png_bytep destination, size_t count) {
    Input& in = *static_cast<Input*>(png_get_io_ptr(png));
    if (in.readingRows && LastRowIn(png, in)) {
        in.rowsComplete = true;
        png_error(png, "rows complete");
    }
    size_t got = 0;
    if (in.source.file != nullptr) {
        if (in.offset < in.source.headSize) {
            got = count < in.source.headSize - in.offset ? count : in.source.headSize - in.offset;
            std::memcpy(destination, in.source.head + in.offset, got);
            in.offset += got;
        }
        got += in.source.file->Read(destination + got, count - got);
    } else {
        got = count < in.source.size - in.offset ? count : in.source.size - in.offset;
        std::memcpy(destination, in.source.data + in.offset, got);
        in.offset += got;
    }
    if (got != count) png_error(png, "truncated");
}

// Errors end in png_longjmp back to the setjmp in Decode; nothing is printed.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Everything Decode allocates, released by the caller whatever happened: the
// longjmp leaves Decode's own frame without running destructors.
struct Work {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep row = nullptr;       // one row (progressive reading)
    png_bytep image = nullptr;     // the whole picture (interlaced files)
    png_bytepp rows = nullptr;
    Input* input = nullptr;
    SquareShrinker square;
    SquarePicture* out = nullptr;
    unsigned maxSide = 0;
    png_uint_32 height = 0;
    bool overLimit = false;
};

// The rows of an interlaced picture, all in once the last pass is.
void AddImageRows(Work& w) {
    for (png_uint_32 y = 0; y < w.height; ++y) w.square.AddRow(w.rows[y]);
}

bool Decode(Work& w) {
    if (setjmp(png_jmpbuf(w.png))) {
        // The last row came before the jump: it is in w.row (or the image).
        if (!w.input->rowsComplete) return false;
        if (w.image != nullptr)
            AddImageRows(w);
        else
            w.square.AddRow(w.row);
        return true;
    }
    png_set_user_limits(w.png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(w.png, kChunkMaxBytes);
    png_set_chunk_cache_max(w.png, kChunkCacheMax);
    png_read_info(w.png, w.info);

    const png_uint_32 width = png_get_image_width(w.png, w.info);
    const png_uint_32 height = png_get_image_height(w.png, w.info);
    if (width == 0 || height == 0) return false;
    if (uint64_t(width) * height > kSquareMaxPixels) {
        w.overLimit = true;
        return false;
    }
    w.height = height;
    const int colourType = png_get_color_type(w.png, w.info);
    png_set_strip_16(w.png);
    png_set_packing(w.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(w.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(w.png);
        png_set_gray_to_rgb(w.png);
    }
    if (png_get_valid(w.png, w.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(w.png);
    const int passes = png_set_interlace_handling(w.png);
    png_read_update_info(w.png, w.info);

    const unsigned channels = png_get_channels(w.png, w.info);
    const size_t rowBytes = png_get_rowbytes(w.png, w.info);
    if ((channels != 3 && channels != 4) || png_get_bit_depth(w.png, w.info) != 8 || rowBytes != size_t(width) * channels)
        return false;
    // Interlaced rows only come whole after the last pass.
    if (passes != 1 && uint64_t(rowBytes) * height > kInterlacedMaxBytes) {
        w.overLimit = true;
        return false;
    }
    if (!w.square.Begin(width, height, channels, CentredSquare(width, height), w.maxSide, w.out)) {
        w.overLimit = true;
        return false;
    }

    w.input->interlaced = passes != 1;
    w.input->height = height;
    if (passes == 1) {
        w.row = static_cast<png_bytep>(std::malloc(rowBytes));
        if (w.row == nullptr) return false;
        w.input->readingRows = true;
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(w.png, w.row, nullptr);
            w.square.AddRow(w.row);
        }
    } else {
        w.image = static_cast<png_bytep>(std::malloc(rowBytes * height));
        w.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
        if (w.image == nullptr || w.rows == nullptr) return false;
        for (png_uint_32 y = 0; y < height; ++y) w.rows[y] = w.image + size_t(y) * rowBytes;
        w.input->readingRows = true;
        png_read_image(w.png, w.rows);
        AddImageRows(w);
    }
    // What follows the image data (text, the end chunk) is never read.
    return true;
}

bool Run(Work& w) {
    w.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
    if (w.png == nullptr) return false;
    w.info = png_create_info_struct(w.png);
    bool ok = false;
    if (w.info != nullptr) {
        png_set_read_fn(w.png, w.input, &ReadBytes);
        ok = Decode(w);
    }
    png_destroy_read_struct(&w.png, w.info != nullptr ? &w.info : nullptr, nullptr);
    std::free(w.row);
    std::free(w.image);
    std::free(w.rows);
    return ok;
}

}  // namespace

PictureFailure DecodePngSquare(const PictureInput& source, unsigned maxSide, SquarePicture* out) {
    Input input{source};
    Work w;
    w.input = &input;
    w.out = out;
    w.maxSide = maxSide;
    if (Run(w) && w.square.Finish()) {
        OrientSquare(out, 1, true);  // the top row came first
        return PictureFailure::None;
    }
    return w.overLimit ? PictureFailure::TooLarge : PictureFailure::Damaged;
}

}  // namespace vitrelle
