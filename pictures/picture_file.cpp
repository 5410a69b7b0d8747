/*
 * Holds the help text on picture limits and the name endings that make a file a candidate.
 */
#include "pictures/picture_file.h"

namespace vitrelle {

// The figures are typed out, so a change to kPictureShownSide or to the suffixes below must be
// repeated here.
const char* const kPictureLimits =
    "pictures: PNG, JPEG, WebP, HEIF, HEIC, AVIF, GIF (the first frame), TIFF (the first page) and SVG known "
    "by their content, TGA by the name .tga; sequential JPEG up to 250 megapixels, progressive JPEG, PNG, "
    "WebP, GIF, TIFF and TGA up to 108 megapixels (12000 x 9000, or a panorama of any shape within that), "
    "HEIF, HEIC and AVIF up to 50 megapixels, WebP, HEIF and TIFF files up to 256 MB, SVG files up to 16 MB "
    "(compressed ones both as stored and inflated); each shown as its centred square, at most 1024 pixels a "
    "side";

const std::vector<std::string>& UserPictureSuffixes() {
    // Built on the first call and shared by later ones, so callers may keep the reference.
    static const std::vector<std::string> suffixes = {".tga",  ".png", ".jpg", ".jpeg", ".webp", ".heic", ".heif",
                                                      ".hif",  ".avif", ".gif", ".tif", ".tiff", ".svg", ".svgz"};
    return suffixes;
}

}  // namespace vitrelle
