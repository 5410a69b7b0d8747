#include "pictures/square_picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "pictures/square_decoders.h"
#include "pictures/square_shrink.h"
#include "pictures/tga_image.h"
#include "system/dir_search.h"
#include "system/file_input.h"

namespace vitrelle {
namespace {

enum class Format { Unknown, Png, Jpeg, Webp, Heif, Gif, Tiff };

// Enough of a file's start to tell every format, and a TGA header.
constexpr size_t kHeadBytes = 32;

Format FormatOf(const uint8_t* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::Jpeg;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) return Format::Webp;
    // An ISO base media file; libheif tells its brands apart.
    if (size >= 12 && std::memcmp(data + 4, "ftyp", 4) == 0) return Format::Heif;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) return Format::Gif;
    // Classic TIFF (42) and BigTIFF (43), either byte order.
    if (size >= 4 && ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
                      (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43))))
        return Format::Tiff;
    return Format::Unknown;
}

bool NeedsWholeFile(Format format) { return format == Format::Webp || format == Format::Heif || format == Format::Tiff; }

PictureFailure DecodeWhole(Format format, const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out) {
    switch (format) {
    case Format::Webp:
        return DecodeWebpSquare(data, size, maxSide, out);
    case Format::Tiff:
        return DecodeTiffSquare(data, size, maxSide, out);
    default:
        return DecodeHeifSquare(data, size, maxSide, out);
    }
}

// A file that starts like XML: its prolog tells whether it is SVG before
// the rest is read.
PictureFailure DecodeSvgFile(system::InputFile& file, const uint8_t* head, size_t headSize, unsigned maxSide,
                             SquarePicture* out) {
    std::string bytes(reinterpret_cast<const char*>(head), headSize);
    bytes.resize(kSvgSniffBytes);
    const size_t wanted = kSvgSniffBytes - headSize, got = file.Read(&bytes[headSize], wanted);
    bytes.resize(headSize + got);
    if (SniffSvg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == SvgSniff::NotSvg)
        return PictureFailure::NotAPicture;
    if (file.Size() > kSvgMaxBytes) return PictureFailure::TooLarge;
    if (got == wanted) {
        std::string rest;
        if (!file.ReadAll(kSvgMaxBytes - bytes.size(), &rest))
            return file.Error() == system::InputError::TooBig ? PictureFailure::TooLarge : PictureFailure::Damaged;
        bytes += rest;
    }
    return DecodeSvgSquare(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), maxSide, out);
}

PictureFailure OpenFailure(const char* path, const system::InputFile& file, int* systemError) {
    switch (file.Error()) {
    case system::InputError::NotRegular:
        return PictureFailure::NotAFile;
    case system::InputError::Missing: {
        // A link to nothing is an entry that is not a file; a file that went
        // away between the listing and now is a failed open.
        struct stat info;
        if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) return PictureFailure::NotAFile;
        break;
    }
    default:
        break;
    }
    if (systemError != nullptr) *systemError = file.SystemError();
    return PictureFailure::Unreadable;
}

// TGA has no signature: the fixed part of the header the loader takes
// (uncompressed true colour, no identification, no colour map) stands for one.
bool LooksLikeTga(const uint8_t* head, size_t size) {
    static const uint8_t kFixedHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Asking for 18 bytes rather than the 12 compared also covers the sides that DecodeTgaSquare
    // reads from bytes 12 to 15.
    return size >= 18 && std::memcmp(head, kFixedHeader, sizeof(kFixedHeader)) == 0;
}

// The TGA decoder shrinks, keeping the aspect, until the shorter side is
// maxSide; the square is cropped from that.
PictureFailure DecodeTgaSquare(const char* path, const uint8_t* head, size_t headSize, unsigned maxSide,
                               SquarePicture* out) {
    if (!LooksLikeTga(head, headSize)) return PictureFailure::NotAPicture;
    // The sides are stored low byte first: 0x80 then 0x07 is 0x0780, or 1920.
    const unsigned width = head[12] | unsigned(head[13]) << 8, height = head[14] | unsigned(head[15]) << 8;
    if (uint64_t(width) * height > kSquareMaxPixels) return PictureFailure::TooLarge;
    const unsigned longer = std::max(width, height), shorter = std::min(width, height);
    unsigned shrinkSide = longer;
    // The decoder limits the longer side, so the limit is scaled up to leave the shorter one at
    // maxSide. For 6000 x 4000 and maxSide 1024 it is 1536, which gives 1536 x 1024; passing 1024
    // itself would give 1024 x 683, too small for the square. The division rounds up so that the
    // shorter side does not fall below maxSide.
    if (shorter > maxSide) shrinkSide = unsigned((uint64_t(longer) * maxSide + shorter - 1) / shorter);
    TgaImage record;
    // A header with both sides 0 makes shrinkSide 0; the decoder is still asked for at least 1.
    if (!DecodeTgaFileShrunk(record, path, kTgaMaxSide, std::max(shrinkSide, 1u))) return PictureFailure::Damaged;
    const unsigned channels = record.bitsPerPixel / 8;
    SquareShrinker square;
    const bool ok = square.Begin(record.width, record.height, channels, CentredSquare(record.width, record.height),
                                 maxSide, out);
    for (unsigned y = 0; ok && y < record.height; ++y)
        square.AddRow(record.pixels + size_t(y) * record.width * channels);
    // The rows have been handed to the square by now, and the block is released whether or not
    // Begin succeeded.
    FreeTgaPixels(record);
    // The record's rows are the file's, bottom row first.
    return ok && square.Finish() ? PictureFailure::None : PictureFailure::TooLarge;
}

