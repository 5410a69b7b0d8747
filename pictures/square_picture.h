// The decoding entry point for a folder of the user's own photos (Linux):
// any PNG, JPEG, WebP, HEIF/HEIC/AVIF, GIF (its first frame), TIFF (its
// first page), SVG (.svgz too) or TGA file, recognised by its content, comes out as a centred square of at most maxSide pixels a side,
// turned the way the file says it is shown. One call decodes one picture
// into a buffer the caller keeps and reuses; nothing is printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vitrelle {

// Why a picture was not decoded, one kind per summary line.
enum class PictureFailure {
    None,
    Unreadable,   // open or read failed; the system's error number is kept
    NotAFile,     // a FIFO, device, directory, socket, link loop or dangling link
    NotAPicture,  // content of no known format (AppleDouble "._" files included)
    Damaged,      // truncated or corrupt
    TooLarge,     // above a pixel, file-size or memory limit
    OutOfMemory,  // more than the memory at hand: an allocation failed, or
                  // the decoder program ran out of its address space
    TooSlow,      // the decoder program passed its time limit
};
constexpr size_t kPictureFailureKinds = size_t(PictureFailure::TooSlow) + 1;

// Rows bottom up (the first row is the bottom of the picture, as texture
// rows run), tightly packed: side x side x channels bytes.
struct SquarePicture {
    std::vector<uint8_t> pixels;
    unsigned side = 0;
    unsigned channels = 0;  // 3 (RGB) or 4 (RGBA)
};

// The limits that keep a hostile file from taking the machine.
// JPEG, PNG, WebP, TGA, GIF and TIFF: at most 108 megapixels (12000 x
// 9000), any shape within that; JPEG and WebP shrink while they decode.
constexpr uint64_t kSquareMaxPixels = 108000000;
// A sequential JPEG of one scan (a phone's) is decoded a block row at a time,
// scaled down by the library, in a few megabytes whatever its size: at most
// 250 megapixels. A progressive or multi-scan file keeps kSquareMaxPixels,
// which its coefficient buffer sets.
constexpr uint64_t kSequentialJpegMaxPixels = 250000000;
// HEIF, HEIC and AVIF decode in full before shrinking: at most 50 megapixels.
constexpr uint64_t kHeifMaxPixels = 50000000;
// WebP, HEIF and TIFF files are read whole into memory first: at most this
// many bytes.
constexpr size_t kWholeFileMaxBytes = size_t(256) << 20;
// An SVG document: at most this many bytes of text, and a compressed one
// (.svgz) at most this many both as stored and inflated.
constexpr size_t kSvgMaxBytes = size_t(16) << 20;

// Decodes the file at `path` whatever its name: the format comes from its
// first bytes, and only a file named *.tga (any case) that matches no other
// format is tried as TGA. The picture is cropped to its largest centred
// square and shrunk to at most maxSide a side (never stretched); SVG is
// drawn at maxSide. JPEG's EXIF orientation and TIFF's orientation tag are
// honoured; HEIF's own rotation and mirroring are
// applied by libheif, and its EXIF is then ignored. out->pixels' storage is
// reused: it grows only up to the largest square decoded. On failure out
// holds side 0 and *systemError (when given) the errno of an Unreadable
// failure, else 0. Opening never blocks.
PictureFailure DecodeSquarePicture(const char* path, unsigned maxSide, SquarePicture* out, int* systemError = nullptr);

// The same for a file's bytes in memory, without the TGA fallback (TGA has
// no signature to recognise).
PictureFailure DecodeSquarePictureFromMemory(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out);

// A decoder of that shape: DecodeSquarePicture, or a test's own.
using SquareDecodeFn = PictureFailure (*)(const char* path, unsigned maxSide, SquarePicture* out, int* systemError);
// The same with state of its own, for the worker that takes a folder's
// pictures (the decoder program, or a test's own).
using PictureDecodeFn = std::function<PictureFailure(const char* path, unsigned maxSide, SquarePicture* out,
                                                     int* systemError)>;

// Where the Photos scope takes the pictures of a user's folder from. The
// frame loop calls it and must never wait, but for WaitReady.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Never waits: true when a picture was ready, swapped into *picture.
    virtual bool TakeReady(SquarePicture* picture) = 0;
    // Waits for the next picture: false when none will come.
    virtual bool WaitReady(SquarePicture* picture) = 0;
};

}  // namespace vitrelle
