/*
 * Sorts a picture into cheap or costly from its first bytes, without decoding it.
 * CostOfPictureFile loads those bytes and hands them to CostOfPicture, which tells the format by
 * its signature. PNG and JPEG are weighed by the pixels their headers state, WebP by the file's
 * size, and HEIF by its largest decoded size or, failing that, the file's size. An unknown format
 * or a file that does not open comes out cheap.
 */
#include "pictures/picture_cost.h"

#include <cstring>
#include <vector>

#include "pictures/heif_coded_size.h"
#include "system/file_input.h"

namespace vitrelle {
namespace {

unsigned BigEndian16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }
// The first byte is widened before its shift, since 0x80 or more shifted by 24 would overflow an
// int.
uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The first frame header's size and kind, past the markers before it;
// false when it is not in the bytes given.
bool JpegFrame(const uint8_t* data, size_t size, uint64_t* pixels, bool* progressive) {
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        const unsigned marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's: a length of 16 moves on by 18.
        const unsigned length = BigEndian16(data + at + 2);
        if (length < 2) return false;
        // C4, C8 and CC lie among the frame markers but start no frame, so their bytes must not be
        // read as a size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > size) return false;
            *pixels = uint64_t(BigEndian16(data + at + 5)) * BigEndian16(data + at + 7);
            *progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            return true;
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace

PictureCost CostOfPicture(const uint8_t* head, size_t size, uint64_t fileBytes) {
    if (size > kCostHeadBytes) size = kCostHeadBytes;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 24 && std::memcmp(head, kPng, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        const uint64_t pixels = uint64_t(BigEndian32(head + 16)) * BigEndian32(head + 20);
        return pixels > kCostlyPngPixels ? PictureCost::Costly : PictureCost::Cheap;
    }
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        uint64_t pixels = 0;
        bool progressive = false;
        if (!JpegFrame(head, size, &pixels, &progressive)) return PictureCost::Cheap;
        // A 6000 x 5000 JPEG, 30 million pixels, is costly when progressive and cheap when not.
        return pixels > (progressive ? kCostlyProgressiveJpegPixels : kCostlyJpegPixels) ? PictureCost::Costly
                                                                                         : PictureCost::Cheap;
    }
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
        return fileBytes > kCostlyFileBytes ? PictureCost::Costly : PictureCost::Cheap;
    if (size >= 12 && std::memcmp(head + 4, "ftyp", 4) == 0) {
        const uint64_t pixels = LargestDecodedPixels(head, size, fileBytes);
        // Zero means that no coded size was found.
        if (pixels == 0) return fileBytes > kCostlyFileBytes ? PictureCost::Costly : PictureCost::Cheap;
        return pixels > kCostlyHeifPixels ? PictureCost::Costly : PictureCost::Cheap;
    }
    return PictureCost::Cheap;
}

PictureCost CostOfPictureFile(const char* path) {
    system::InputFile file;
    if (!file.Open(path)) return PictureCost::Cheap;
    std::vector<uint8_t> head(size_t(file.Size() < kCostHeadBytes ? file.Size() : kCostHeadBytes));
    // A read may come up short; the zeros left after it must not be judged as file content.
    head.resize(file.Read(head.data(), head.size()));
    return CostOfPicture(head.data(), head.size(), file.Size());
}

}  // namespace vitrelle
