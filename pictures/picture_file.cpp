#include "pictures/picture_file.h"

#include <algorithm>
#include <cstring>

#include "pictures/jpeg_image.h"
#include "pictures/picture_shrink.h"
#include "pictures/png_image.h"
#include "system/dir_search.h"
#include "system/file_input.h"

namespace vitrelle {

const char* const kPictureLimits =
    "pictures: TGA, PNG and JPEG with sides up to the largest texture (16384 pixels on most drivers), "
    "shown at most 1024 pixels a side";

const std::vector<std::string>& PictureSuffixes() {
    static const std::vector<std::string> suffixes = {".tga", ".png", ".jpg", ".jpeg"};
    return suffixes;
}

const std::vector<std::string>& UserPictureSuffixes() {
    static const std::vector<std::string> suffixes = {".tga",  ".png",  ".jpg", ".jpeg", ".webp",
                                                      ".heic", ".heif", ".hif", ".avif"};
    return suffixes;
}

PictureFailure DecodeSquarePicture(const char* path, unsigned maxSide, SquarePicture* out, int* systemError) {
    platform::InputFile probe;
    if (!probe.Open(path)) {
        if (systemError != nullptr) *systemError = probe.SystemError();
        return probe.Error() == platform::InputError::Unreadable ? PictureFailure::Unreadable : PictureFailure::NotAFile;
    }
    probe.Close();
    // Decoded by name at full size, the centred square cut out and shrunk.
    constexpr unsigned kMaxSourceSide = 8192;
    TgaImage record;
    const std::string name = path;
    bool ok = false;
    if (platform::EndsWithIgnoringCase(name, ".png"))
        ok = DecodePngFile(record, path, kMaxSourceSide, kMaxSourceSide);
    else if (platform::EndsWithIgnoringCase(name, ".jpg") || platform::EndsWithIgnoringCase(name, ".jpeg"))
        ok = DecodeJpegFile(record, path, kMaxSourceSide, kMaxSourceSide);
    else if (platform::EndsWithIgnoringCase(name, ".tga"))
        ok = DecodeTgaFileShrunk(record, path, kMaxSourceSide, kMaxSourceSide);
    if (!ok) return PictureFailure::Damaged;
    const unsigned channels = record.bitsPerPixel / 8;
    const unsigned side = std::min(record.width, record.height);
    const unsigned x0 = (record.width - side) / 2, y0 = (record.height - side) / 2;
    TgaImage square;
    PictureShrinker shrinker;
    if (!shrinker.Begin(square, side, side, channels, maxSide, false)) {
        FreeTgaPixels(record);
        return PictureFailure::TooLarge;
    }
    for (unsigned y = 0; y < side; ++y) shrinker.AddRow(record.pixels + (size_t(y0 + y) * record.width + x0) * channels);
    FreeTgaPixels(record);
    if (!shrinker.Finish()) return PictureFailure::TooLarge;
    out->side = square.width;
    out->channels = channels;
    out->pixels.assign(square.pixels, square.pixels + size_t(square.width) * square.height * channels);
    FreeTgaPixels(square);
    return PictureFailure::None;
}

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
    FreeTgaPixels(record);
    return true;
}

}  // namespace vitrelle
