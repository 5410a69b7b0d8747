// The square decoders of each format behind DecodeSquarePicture, each
// within its own limits; each fills `out` through a SquareShrinker (WebP
// crops and scales in libwebp itself) and says why it failed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/picture_decode.h"
#include "pictures/square_picture.h"

namespace vitrelle {

PictureFailure DecodeJpegSquare(const PictureInput& input, unsigned maxSide, SquarePicture* out);
PictureFailure DecodePngSquare(const PictureInput& input, unsigned maxSide, SquarePicture* out);
PictureFailure DecodeWebpSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out);
PictureFailure DecodeHeifSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out);

}  // namespace vitrelle