PictureFailure Decode(const char* path, unsigned maxSide, SquarePicture* out, int* systemError) {
    system::InputFile file;
    if (!file.Open(path)) return OpenFailure(path, file, systemError);
    uint8_t head[kHeadBytes];
    const size_t headSize = file.Read(head, sizeof(head));
    PictureFailure failure = PictureFailure::NotAPicture;
    const Format format = FormatOf(head, headSize);
    if (format == Format::Png || format == Format::Jpeg) {
        PictureInput input;
        input.file = &file;
        input.head = head;
        input.headSize = headSize;
        failure = format == Format::Png ? DecodePngSquare(input, maxSide, out) : DecodeJpegSquare(input, maxSide, out);
    } else if (format == Format::Gif) {
        PictureInput input;
        input.file = &file;
        input.head = head;
        input.headSize = headSize;
        failure = DecodeGifSquare(input, maxSide, out);
    } else if (NeedsWholeFile(format)) {
        // These libraries want the whole file in memory, once: the rest's
        // block has room for the head in front (ReadAll sizes it to the file).
        std::string bytes;
        if (file.Size() > kWholeFileMaxBytes) {
            failure = PictureFailure::TooLarge;
        } else if (file.ReadAll(kWholeFileMaxBytes - headSize, &bytes)) {
            bytes.insert(0, reinterpret_cast<const char*>(head), headSize);
            failure = DecodeWhole(format, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), maxSide, out);
        } else {
            failure = file.Error() == system::InputError::TooBig ? PictureFailure::TooLarge : PictureFailure::Damaged;
        }
    } else if (MayBeXml(head, headSize)) {
        failure = DecodeSvgFile(file, head, headSize, maxSide, out);
    } else if (LooksLikeGzip(head, headSize)) {
        std::string bytes(reinterpret_cast<const char*>(head), headSize), rest;
        if (file.ReadAll(kSvgMaxBytes - headSize, &rest)) {
            bytes += rest;
            failure = DecodeSvgzSquare(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), maxSide, out);
        } else {
            failure = file.Error() == system::InputError::TooBig ? PictureFailure::TooLarge : PictureFailure::Damaged;
        }
    } else if (system::EndsWithIgnoringCase(path, ".tga")) {
        file.Close();
        failure = DecodeTgaSquare(path, head, headSize, maxSide, out);
    }
    if (failure != PictureFailure::None && file.Error() == system::InputError::Unreadable) {
        if (systemError != nullptr) *systemError = file.SystemError();
        return PictureFailure::Unreadable;
    }
    return failure;
}

// A failed decode leaves no square behind (the storage is kept for reuse).
PictureFailure Finish(PictureFailure failure, SquarePicture* out) {
    if (failure != PictureFailure::None) {
        out->side = 0;
        out->channels = 0;
        out->pixels.clear();
    }
    return failure;
}

}  // namespace

PictureFailure DecodeSquarePicture(const char* path, unsigned maxSide, SquarePicture* out, int* systemError) {
    if (systemError != nullptr) *systemError = 0;
    out->side = out->channels = 0;
    if (maxSide == 0) return Finish(PictureFailure::TooLarge, out);
    // A picture that needs more than the memory at hand costs that picture
    // alone: its buffers go with the unwinding.
    try {
        return Finish(Decode(path, maxSide, out, systemError), out);
    } catch (const std::bad_alloc&) {
        return Finish(PictureFailure::OutOfMemory, out);
    }
}

PictureFailure DecodeSquarePictureFromMemory(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out) {
    out->side = out->channels = 0;
    if (maxSide == 0) return Finish(PictureFailure::TooLarge, out);
    const Format format = FormatOf(data, size);
    PictureFailure failure = PictureFailure::NotAPicture;
    if (format == Format::Png || format == Format::Jpeg) {
        const PictureInput input{nullptr, data, size};
        failure = format == Format::Png ? DecodePngSquare(input, maxSide, out) : DecodeJpegSquare(input, maxSide, out);
    } else if (format == Format::Gif) {
        const PictureInput input{nullptr, data, size};
        failure = DecodeGifSquare(input, maxSide, out);
    } else if (NeedsWholeFile(format)) {
        failure = size > kWholeFileMaxBytes ? PictureFailure::TooLarge : DecodeWhole(format, data, size, maxSide, out);
    } else if (MayBeXml(data, size)) {
        if (SniffSvg(data, size) == SvgSniff::NotSvg)
            failure = PictureFailure::NotAPicture;
        else
            failure = size > kSvgMaxBytes ? PictureFailure::TooLarge : DecodeSvgSquare(data, size, maxSide, out);
    } else if (LooksLikeGzip(data, size)) {
        failure = size > kSvgMaxBytes ? PictureFailure::TooLarge : DecodeSvgzSquare(data, size, maxSide, out);
    }
    return Finish(failure, out);
}

}  // namespace vitrelle
