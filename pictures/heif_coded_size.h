// The sizes a HEIF file's pictures really decode to, read before anything is
// decoded: the streams' own parameter sets and the grid and overlay canvases.
// The boxes are read as libheif reads them: the first of each kind in the
// meta box, an item's first location entry and all of its extents.
// The ispe boxes, which libheif checks against its limits, only claim a size:
// a stream coded at 8000 x 8000, or a grid of 21065 x 17990, behind an ispe
// of 64 x 64 is decoded whole, at its real size, before it could be refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vitrelle {

// The most pixels (width times height) that any of the file's items decodes
// to: an HEVC sequence parameter set, an AV1 sequence header, a grid's or an
// overlay's canvas; 0 when none can be read (the decoder then finds what is
// wrong). An item whose extents add up to more than the file (or its idat)
// holds counts as past every limit: libheif would gather all of it first.
// `fileSize`: of the whole file, when `data` holds only its first bytes.
uint64_t LargestDecodedPixels(const uint8_t* data, size_t size, uint64_t fileSize = 0);

}  // namespace vitrelle
