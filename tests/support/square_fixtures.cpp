/*
 * Encodes pictures in memory through giflib, libtiff, libwebp and libheif, and passes JPEG work on
 * to MakeJpegFromRows. The GIF, TIFF and HEIF makers hand their library a callback and a pointer
 * to a local buffer, which collects the file as the encoder writes it. That buffer is complete
 * only once the library has closed or written its file, so the bytes are returned after that step.
 * Library failures that are checked here abort the whole test program, so callers get no error
 * value to test.
 */
#include "tests/support/square_fixtures.h"

#include <gif_lib.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/support/picture_fixtures.h"

namespace vitrelle::test {
namespace {

void Check(const heif_error& error) {
    if (error.code != heif_error_Ok) {
        std::fprintf(stderr, "libheif: %s\n", error.message);
        std::abort();
    }
}

// Called by heif_context_write, possibly several times; `userdata` is the vector passed there, and
// each piece goes on its end.
heif_error Append(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<std::vector<uint8_t>*>(userdata);
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// UserData is the first argument of EGifOpen. giflib takes any count other than `size` as a failed
// write, so the full size is returned.
int AppendGif(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + size);
    return size;
}

void CheckGif(int result) {
    if (result != GIF_OK) std::abort();
}

// A growing block for libtiff to write into.
struct TiffBlock {
    std::vector<uint8_t> bytes;
    // A seek may put this beyond the end of `bytes`; reads then give nothing, and a write fills
    // the gap with zeros.
    size_t offset = 0;
};
tmsize_t TiffRead(thandle_t h, void* data, tmsize_t n) {
    auto* b = static_cast<TiffBlock*>(h);
    // Cut to what is left: with 10 bytes held and the offset at 8, a request for 4 gives 2.
    const size_t got = std::min(size_t(n), b->offset < b->bytes.size() ? b->bytes.size() - b->offset : 0);
    std::memcpy(data, b->bytes.data() + b->offset, got);
    b->offset += got;
    return tmsize_t(got);
}
tmsize_t TiffWrite(thandle_t h, void* data, tmsize_t n) {
    auto* b = static_cast<TiffBlock*>(h);
    // Grows only when the write ends past the last byte. libtiff also goes back to fill in
    // directory offsets, and those writes must replace bytes in place without shortening the
    // block.
    if (b->bytes.size() < b->offset + size_t(n)) b->bytes.resize(b->offset + size_t(n));
    std::memcpy(b->bytes.data() + b->offset, data, size_t(n));
    b->offset += size_t(n);
    return n;
}
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* b = static_cast<TiffBlock*>(h);
    b->offset = size_t(whence == SEEK_CUR ? b->offset + offset : whence == SEEK_END ? b->bytes.size() + offset : offset);
    return b->offset;
}
// There is nothing to release: the block belongs to MakeTiff, which still reads it after
// TIFFClose.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffBlock*>(h)->bytes.size(); }
// 0 tells libtiff that the file cannot be mapped, so it keeps to the read and seek callbacks.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

}  // namespace

std::vector<uint8_t> MakeJpegOneScanPerComponent(int width, int height, const std::vector<uint8_t>& rgb) {
    return MakeJpegFromRows(
        width, height, 3, JCS_RGB, JCS_YCbCr, false, 75,
        [&](int y, uint8_t* line) { std::memcpy(line, rgb.data() + size_t(y) * width * 3, size_t(width) * 3); }, true);
}

