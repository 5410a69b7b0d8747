// libFuzzer target for the JPEG decoder (no OpenGL): any input must be
// refused without a pixel block, or decoded into a block of at most 1024
// pixels a side, and the same bytes read as a file (the hostile-file reader)
// must give the same answer and the same pixels.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scopes/jpeg_image.h"

namespace {

constexpr unsigned kSourceSide = 16384;  // the largest texture on most drivers
constexpr unsigned kShownSide = 1024;

// One in-memory file for the whole run, rewritten for each input.
const char* InputFilePath() {
    static char path[64] = "";
    if (path[0] == '\0') {
        const int fd = memfd_create("jpeg-input", MFD_CLOEXEC);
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
    const bool decoded = vitrelle::DecodeJpegFromMemory(record, data, size, kSourceSide, kShownSide);
    if (decoded) {
        if (record.pixels == nullptr || record.width == 0 || record.height == 0 || record.width > kShownSide ||
            record.height > kShownSide || (record.bitsPerPixel != 24 && record.bitsPerPixel != 32))
            __builtin_trap();
    } else if (record.pixels != nullptr) {
        __builtin_trap();  // a refusal must release the block
    }

    const char* path = InputFilePath();
    if (!WriteInput(path, data, size)) __builtin_trap();
    vitrelle::TgaImage fromFile;
    if (vitrelle::DecodeJpegFile(fromFile, path, kSourceSide, kShownSide) != decoded) __builtin_trap();
    if (decoded) {
        const size_t block = size_t(record.width) * record.height * (record.bitsPerPixel / 8);
        if (fromFile.width != record.width || fromFile.height != record.height ||
            std::memcmp(record.pixels, fromFile.pixels, block) != 0)
            __builtin_trap();
        vitrelle::FreeTgaPixels(fromFile);
        vitrelle::FreeTgaPixels(record);
    } else if (fromFile.pixels != nullptr) {
        __builtin_trap();
    }
    return 0;
}
