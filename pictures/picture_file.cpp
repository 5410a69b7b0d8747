/*
 * Loads one picture file as a texture: the ending of its name picks the PNG, JPEG or TGA decoder,
 * the shrunk pixels are uploaded, and the copy in memory is freed. The longer suffix list goes
 * beyond what DecodePicture takes, which returns false for a name such as a.webp or a.heic.
 */
#include "pictures/picture_file.h"

#include "pictures/jpeg_image.h"
#include "pictures/png_image.h"
#include "system/dir_search.h"

namespace vitrelle {

const char* const kPictureLimits =
    "pictures: PNG, JPEG, WebP, HEIF, HEIC and AVIF known by their content, TGA by the name .tga; JPEG, PNG, "
    "WebP and TGA up to 108 megapixels (12000 x 9000, or a panorama of any shape within that), HEIF, HEIC and "
    "AVIF up to 50 megapixels, WebP and HEIF files up to 256 MB; each shown as its centred square, at most 1024 "
    "pixels a side";

const std::vector<std::string>& PictureSuffixes() {
    static const std::vector<std::string> suffixes = {".tga", ".png", ".jpg", ".jpeg"};
    return suffixes;
}

const std::vector<std::string>& UserPictureSuffixes() {
    static const std::vector<std::string> suffixes = {".tga",  ".png",  ".jpg", ".jpeg", ".webp",
                                                      ".heic", ".heif", ".hif", ".avif"};
    return suffixes;
}

// maxSourceSide bounds what is accepted, kPictureShownSide what is kept: a 6000 x 4000 PNG under a
// limit of 8192 is taken and comes out as 1024 x 683.
bool DecodePicture(TgaImage& record, const char* path, unsigned maxSourceSide) {
    const std::string name = path;
    if (platform::EndsWithIgnoringCase(name, ".png"))
        return DecodePngFile(record, path, maxSourceSide, kPictureShownSide);
    if (platform::EndsWithIgnoringCase(name, ".jpg") || platform::EndsWithIgnoringCase(name, ".jpeg"))
        return DecodeJpegFile(record, path, maxSourceSide, kPictureShownSide);
    if (platform::EndsWithIgnoringCase(name, ".tga"))
        return DecodeTgaFileShrunk(record, path, maxSourceSide, kPictureShownSide);
    return false;
}

bool LoadPicture(TgaImage& record, const char* path) {
    if (!DecodePicture(record, path, MaxTextureSide())) return false;
    UploadPicture(record);
    // The block is released only after the upload has used it; a failed decode has already
    // returned above.
    FreeTgaPixels(record);
    return true;
}

}  // namespace vitrelle
