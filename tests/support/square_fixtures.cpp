/*
 * Encodes raw pixels into whole picture files held in byte vectors, so that decoder tests need no
 * sample files on disk. The JPEG makers hand rows to the shared MakeJpegFromRows, while WebP and
 * HEIF call their libraries directly. An encoder failure in MakeWebp or MakeHeif aborts the test
 * program, so those two do not return a broken fixture. Pixel vectors are not measured against the
 * given size: the caller must supply enough bytes for it.
 */
#include "tests/support/square_fixtures.h"

#include <libheif/heif.h>
#include <webp/encode.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/picture_fixtures.h"

namespace vitrelle::test {
namespace {

// Ends the whole test program with libheif's message, so the calls in MakeHeif can follow one
// another without error paths.
void Check(const heif_error& error) {
    if (error.code != heif_error_Ok) {
        std::fprintf(stderr, "libheif: %s\n", error.message);
        std::abort();
    }
}

// libheif's write callback: `userdata` is the output vector that MakeHeif passes to
// heif_context_write, and the bytes are added at its end.
heif_error Append(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<std::vector<uint8_t>*>(userdata);
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

std::vector<uint8_t> MakeCmykJpeg(int width, int height, const std::vector<uint8_t>& invertedCmyk, bool ycck) {
    // The input is CMYK in both cases; only the colour space stored in the file changes, and
    // libjpeg does the conversion to YCCK.
    return MakeJpegFromRows(width, height, 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, false, 95, [&](int y, uint8_t* line) {
        std::memcpy(line, invertedCmyk.data() + size_t(y) * width * 4, size_t(width) * 4);
    });
}

std::vector<uint8_t> MakeJpegByRows(int width, int height, bool progressive, int quality,
                                    const std::function<void(int y, uint8_t* rgb)>& row) {
    return MakeJpegFromRows(width, height, 3, JCS_RGB, JCS_YCbCr, progressive, quality, row);
}

std::vector<uint8_t> MakeWebp(int width, int height, int channels, const std::vector<uint8_t>& pixels, bool lossless) {
    uint8_t* output = nullptr;
    const int stride = width * channels;
    size_t size = 0;
    // Any channel count but 4 is read as RGB. The lossy branches use quality 90.
    if (channels == 4)
        size = lossless ? WebPEncodeLosslessRGBA(pixels.data(), width, height, stride, &output)
                        : WebPEncodeRGBA(pixels.data(), width, height, stride, 90, &output);
    else
        size = lossless ? WebPEncodeLosslessRGB(pixels.data(), width, height, stride, &output)
                        : WebPEncodeRGB(pixels.data(), width, height, stride, 90, &output);
    // The encoders return a size of 0 on failure.
    if (size == 0) std::abort();
    // The library owns its output buffer, so the bytes are copied out before WebPFree releases it.
    std::vector<uint8_t> out(output, output + size);
    WebPFree(output);
    return out;
}

std::vector<uint8_t> MakeHeif(int width, int height, const std::vector<uint8_t>& rgb, bool avif, int orientation,
                              int exifOrientation) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    Check(heif_context_get_encoder_for_format(context, avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder));
    Check(heif_encoder_set_lossy_quality(encoder, 90));
    heif_image* image = nullptr;
    Check(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image));
    Check(heif_image_add_plane(image, heif_channel_interleaved, width, height, 8));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Copied row by row because libheif chooses the plane's stride, which may be larger than width
    // * 3.
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + size_t(y) * stride, rgb.data() + size_t(y) * width * 3, size_t(width) * 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The cast works because libheif numbers its orientations as EXIF does, from 1 to 8.
    options->image_orientation = heif_orientation(orientation);
    heif_image_handle* handle = nullptr;
    Check(heif_context_encode_image(context, image, encoder, options, &handle));
    if (exifOrientation != 0) {
        // A TIFF header (big-endian) and one IFD holding only the orientation.
        const uint8_t exif[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                                0, uint8_t(exifOrientation), 0, 0, 0, 0, 0, 0};
        // The metadata is attached to an encoded image, so this has to come after the encoding
        // that yields the handle and before the file is written.
        Check(heif_context_add_exif_metadata(context, handle, exif, int(sizeof(exif))));
    }
    std::vector<uint8_t> out;
    heif_writer writer;
    writer.writer_api_version = 1;
    writer.write = &Append;
    Check(heif_context_write(context, &writer, &out));
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

std::vector<uint8_t> ThreeBands(int width, int height, const uint8_t a[3], const uint8_t b[3], const uint8_t c[3]) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    const bool wide = width >= height;
    const int longer = wide ? width : height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int along = wide ? x : y;
            // The outer bands get the rounded-down third and the middle takes the remainder: at a
            // length of 10, `a` covers 0 to 2, `b` 3 to 6 and `c` 7 to 9. A square picture is
            // split from left to right.
            const uint8_t* colour = along < longer / 3 ? a : along < longer - longer / 3 ? b : c;
            std::memcpy(&rgb[(size_t(y) * width + x) * 3], colour, 3);
        }
    return rgb;
}

}  // namespace vitrelle::test
