// TIFF pictures through libtiff for the square decoder: the first page, any
// kind libtiff turns into RGBA (grey, palette, RGB, CMYK, YCbCr, 1 to 16
// bits), read a band of rows at a time in the order they are stored, and
// turned at the end the way its orientation tag says (the same values as
// EXIF's). Alpha, which libtiff hands over premultiplied, is kept straight.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "pictures/square_decoders.h"
#include "pictures/square_shrink.h"

namespace vitrelle {
namespace {

// libtiff's own largest block (a strip or tile as decoded, a tag's array).
constexpr tmsize_t kTiffMaxAllocation = tmsize_t(512) << 20;
// The band of RGBA rows read at once: a strip's or tile's rows, fewer when
// they would take more than this.
constexpr size_t kBandMaxBytes = size_t(64) << 20;

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

tmsize_t ReadMemory(thandle_t handle, void* destination, tmsize_t count) {
    auto* m = static_cast<Memory*>(handle);
    if (count <= 0 || m->offset >= m->size) return 0;
    const size_t n = std::min(size_t(count), m->size - m->offset);
    std::copy(m->data + m->offset, m->data + m->offset + n, static_cast<uint8_t*>(destination));
    m->offset += n;
    return tmsize_t(n);
}

tmsize_t WriteMemory(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(handle);
    const uint64_t base = whence == SEEK_CUR ? m->offset : whence == SEEK_END ? m->size : 0;
    if (offset > UINT64_MAX - base || base + offset > SIZE_MAX) return toff_t(-1);
    m->offset = size_t(base + offset);
    return m->offset;
}

int CloseMemory(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<Memory*>(handle)->size; }
// The bytes as a mapped file, which libtiff reads and never writes (a real
// mapping is read-only). libtiff 4.5.0 refuses an uncompressed tile read
// through its own buffer, which it rounds up past the tile's size.
int MapMemory(thandle_t handle, void** base, toff_t* size) {
    auto* m = static_cast<Memory*>(handle);
    *base = const_cast<uint8_t*>(m->data);
    *size = m->size;
    return 1;
}
void UnmapMemory(thandle_t, void*, toff_t) {}

// Nothing is printed: a damaged file is refused by the calls' results.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff's packed ABGR to RGB or straight RGBA.
void ToRow(const uint32_t* abgr, unsigned width, unsigned channels, uint8_t* row) {
    for (unsigned x = 0; x < width; ++x, row += channels) {
        const uint32_t p = abgr[x];
        const unsigned r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), a = TIFFGetA(p);
        if (channels == 3) {
            row[0] = uint8_t(r);
            row[1] = uint8_t(g);
            row[2] = uint8_t(b);
        } else {
            row[0] = uint8_t(a == 0 ? 0 : std::min(255u, (r * 255 + a / 2) / a));
            row[1] = uint8_t(a == 0 ? 0 : std::min(255u, (g * 255 + a / 2) / a));
            row[2] = uint8_t(a == 0 ? 0 : std::min(255u, (b * 255 + a / 2) / a));
            row[3] = uint8_t(a);
        }
    }
}

// Everything libtiff hands out, released in one place.
struct TiffWork {
    TIFFOpenOptions* options = nullptr;
    TIFF* tiff = nullptr;
    TIFFRGBAImage image{};
    bool imageBegun = false;
    ~TiffWork() {
        if (imageBegun) TIFFRGBAImageEnd(&image);
        if (tiff != nullptr) TIFFClose(tiff);
        if (options != nullptr) TIFFOpenOptionsFree(options);
    }
};

}  // namespace

PictureFailure DecodeTiffSquare(const uint8_t* data, size_t size, unsigned maxSide, SquarePicture* out) {
    Memory memory{data, size, 0};
    TiffWork w;
    w.options = TIFFOpenOptionsAlloc();
    if (w.options == nullptr) return PictureFailure::TooLarge;
    TIFFOpenOptionsSetMaxSingleMemAlloc(w.options, kTiffMaxAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(w.options, &Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(w.options, &Quiet, nullptr);
    w.tiff = TIFFClientOpenExt("picture", "r", &memory, &ReadMemory, &WriteMemory, &SeekMemory, &CloseMemory,
                               &SizeOfMemory, &MapMemory, &UnmapMemory, w.options);
    if (w.tiff == nullptr) return PictureFailure::Damaged;

    uint32_t width = 0, height = 0;
    if (!TIFFGetField(w.tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(w.tiff, TIFFTAG_IMAGELENGTH, &height) ||
        width == 0 || height == 0)
        return PictureFailure::Damaged;
    if (uint64_t(width) * height > kSquareMaxPixels || size_t(width) * 4 > kBandMaxBytes)
        return PictureFailure::TooLarge;
    char message[1024] = "";
    if (!TIFFRGBAImageOK(w.tiff, message) || !TIFFRGBAImageBegin(&w.image, w.tiff, 1, message))
        return PictureFailure::Damaged;
    w.imageBegun = true;
    // The rows as stored, the first one first: the square is turned after.
    const int orientation = w.image.orientation;
    w.image.req_orientation = w.image.orientation;
    const unsigned channels = w.image.alpha != 0 ? 4 : 3;

    uint32_t bandRows = 0;
    if (TIFFIsTiled(w.tiff))
        TIFFGetField(w.tiff, TIFFTAG_TILELENGTH, &bandRows);
    else
        TIFFGetFieldDefaulted(w.tiff, TIFFTAG_ROWSPERSTRIP, &bandRows);
    bandRows = std::max<uint32_t>(1, std::min<uint32_t>(bandRows, height));
    bandRows = uint32_t(std::min<size_t>(bandRows, std::max<size_t>(1, kBandMaxBytes / (size_t(width) * 4))));

    SquareShrinker square;
    if (!square.Begin(width, height, channels, CentredSquare(width, height), maxSide, out))
        return PictureFailure::TooLarge;
    std::vector<uint32_t> band(size_t(width) * bandRows);
    std::vector<uint8_t> row(size_t(width) * channels);
    for (uint32_t top = 0; top < height && !square.Finish(); top += bandRows) {
        const uint32_t rows = std::min(bandRows, height - top);
        w.image.row_offset = int(top);
        w.image.col_offset = 0;
        if (!TIFFRGBAImageGet(&w.image, band.data(), width, rows)) return PictureFailure::Damaged;
        for (uint32_t y = 0; y < rows && !square.Finish(); ++y) {
            ToRow(band.data() + size_t(y) * width, width, channels, row.data());
            square.AddRow(row.data());
        }
    }
    OrientSquare(out, orientation, true);
    return PictureFailure::None;
}

}  // namespace vitrelle
