// The mipmap levels of a square picture, made by a box filter (each texel
// the mean of the 2x2 it covers one level up), on the thread that decodes
// the picture, so that the frame loop only uploads them. The levels follow
// level 0 in the picture's pixels, each after the other, down to 1x1.
#pragma once

#include <cstddef>

#include "pictures/square_picture.h"

namespace vitrelle {

// The side of the level below one of `side` (as GL halves it).
inline unsigned NextMipmapSide(unsigned side) { return side > 1 ? side / 2 : 1; }

// Bytes of a side x side square of `channels` with all its levels.
size_t MipmapChainBytes(unsigned side, unsigned channels);

// Appends levels 1 and on to picture->pixels, which hold level 0 exactly.
// Throws std::bad_alloc when the memory at hand is too small.
void AddMipmaps(SquarePicture* picture);

// Whether picture's pixels hold its whole chain of levels.
bool HasMipmaps(const SquarePicture& picture);

}  // namespace vitrelle
