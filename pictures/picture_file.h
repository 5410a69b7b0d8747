// Pictures as users keep them, for a folder of the user's choice: the names
// that count as pictures, the side each is shown at, and the limits in one
// line for help texts.
#pragma once

#include <string>
#include <vector>

namespace vitrelle {

// The longest side a picture keeps once loaded: plenty for one square of
// the wedge.
constexpr unsigned kPictureShownSide = 1024;

// One line on the limits, for help texts.
extern const char* const kPictureLimits;

// The names that count as pictures in a user's folder tree: ".tga", ".png",
// ".jpg", ".jpeg", ".webp", ".heic", ".heif", ".hif", ".avif", ".gif",
// ".tif", ".tiff", ".svg", ".svgz", matched ignoring case.
const std::vector<std::string>& UserPictureSuffixes();

}  // namespace vitrelle
