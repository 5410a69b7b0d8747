// What the picture decoders' libFuzzer targets share: each input is decoded
// from memory and, through the hostile-file reader, from a file holding the
// same bytes; both must give the same answer and the same pixels, a refusal
// must leave no pixel block, and a decoded record must pass the target's own
// check. Any failure traps.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "pictures/square_picture.h"
#include "pictures/tga_image.h"

namespace vitrelle::fuzz {

// One in-memory file for the whole run, rewritten for each input.
inline const char* InputFilePath(const char* name) {
    static char path[64] = "";
    if (path[0] == '\0') {
        const int fd = memfd_create(name, MFD_CLOEXEC);
        if (fd < 0) __builtin_trap();
        std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    }
    return path;
}

inline bool WriteInput(const char* path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// `fromMemory(record, data, size)` and `fromFile(record, path)` decode;
// `valid(record)` tells whether a decoded record is one the decoder may give.
template <class FromMemory, class FromFile, class Valid>
int FuzzDecoder(const char* memoryFileName, const uint8_t* data, size_t size, FromMemory fromMemory,
                FromFile fromFile, Valid valid) {
    TgaImage record;
    const bool decoded = fromMemory(record, data, size);
    if (decoded) {
        if (record.pixels == nullptr || !valid(record)) __builtin_trap();
    } else if (record.pixels != nullptr) {
        __builtin_trap();  // a refusal must release the block
    }

    const char* path = InputFilePath(memoryFileName);
    if (!WriteInput(path, data, size)) __builtin_trap();
    TgaImage read;
    if (fromFile(read, path) != decoded) __builtin_trap();
    if (decoded) {
        const size_t block = size_t(record.width) * record.height * (record.bitsPerPixel / 8);
        if (read.width != record.width || read.height != record.height ||
            std::memcmp(record.pixels, read.pixels, block) != 0)
            __builtin_trap();
        FreeTgaPixels(read);
        FreeTgaPixels(record);
    } else if (read.pixels != nullptr) {
        __builtin_trap();
    }
    return 0;
}

// The side the saver shows a user's pictures at.
constexpr unsigned kShownSide = 1024;

// DecodeSquarePicture (PNG, JPEG, WebP, HEIF, GIF, TIFF, SVG): the bytes from memory and
// from a file give the same kind of failure, or the same square of at most
// kShownSide a side, RGB or RGBA.
inline int FuzzSquareDecoder(const char* memoryFileName, const uint8_t* data, size_t size) {
    static SquarePicture fromMemory, fromFile;  // reused, as the saver reuses its buffer
    const PictureFailure failure = DecodeSquarePictureFromMemory(data, size, kShownSide, &fromMemory);
    if (failure == PictureFailure::None) {
        if (fromMemory.side == 0 || fromMemory.side > kShownSide ||
            (fromMemory.channels != 3 && fromMemory.channels != 4) ||
            fromMemory.pixels.size() != size_t(fromMemory.side) * fromMemory.side * fromMemory.channels)
            __builtin_trap();
    } else if (fromMemory.side != 0 || !fromMemory.pixels.empty()) {
        __builtin_trap();
    }
    const char* path = InputFilePath(memoryFileName);
    if (!WriteInput(path, data, size)) __builtin_trap();
    if (DecodeSquarePicture(path, kShownSide, &fromFile) != failure) __builtin_trap();
    // libde265 leaves the parts of a damaged HEVC picture that it could not
    // decode as its buffers held them: a HEIF file's pixels may differ from
    // one decode to the next (an ISO file's second box is its ftyp).
    const bool samePixels = size < 8 || std::memcmp(data + 4, "ftyp", 4) != 0;
    if (failure == PictureFailure::None &&
        (fromFile.side != fromMemory.side || fromFile.channels != fromMemory.channels ||
         (samePixels && fromFile.pixels != fromMemory.pixels)))
        __builtin_trap();
    return 0;
}

}  // namespace vitrelle::fuzz
