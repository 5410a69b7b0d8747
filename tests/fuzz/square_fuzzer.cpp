// libFuzzer target for DecodeSquarePicture, the decoder of a user's
// pictures (no OpenGL): any input must be refused with a kind of failure and
// no square, or decoded into a square of at most 1024 pixels a side, and the
// same bytes read as a file (the hostile-file reader) must give the same
// answer and the same pixels. The format comes from the content: the PNG,
// JPEG, WebP, HEIF, GIF, TIFF and SVG targets are this program, each
// steered to its format by its seeds.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vitrelle::fuzz::FuzzSquareDecoder("picture-input", data, size);
}
