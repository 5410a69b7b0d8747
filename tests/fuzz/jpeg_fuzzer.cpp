// libFuzzer target for the JPEG decoder (no OpenGL): any input must be
// refused without a pixel block, or decoded into a block of at most 1024
// pixels a side, and the same bytes read as a file (the hostile-file reader)
// must give the same answer and the same pixels.
#include <cstddef>
#include <cstdint>

#include "pictures/jpeg_image.h"
#include "tests/fuzz/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vitrelle::fuzz::FuzzShrinkingDecoder("jpeg-input", data, size, &vitrelle::DecodeJpegFromMemory,
                                                &vitrelle::DecodeJpegFile);
}