std::vector<uint8_t> MakeGif(int width, int height, const std::vector<uint8_t>& palette,
                             const std::vector<uint8_t>& indices, bool interlaced, int transparent, int frames) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &AppendGif, &error);
    if (gif == nullptr) std::abort();
    const int colours = int(palette.size() / 3);
    // Three palette bytes make a colour, so 12 bytes give 4. giflib returns null for a count that
    // is not a power of two.
    ColorMapObject* map = GifMakeMapObject(colours, reinterpret_cast<const GifColorType*>(palette.data()));
    // Selects GIF89a, which the graphics control extension belongs to. It must come before the
    // screen descriptor, as the version is written with that.
    EGifSetGifVersion(gif, true);
    CheckGif(EGifPutScreenDesc(gif, width, height, 8, 0, map));
    for (int frame = 0; frame < frames; ++frame) {
        // A control block applies only to the image after it, so it is written again ahead of
        // every frame.
        if (transparent >= 0) {
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            CheckGif(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension));
        }
        CheckGif(EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr));
        std::vector<int> order;
        if (interlaced) {
            // giflib only flags the image as interlaced and stores lines in the order given, so
            // the four passes are laid out here. For height 10 they take rows 0 8, then 4, then 2
            // 6, then 1 3 5 7 9.
            static const int kFirst[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kFirst[pass]; y < height; y += kStep[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < height; ++y) order.push_back(y);
        }
        for (int y : order)
            CheckGif(EGifPutLine(gif, const_cast<GifPixelType*>(indices.data()) + size_t(y) * width, width));
    }
    // Closing writes the trailer and frees `gif`; `out` is not a whole file before this. The map
    // is freed separately because giflib keeps a copy of its own.
    CheckGif(EGifCloseFile(gif, &error));
    GifFreeMapObject(map);
    return out;
}

std::vector<uint8_t> MakeTiff(int width, int height, int channels, const std::vector<uint8_t>& pixels,
                              int orientation, bool tiled, bool lzw, int pages) {
    TiffBlock block;
    // "w" creates the file and "l" makes it little-endian, the byte order that WithTiffTag reads
    // and writes.
    TIFF* tiff = TIFFClientOpen("fixture", "wl", &block, &TiffRead, &TiffWrite, &TiffSeek, &TiffClose, &TiffSize,
                                &TiffMap, &TiffUnmap);
    if (tiff == nullptr) std::abort();
    for (int page = 0; page < pages; ++page) {
        // TIFFWriteDirectory ends a page and starts an empty directory, so all the tags are set
        // again for each page.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
        // RGB accounts for three samples; the fourth must be declared, here as alpha that the
        // colours are not multiplied by.
        if (channels == 4) {
            const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        std::vector<uint8_t> black(pixels.size(), 0);
        const std::vector<uint8_t>& source = page == 0 ? pixels : black;
        const size_t rowBytes = size_t(width) * channels;
        if (tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
            std::vector<uint8_t> tile(size_t(16) * 16 * channels);
            for (int ty = 0; ty < height; ty += 16)
                for (int tx = 0; tx < width; tx += 16) {
                    // Tiles are always stored whole. At width 20 the second tile gets 4 pixels a
                    // row, and clearing keeps the previous tile's pixels out of the other 12.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = ty; y < std::min(height, ty + 16); ++y)
                        std::memcpy(&tile[size_t(y - ty) * 16 * channels], &source[size_t(y) * rowBytes + size_t(tx) * channels],
                                    size_t(std::min(16, width - tx)) * channels);
                    if (TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) < 0) std::abort();
                }
        } else {
            // With as many rows to a strip as the picture has, strip 0 holds it all.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
            if (TIFFWriteEncodedStrip(tiff, 0, const_cast<uint8_t*>(source.data()), tmsize_t(rowBytes * height)) < 0)
                std::abort();
        }
        if (!TIFFWriteDirectory(tiff)) std::abort();
    }
    TIFFClose(tiff);
    return block.bytes;
}

std::vector<uint8_t> WithTiffTag(std::vector<uint8_t> tiff, uint16_t tag, uint32_t value) {
    auto get16 = [&](size_t at) { return uint32_t(tiff[at] | tiff[at + 1] << 8); };
    // Bytes 4 to 7 of the header hold the offset of the first directory.
    const size_t ifd = get16(4) | get16(6) << 16;
    for (uint32_t i = 0, n = get16(ifd); i < n; ++i) {
        // A 2-byte entry count comes first, then 12 bytes an entry, so entry 3 starts 38 bytes
        // into the directory.
        const size_t entry = ifd + 2 + 12 * size_t(i);
        if (get16(entry) != tag) continue;
        // Overwrites all of the entry but its tag: type LONG, count 1, then the value, low byte
        // first. 300 is stored as 44, 1, 0, 0.
        const uint8_t bytes[10] = {uint8_t(TIFF_LONG), 0, 1, 0, 0, 0, uint8_t(value), uint8_t(value >> 8),
                                   uint8_t(value >> 16), uint8_t(value >> 24)};
        std::memcpy(&tiff[entry + 2], bytes, sizeof(bytes));
        return tiff;
    }
    // Entries are only changed, not added, so a tag that the first directory lacks ends the
    // program.
    std::abort();
}

