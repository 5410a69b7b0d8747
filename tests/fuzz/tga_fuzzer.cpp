// libFuzzer target for the TGA loader's checks and conversion (no OpenGL):
// any input must be refused or decoded into exactly the block its header
// claims, without reading or allocating beyond what the input holds. The
// same bytes read as a file (through the loader's file path: open, size
// check, reads) must give the same answer and the same pixels.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scopes/tga_image.h"

namespace {

// One in-memory file for the whole run, rewritten for each input.
const char* InputFilePath() {
    static char path[64] = "";
    if (path[0] == '\0') {
        const int fd = memfd_create("tga-input", MFD_CLOEXEC);
        if (fd < 0) __builtin_trap();
        std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    }
    return path;
}

bool WriteInput(const char* path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vitrelle::TgaImage record;
    const bool decoded = vitrelle::DecodeTgaFromMemory(record, data, size);
    if (decoded) {
        const uint64_t block = uint64_t(record.width) * record.height * (record.bitsPerPixel / 8);
        if (record.pixels == nullptr || block == 0 || 18 + block > size) __builtin_trap();
    } else if (record.pixels != nullptr) {
        __builtin_trap();  // a refusal must release the block
    }

    const char* path = InputFilePath();
    if (!WriteInput(path, data, size)) __builtin_trap();
    vitrelle::TgaImage fromFile;
    if (vitrelle::DecodeTgaFile(fromFile, path) != decoded) __builtin_trap();
    if (decoded) {
        const size_t block = size_t(record.width) * record.height * (record.bitsPerPixel / 8);
        if (std::memcmp(record.pixels, fromFile.pixels, block) != 0) __builtin_trap();
        vitrelle::FreeTgaPixels(fromFile);
        vitrelle::FreeTgaPixels(record);
    } else if (fromFile.pixels != nullptr) {
        __builtin_trap();
    }
    return 0;
}
