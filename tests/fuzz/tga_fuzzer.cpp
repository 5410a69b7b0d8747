// libFuzzer target for the TGA loader's checks and conversion (no OpenGL):
// any input must be refused or decoded into exactly the block its header
// claims, without reading or allocating beyond what the input holds.
#include <cstddef>
#include <cstdint>

#include "scopes/tga_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vitrelle::TgaImage record;
    if (vitrelle::DecodeTgaFromMemory(record, data, size)) {
        const uint64_t block = uint64_t(record.width) * record.height * (record.bitsPerPixel / 8);
        if (record.pixels == nullptr || block == 0 || 18 + block > size) __builtin_trap();
        vitrelle::FreeTgaPixels(record);
    } else if (record.pixels != nullptr) {
        __builtin_trap();  // a refusal must release the block
    }
    return 0;
}
