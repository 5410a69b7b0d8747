// WebP pictures through libwebp: the library crops to the centred square and
// scales it down while it decodes, straight into the caller's buffer, so a
// large picture is never held at full size. Animations are not pictures here.
#include <webp/decode.h>

#include <algorithm>
#include <new>

#include "pictures/square_decoders.h"
#include "pictures/square_shrink.h"

namespace vitrelle {

PictureFailure DecodeWebpSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out) {
    WebPDecoderConfig config;
    if (maxSide == 0 || !WebPInitDecoderConfig(&config)) return PictureFailure::Damaged;
    const VP8StatusCode features = WebPGetFeatures(data, size, &config.input);
    if (features == VP8_STATUS_NOT_ENOUGH_DATA || features == VP8_STATUS_BITSTREAM_ERROR)
        return PictureFailure::Damaged;
    if (features != VP8_STATUS_OK || config.input.has_animation) return PictureFailure::NotAPicture;
    const unsigned width = unsigned(config.input.width), height = unsigned(config.input.height);
    if (width == 0 || height == 0) return PictureFailure::Damaged;
    if (uint64_t(width) * height > kSquareMaxPixels) return PictureFailure::TooLarge;

    // libwebp snaps the crop's corner to even coordinates: do it here, so the
    // window stays inside the picture.
    SquareWindow window = CentredSquare(width, height);
    window.left &= ~1u;
    window.top &= ~1u;
    const unsigned side = std::min(window.side, maxSide);
    const unsigned channels = config.input.has_alpha ? 4 : 3;
    try {
        out->pixels.resize(size_t(side) * side * channels);
    } catch (const std::bad_alloc&) {
        return PictureFailure::TooLarge;
    }
    config.options.use_cropping = 1;
    config.options.crop_left = int(window.left);
    config.options.crop_top = int(window.top);
    config.options.crop_width = config.options.crop_height = int(window.side);
    if (side < window.side) {
        config.options.use_scaling = 1;
        config.options.scaled_width = config.options.scaled_height = int(side);
    }
    config.options.flip = 1;  // bottom row first
    config.output.colorspace = channels == 4 ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out->pixels.data();
    config.output.u.RGBA.stride = int(side * channels);
    config.output.u.RGBA.size = out->pixels.size();
    const VP8StatusCode status = WebPDecode(data, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_OUT_OF_MEMORY) return PictureFailure::TooLarge;
    if (status != VP8_STATUS_OK) return PictureFailure::Damaged;
    out->side = side;
    out->channels = channels;
    return PictureFailure::None;
}

}  // namespace vitrelle
