// Where the PNG and JPEG decoders' bytes come from: a file opened through
// the hostile-file reader, or a block in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "system/file_input.h"

namespace vitrelle {

struct PictureInput {
    system::InputFile* file = nullptr;  // when set, the bytes come from it
    const uint8_t* data = nullptr;
    size_t size = 0;
    // With a file: its first bytes, already read from it, which come first.
    const uint8_t* head = nullptr;
    size_t headSize = 0;
};

// Reads up to `count` bytes at *offset of the input (the head, then the
// file; or the block) and moves *offset on: fewer only at the end or on a
// read error.
inline size_t ReadPictureInput(const PictureInput& input, size_t* offset, uint8_t* destination, size_t count) {
    size_t got = 0;
    if (input.file != nullptr) {
        if (*offset < input.headSize) {
            got = count < input.headSize - *offset ? count : input.headSize - *offset;
            std::memcpy(destination, input.head + *offset, got);
        }
        if (got < count) got += input.file->Read(destination + got, count - got);
    } else if (*offset < input.size) {
        got = count < input.size - *offset ? count : input.size - *offset;
        std::memcpy(destination, input.data + *offset, got);
    }
    *offset += got;
    return got;
}

}  // namespace vitrelle
