// libFuzzer target for the PNG decoder (no OpenGL): any input must be
// refused without a pixel block, or decoded into a block of at most 1024
// pixels a side, and the same bytes read as a file (the hostile-file reader)
// must give the same answer and the same pixels.
#include <cstddef>
#include <cstdint>

#include "pictures/png_image.h"
#include "tests/fuzz/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vitrelle::fuzz::FuzzShrinkingDecoder("png-input", data, size, &vitrelle::DecodePngFromMemory,
                                                &vitrelle::DecodePngFile);
}
