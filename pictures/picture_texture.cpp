/*
 * Makes OpenGL textures and fills them from tightly packed pixels, as a single image or as a chain
 * of mipmap levels. Both upload functions act on whatever is bound to GL_TEXTURE_2D, so a context
 * must be current and the texture bound first.
 */
#include "pictures/picture_texture.h"

#include "pictures/picture_mipmaps.h"

namespace vitrelle {

GLuint NewPictureTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

void UploadPictureTexture(unsigned width, unsigned height, unsigned channels, const void* pixels) {
    const GLenum format = channels == 4 ? GL_RGBA : GL_RGB;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Five RGB pixels take 15 bytes, but an alignment of 4 would make GL step 16 bytes per row and
    // skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(width), GLsizei(height), 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void UploadPictureSquare(const SquarePicture& picture) {
    const bool levels = HasMipmaps(picture);
    const GLenum format = picture.channels == 4 ? GL_RGBA : GL_RGB;
    // The filter first: a driver may size the texture's storage by it when
    // level 0 comes (Mesa then makes room for every level at once).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uint8_t* pixels = picture.pixels.data();
    for (unsigned side = picture.side, level = 0;; side = NextMipmapSide(side), ++level) {
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(format), GLsizei(side), GLsizei(side), 0, format,
                     GL_UNSIGNED_BYTE, pixels);
        if (!levels || side == 1) break;
        // Levels lie back to back, largest first: an RGB level of side 4 moves the pointer on by
        // 48 bytes.
        pixels += size_t(side) * side * picture.channels;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

}  // namespace vitrelle
