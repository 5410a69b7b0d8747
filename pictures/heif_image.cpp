// HEIF, HEIC and AVIF pictures through libheif (HEVC by libde265, AV1 by
// dav1d or libaom). libheif decodes the whole picture as YCbCr 4:2:0, the
// chroma cameras code in (half the bytes of RGB, and no full-size RGB copy
// made of it), and applies the file's own crop, rotation and
// mirroring (clap, irot, imir); the EXIF block is never applied on top. The
// rows of the centred square are then turned into RGB(A) one at a time as
// they are shrunk.
#include <libheif/heif.h>

#include <algorithm>
#include <vector>

#include "pictures/heif_coded_size.h"
#include "pictures/square_decoders.h"
#include "pictures/square_shrink.h"

namespace vitrelle {
namespace {

// Tile-decoding threads of libheif's own, beside the caller's.
constexpr int kHeifDecodingThreads = 2;

// Everything libheif hands out, released in one place.
struct HeifWork {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_decoding_options* options = nullptr;
    heif_image* image = nullptr;
    ~HeifWork() {
        if (image != nullptr) heif_image_release(image);
        if (options != nullptr) heif_decoding_options_free(options);
        if (handle != nullptr) heif_image_handle_release(handle);
        if (context != nullptr) heif_context_free(context);
    }
};

PictureFailure FromError(const heif_error& error) {
    if (error.code == heif_error_Memory_allocation_error) return PictureFailure::TooLarge;
    if (error.code == heif_error_Unsupported_filetype || error.code == heif_error_Unsupported_feature)
        return PictureFailure::NotAPicture;
    return PictureFailure::Damaged;
}

bool OverLimit(int width, int height) {
    return width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kHeifMaxPixels;
}


// One plane's samples, 8 bits or more (held in 16), scaled to 8 bits.
struct Plane {
    const uint8_t* data = nullptr;
    int stride = 0, width = 0, height = 0;
    int shift = 0;  // bits beyond 8
    bool wide = false;
    int xShift = 0, yShift = 0;  // subsampling against the picture's size

    bool Take(const heif_image* image, heif_channel channel, int pictureWidth, int pictureHeight) {
        data = heif_image_get_plane_readonly(image, channel, &stride);
        width = heif_image_get_width(image, channel);
        height = heif_image_get_height(image, channel);
        const int bits = heif_image_get_bits_per_pixel_range(image, channel);
        if (data == nullptr || width <= 0 || height <= 0 || bits < 1 || bits > 16) return false;
        wide = bits > 8;
        shift = wide ? bits - 8 : 0;
        if (stride < width * (wide ? 2 : 1)) return false;
        xShift = width < pictureWidth ? 1 : 0;
        yShift = height < pictureHeight ? 1 : 0;
        // Subsampled planes are half the size, rounded up; full ones the same.
        return width == (pictureWidth + xShift) >> xShift && height == (pictureHeight + yShift) >> yShift;
    }
    int At(int x, int y) const {
        const uint8_t* row = data + size_t(y >> yShift) * size_t(stride);
        x >>= xShift;
        if (!wide) return row[x];
        const int v = (row[2 * x] | row[2 * x + 1] << 8) >> shift;
        return v > 255 ? 255 : v;
    }
};

// YCbCr to RGB, in fixed point with 16 fractional bits, by the file's
// matrix and range (libheif's defaults when it names none: BT.601, full
// range).
struct YcbcrMatrix {
    int32_t crToR = 0, cbToG = 0, crToG = 0, cbToB = 0, yScale = 1 << 16, cScale = 1 << 16;
    int yOffset = 0;
    bool identity = false;  // RGB coded as GBR planes

