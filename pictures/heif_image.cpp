// HEIF, HEIC and AVIF pictures through libheif (HEVC by libde265, AV1 by
// dav1d or libaom). libheif decodes the whole picture and applies the file's
// own crop, rotation and mirroring (clap, irot, imir); the EXIF block is
// never applied on top. The decoded RGB(A) picture is then cropped to its
// centred square and shrunk.
#include <libheif/heif.h>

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
    error = heif_decode_image(w.handle, &w.image, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, w.options);
    if (error.code != heif_error_Ok) return FromError(error);

    const int width = heif_image_get_width(w.image, heif_channel_interleaved);
    const int height = heif_image_get_height(w.image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(w.image, heif_channel_interleaved, &stride);
    const unsigned channels = alpha ? 4 : 3;
    if (plane == nullptr || width <= 0 || height <= 0 || OverLimit(width, height) ||
        heif_image_get_bits_per_pixel(w.image, heif_channel_interleaved) != int(channels * 8) ||
        stride < width * int(channels))
        return PictureFailure::Damaged;

    SquareShrinker square;
    if (!square.Begin(unsigned(width), unsigned(height), channels, CentredSquare(unsigned(width), unsigned(height)),
                      maxSide, out))
        return PictureFailure::TooLarge;
    for (int y = 0; y < height && !square.Finish(); ++y) square.AddRow(plane + size_t(y) * size_t(stride));
    OrientSquare(out, 1, true);
    return PictureFailure::None;
}

}  // namespace vitrelle
