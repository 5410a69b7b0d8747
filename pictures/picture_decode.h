// Where the PNG and JPEG decoders' bytes come from: a file opened through
// the hostile-file reader, or a block in memory.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace vitrelle