    explicit YcbcrMatrix(const heif_color_profile_nclx* nclx) {
        double kr = 0.299, kb = 0.114;
        bool full = true;
        if (nclx != nullptr) {
            full = nclx->full_range_flag != 0;
            switch (nclx->matrix_coefficients) {
            case heif_matrix_coefficients_RGB_GBR:
                identity = true;
                break;
            case heif_matrix_coefficients_ITU_R_BT_709_5:
                kr = 0.2126, kb = 0.0722;
                break;
            case heif_matrix_coefficients_US_FCC_T47:
                kr = 0.30, kb = 0.11;
                break;
            case heif_matrix_coefficients_SMPTE_240M:
                kr = 0.212, kb = 0.087;
                break;
            case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
            case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance:
                kr = 0.2627, kb = 0.0593;
                break;
            default:
                break;
            }
        }
        const double kg = 1.0 - kr - kb, one = 65536.0;
        crToR = int32_t(2.0 * (1.0 - kr) * one + 0.5);
        cbToB = int32_t(2.0 * (1.0 - kb) * one + 0.5);
        cbToG = int32_t(2.0 * kb * (1.0 - kb) / kg * one + 0.5);
        crToG = int32_t(2.0 * kr * (1.0 - kr) / kg * one + 0.5);
        if (!full) {
            yOffset = 16;
            yScale = int32_t(255.0 / 219.0 * one + 0.5);
            cScale = int32_t(255.0 / 224.0 * one + 0.5);
        }
    }
};

uint8_t Clamp(int32_t fixed) {
    const int32_t v = (fixed + (1 << 15)) >> 16;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A width x height picture's centred square through the shrinker, each of
// its rows from `fill(y, left, side, row)`: the side pixels from column left
// of row y, in `channels` bytes each. Rows above the square are not asked for.
template <class Fill>
PictureFailure ShrinkSquare(int width, int height, unsigned channels, unsigned maxSide, SquarePicture* out,
                            const Fill& fill) {
    const SquareWindow window = CentredSquare(unsigned(width), unsigned(height));
    SquareShrinker square;
    std::vector<uint8_t> row(size_t(window.side) * channels);
    if (!square.Begin(window.side, unsigned(height), channels, {0, window.top, window.side}, maxSide, out))
        return PictureFailure::TooLarge;
    for (int y = 0; y < height && !square.Finish(); ++y) {
        if (unsigned(y) >= window.top) fill(y, window.left, window.side, row.data());
        square.AddRow(row.data());
    }
    return PictureFailure::None;
}

// The decoded picture's centred square, its rows made RGB(A) as they go
// into the shrinker: planar YCbCr (any subsampling), monochrome, planar or
// interleaved RGB, each with its alpha plane.
PictureFailure ShrinkDecoded(const heif_image* image, const heif_image_handle* handle, bool alpha, unsigned maxSide,
                             SquarePicture* out) {
    const heif_colorspace space = heif_image_get_colorspace(image);
    const heif_chroma chroma = heif_image_get_chroma_format(image);
    const unsigned channels = alpha ? 4 : 3;
    if (chroma == heif_chroma_interleaved_RGB || chroma == heif_chroma_interleaved_RGBA) {
        // Already RGB(A): its rows go in as they are, alpha added or dropped.
        const int width = heif_image_get_width(image, heif_channel_interleaved);
        const int height = heif_image_get_height(image, heif_channel_interleaved);
        const unsigned has = chroma == heif_chroma_interleaved_RGBA ? 4 : 3;
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        if (plane == nullptr || width <= 0 || height <= 0 || OverLimit(width, height) ||
            heif_image_get_bits_per_pixel(image, heif_channel_interleaved) != int(has * 8) ||
            stride < width * int(has))
            return PictureFailure::Damaged;
        return ShrinkSquare(width, height, channels, maxSide, out, [&](int y, unsigned left, unsigned side, uint8_t* row) {
            const uint8_t* in = plane + size_t(y) * size_t(stride) + size_t(left) * has;
            for (unsigned x = 0; x < side; ++x)
                for (unsigned c = 0; c < channels; ++c) row[x * channels + c] = c < has ? in[x * has + c] : 255;
        });
    }
    const int width = heif_image_get_primary_width(image), height = heif_image_get_primary_height(image);
    if (width <= 0 || height <= 0 || OverLimit(width, height)) return PictureFailure::Damaged;
    Plane first, second, third, opacity;
    const bool rgb = space == heif_colorspace_RGB && chroma == heif_chroma_444;
    const bool ycbcr = space == heif_colorspace_YCbCr &&
                       (chroma == heif_chroma_420 || chroma == heif_chroma_422 || chroma == heif_chroma_444);
    const bool grey = space == heif_colorspace_monochrome || (space == heif_colorspace_YCbCr && chroma == heif_chroma_monochrome);
    if (rgb) {
        if (!first.Take(image, heif_channel_R, width, height) || !second.Take(image, heif_channel_G, width, height) ||
            !third.Take(image, heif_channel_B, width, height))
            return PictureFailure::Damaged;
    } else if (ycbcr) {
        if (!first.Take(image, heif_channel_Y, width, height) || !second.Take(image, heif_channel_Cb, width, height) ||
            !third.Take(image, heif_channel_Cr, width, height))
            return PictureFailure::Damaged;
    } else if (grey) {
        if (!first.Take(image, heif_channel_Y, width, height)) return PictureFailure::Damaged;
    } else {
        return PictureFailure::Damaged;
    }
    const bool hasOpacity = alpha && heif_image_has_channel(image, heif_channel_Alpha) &&
                            opacity.Take(image, heif_channel_Alpha, width, height);

    // The decoded picture's profile, else the file's; one with a value
    // libheif does not know may still be handed out, and is freed unused.
    heif_color_profile_nclx* nclx = nullptr;
    for (int from = 0; from < 2 && nclx == nullptr; ++from) {
        const heif_error got = from == 0 ? heif_image_get_nclx_color_profile(image, &nclx)
                                         : heif_image_handle_get_nclx_color_profile(handle, &nclx);
        if (got.code != heif_error_Ok && nclx != nullptr) {
            heif_nclx_color_profile_free(nclx);
            nclx = nullptr;
        }
    }
    const YcbcrMatrix matrix(nclx);
    if (nclx != nullptr) heif_nclx_color_profile_free(nclx);

    return ShrinkSquare(width, height, channels, maxSide, out, [&](int y, unsigned left, unsigned side, uint8_t* row) {
        uint8_t* p = row;
        for (unsigned i = 0; i < side; ++i, p += channels) {
            const int x = int(left + i);
            if (rgb) {
                p[0] = uint8_t(first.At(x, y)), p[1] = uint8_t(second.At(x, y)), p[2] = uint8_t(third.At(x, y));
            } else if (grey) {
                const int32_t luma = (first.At(x, y) - matrix.yOffset) * matrix.yScale;
                p[0] = p[1] = p[2] = Clamp(luma);
            } else if (matrix.identity) {
                p[0] = uint8_t(third.At(x, y)), p[1] = uint8_t(first.At(x, y)), p[2] = uint8_t(second.At(x, y));
            } else {
                const int32_t luma = (first.At(x, y) - matrix.yOffset) * matrix.yScale;
                const int64_t cb = int64_t(second.At(x, y) - 128) * matrix.cScale >> 16;
                const int64_t cr = int64_t(third.At(x, y) - 128) * matrix.cScale >> 16;
                p[0] = Clamp(int32_t(luma + cr * matrix.crToR));
                p[1] = Clamp(int32_t(luma - cb * matrix.cbToG - cr * matrix.crToG));
                p[2] = Clamp(int32_t(luma + cb * matrix.cbToB));
            }
            if (channels == 4) p[3] = hasOpacity ? uint8_t(opacity.At(x, y)) : 255;
        }
    });
}

}  // namespace

PictureFailure DecodeHeifSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out) {
    if (size < 12 || maxSide == 0) return PictureFailure::Damaged;
    const heif_filetype_result type = heif_check_filetype(data, int(size < 1024 ? size : 1024));
    if (type == heif_filetype_no || type == heif_filetype_yes_unsupported) return PictureFailure::NotAPicture;
    // What the streams code, whatever the ispe boxes below claim.
    if (LargestDecodedPixels(data, size) > kHeifMaxPixels) return PictureFailure::TooLarge;

    HeifWork w;
    w.context = heif_context_alloc();
    if (w.context == nullptr) return PictureFailure::TooLarge;
    heif_context_set_max_decoding_threads(w.context, kHeifDecodingThreads);
    heif_error error = heif_context_read_from_memory_without_copy(w.context, data, size, nullptr);
    if (error.code != heif_error_Ok) return FromError(error);
    error = heif_context_get_primary_image_handle(w.context, &w.handle);
    if (error.code != heif_error_Ok) return FromError(error);
    // The coded size and the shown size (after turning and cropping).
    const int codedWidth = heif_image_handle_get_ispe_width(w.handle);
    const int codedHeight = heif_image_handle_get_ispe_height(w.handle);
    if (OverLimit(heif_image_handle_get_width(w.handle), heif_image_handle_get_height(w.handle)) ||
        (codedWidth > 0 && codedHeight > 0 && OverLimit(codedWidth, codedHeight)))
        return PictureFailure::TooLarge;

    const bool alpha = heif_image_handle_has_alpha_channel(w.handle) != 0;
    w.options = heif_decoding_options_alloc();
    if (w.options == nullptr) return PictureFailure::TooLarge;
    w.options->ignore_transformations = 0;
    w.options->convert_hdr_to_8bit = 1;
    // 4:2:0, what cameras code: such a stream comes as decoded, others are
    // converted to it. Should libheif have no way there, its RGB.
    error = heif_decode_image(w.handle, &w.image, heif_colorspace_YCbCr, heif_chroma_420, w.options);
    if (error.code != heif_error_Ok && error.code != heif_error_Memory_allocation_error) {
        if (w.image != nullptr) heif_image_release(w.image);
        w.image = nullptr;
        error = heif_decode_image(w.handle, &w.image, heif_colorspace_RGB,
                                  alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, w.options);
    }
    if (error.code != heif_error_Ok) return FromError(error);
    const PictureFailure failure = ShrinkDecoded(w.image, w.handle, alpha, maxSide, out);
    if (failure != PictureFailure::None) return failure;
    OrientSquare(out, 1, true);
    return PictureFailure::None;
}

}  // namespace vitrelle
