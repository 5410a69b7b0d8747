// What the PNG and JPEG decoders share: where the bytes come from (a file
// opened through the hostile-file reader, or a block in memory), and the
// ending through the shrinker. Each decoder writes only its own reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/picture_shrink.h"
#include "pictures/tga_image.h"
#include "system/file_input.h"

namespace vitrelle {

struct PictureInput {
    platform::InputFile* file = nullptr;  // when set, the bytes come from it
    const uint8_t* data = nullptr;
    size_t size = 0;
    // With a file: its first bytes, already read from it, which come first.
    const uint8_t* head = nullptr;
    size_t headSize = 0;
};

// A decoder's own reading: reads `input`, refuses sides above maxSourceSide
// and feeds the shrinker (Begin for at most maxSide a side, then AddRow).
// False on any error, whether or not rows came.
using ShrinkingDecode = bool (*)(const PictureInput& input, PictureShrinker& shrinker, TgaImage& record,
                                 unsigned maxSourceSide, unsigned maxSide);

// Runs `decode`: true when it succeeded and every row came; otherwise the
// record holds no block.
inline bool DecodeShrunk(ShrinkingDecode decode, const PictureInput& input, TgaImage& record,
                         unsigned maxSourceSide, unsigned maxSide) {
    PictureShrinker shrinker;
    const bool ok = decode(input, shrinker, record, maxSourceSide, maxSide);
    // All rows may have come before a later error (a bad end chunk).
    const bool complete = shrinker.Finish();
    if (complete && !ok) FreeTgaPixels(record);
    return complete && ok;
}

// The same for the file at `path`; false when it cannot be opened.
inline bool DecodeShrunkFile(ShrinkingDecode decode, const char* path, TgaImage& record, unsigned maxSourceSide,
                             unsigned maxSide) {
    platform::InputFile file;
    if (!file.Open(path)) return false;
    PictureInput input;
    input.file = &file;
    return DecodeShrunk(decode, input, record, maxSourceSide, maxSide);
}

}  // namespace vitrelle
