// libFuzzer target for the WebP decoder behind DecodeSquarePicture (no
// OpenGL): any input must be refused with a kind of failure and no square,
// or decoded into a square of at most 1024 pixels a side, and the same bytes
// read as a file (the hostile-file reader) must give the same answer and the
// same pixels. The seeds steer it to WebP; the format comes from the content.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vitrelle::fuzz::FuzzSquareDecoder("webp-input", data, size);
}
