// libFuzzer target for the TGA loader's checks and conversion (no OpenGL):
// any input must be refused or decoded into exactly the block its header
// claims, without reading or allocating beyond what the input holds. The
// same bytes read as a file (through the loader's file path: open, size
// check, reads) must give the same answer and the same pixels.
#include <cstddef>
#include <cstdint>

#include "pictures/tga_image.h"
#include "tests/fuzz/decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vitrelle::fuzz::FuzzDecoder(
        "tga-input", data, size, &vitrelle::DecodeTgaFromMemory, &vitrelle::DecodeTgaFile,
        [size](const vitrelle::TgaImage& record) {
            const uint64_t block = uint64_t(record.width) * record.height * (record.bitsPerPixel / 8);
            return block != 0 && 18 + block <= size;
        });
}