std::vector<uint8_t> MakeCmykJpeg(int width, int height, const std::vector<uint8_t>& invertedCmyk, bool ycck) {
    // The input is CMYK either way, and its samples are copied as they are; `ycck` changes only
    // the colour space stored.
    return MakeJpegFromRows(width, height, 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, false, 95, [&](int y, uint8_t* line) {
        std::memcpy(line, invertedCmyk.data() + size_t(y) * width * 4, size_t(width) * 4);
    });
}

std::vector<uint8_t> MakeJpegByRows(int width, int height, bool progressive, int quality,
                                    const std::function<void(int y, uint8_t* rgb)>& row) {
    return MakeJpegFromRows(width, height, 3, JCS_RGB, JCS_YCbCr, progressive, quality, row);
}

std::vector<uint8_t> MakeWebp(int width, int height, int channels, const std::vector<uint8_t>& pixels, bool lossless) {
    uint8_t* output = nullptr;
    const int stride = width * channels;
    size_t size = 0;
    // The simple lossless call leaves libwebp's "exact" setting off, so colours under fully
    // transparent pixels may change even there.
    if (channels == 4)
        size = lossless ? WebPEncodeLosslessRGBA(pixels.data(), width, height, stride, &output)
                        : WebPEncodeRGBA(pixels.data(), width, height, stride, 90, &output);
    else
        size = lossless ? WebPEncodeLosslessRGB(pixels.data(), width, height, stride, &output)
                        : WebPEncodeRGB(pixels.data(), width, height, stride, 90, &output);
    if (size == 0) std::abort();
    std::vector<uint8_t> out(output, output + size);
    // libwebp allocated `output`, so its own function frees it once the bytes are copied.
    WebPFree(output);
    return out;
}

std::vector<uint8_t> MakeHeif(int width, int height, const std::vector<uint8_t>& rgb, bool avif, int orientation,
                              int exifOrientation) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    Check(heif_context_get_encoder_for_format(context, avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder));
    Check(heif_encoder_set_lossy_quality(encoder, 90));
    heif_image* image = nullptr;
    Check(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image));
    Check(heif_image_add_plane(image, heif_channel_interleaved, width, height, 8));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Copied row by row because libheif chooses the stride, which may be more than width * 3.
    for (int y = 0; y < height; ++y)
        std::memcpy(plane + size_t(y) * stride, rgb.data() + size_t(y) * width * 3, size_t(width) * 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The cast works because heif_orientation uses EXIF's numbers, 1 to 8.
    options->image_orientation = heif_orientation(orientation);
    heif_image_handle* handle = nullptr;
    Check(heif_context_encode_image(context, image, encoder, options, &handle));
    // The block is tied to the encoded image's handle, so it is added after encoding and before
    // the file is written. The orientation is a big-endian SHORT, which fills the first two of the
    // entry's four value bytes.
    if (exifOrientation != 0) {
        // A TIFF header (big-endian) and one IFD holding only the orientation.
        const uint8_t exif[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                                0, uint8_t(exifOrientation), 0, 0, 0, 0, 0, 0};
        Check(heif_context_add_exif_metadata(context, handle, exif, int(sizeof(exif))));
    }
    std::vector<uint8_t> out;
    heif_writer writer;
    writer.writer_api_version = 1;
    writer.write = &Append;
    Check(heif_context_write(context, &writer, &out));
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

std::vector<uint8_t> ThreeBands(int width, int height, const uint8_t a[3], const uint8_t b[3], const uint8_t c[3]) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    const bool wide = width >= height;
    const int longer = wide ? width : height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int along = wide ? x : y;
            // The outer bands are equal and the middle takes the remainder: a length of 10 gives
            // 3, 4 and 3. Below 3 pixels, only `b` appears.
            const uint8_t* colour = along < longer / 3 ? a : along < longer - longer / 3 ? b : c;
            std::memcpy(&rgb[(size_t(y) * width + x) * 3], colour, 3);
        }
    return rgb;
}

}  // namespace vitrelle::test
