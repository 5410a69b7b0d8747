// The square decoders of each format behind DecodeSquarePicture, each
// within its own limits; each fills `out` through a SquareShrinker (WebP
// crops and scales in libwebp itself, SVG is drawn at the square) and says
// why it failed.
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
PictureFailure DecodeGifSquare(const PictureInput& input, unsigned maxSide, SquarePicture* out);
PictureFailure DecodeTiffSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out);
// SVG is drawn at maxSide a side, whatever the size the document declares.
PictureFailure DecodeSvgSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out);

// SVG is text: a file whose first character (after a byte-order mark and
// white space) is "<" may be one, and its first kSvgSniffBytes tell: an XML
// declaration, processing instructions, comments and a document type may
// come before the root element <svg>.
constexpr size_t kSvgSniffBytes = 64 * 1024;
bool MayBeXml(const uint8_t* data, size_t size);
enum class SvgSniff { NotSvg, Svg, ExternalEntity };
SvgSniff SniffSvg(const uint8_t* data, size_t size);
// A gzip stream (.svgz) is inflated to at most kSvgMaxBytes and decoded as
// SVG if it is one.
bool LooksLikeGzip(const uint8_t* data, size_t size);
PictureFailure DecodeSvgzSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out);

}  // namespace vitrelle
