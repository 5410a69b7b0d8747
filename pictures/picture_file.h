// TGA, PNG and JPEG files decoded by their extension into the record that
// the scopes upload, each shrunk while it is read so that camera photos stay
// small in memory. A folder of the user's choice is read through
// square_picture.h instead, with the format from the content:
// kPictureLimits and UserPictureSuffixes below are that folder's.
#pragma once

#include <string>
#include <vector>

#include "pictures/square_picture.h"
#include "pictures/tga_image.h"

namespace vitrelle {

// The longest side a picture keeps once loaded: plenty for one square of
// the wedge.
constexpr unsigned kPictureShownSide = 1024;

// One line on the limits, for help texts.
extern const char* const kPictureLimits;

// ".tga", ".png", ".jpg", ".jpeg": matched ignoring case.
const std::vector<std::string>& PictureSuffixes();

// The names that count as pictures in a user's folder tree: those above and
// ".webp", ".heic", ".heif", ".hif", ".avif", matched ignoring case.
const std::vector<std::string>& UserPictureSuffixes();

// Decodes the file by its extension without OpenGL: sides above
// maxSourceSide are refused from the header, the rest shrunk to at most
// kPictureShownSide. On success record.pixels holds the block (release with
// FreeTgaPixels). FIFOs, devices, truncated and damaged files are refused.
bool DecodePicture(TgaImage& record, const char* path, unsigned maxSourceSide);

// Decodes within the largest texture and uploads it as LoadTga does.
bool LoadPicture(TgaImage& record, const char* path);

}  // namespace vitrelle
