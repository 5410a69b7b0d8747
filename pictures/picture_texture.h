// The textures pictures are shown in, made and filled the same way for the
// TGA loader and for the squares of a user's folder: rows tightly packed;
// a TGA's one level with GL_LINEAR filters, a user's picture with all its
// mipmap levels.
#pragma once

#include "common/gl_headers.h"
#include "pictures/square_picture.h"

namespace vitrelle {

// A new texture name, left bound to GL_TEXTURE_2D, with GL_LINEAR minifying
// and magnifying filters and no image yet.
GLuint NewPictureTexture();

// Uploads width x height pixels of `channels` bytes (3 RGB, 4 RGBA) as level
// 0 of the texture bound to GL_TEXTURE_2D, internal format as the pixels'.
// Rows are tightly packed, the first row at t = 0; the unpack alignment is
// put back afterwards.
void UploadPictureTexture(unsigned width, unsigned height, unsigned channels, const void* pixels);

// Uploads a square into the texture bound to GL_TEXTURE_2D. When its pixels
// hold all its mipmap levels (pictures/picture_mipmaps.h), every level is
// defined and minification is GL_LINEAR_MIPMAP_LINEAR; otherwise level 0
// alone, minified GL_LINEAR.
void UploadPictureSquare(const SquarePicture& picture);

}  // namespace vitrelle
