/*
 * Builds picture files in memory by running libpng and libjpeg as encoders that write into a byte
 * buffer. The flat makers fill a pixel array and hand it to MakePng or MakeJpeg; MakeJpeg in turn
 * feeds its array row by row to MakeJpegFromRows, where every JPEG is encoded. An encoding error
 * ends the process instead of coming back to the caller, so a returned vector holds a finished
 * file.
 */
#include "tests/support/picture_fixtures.h"

#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>

namespace vitrelle::test {
namespace {

void Append(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
// Needed although it does nothing: given a null flush callback, libpng would fall back to its own,
// which takes the io pointer for a FILE*.
void Flush(png_structp) {}

}  // namespace

std::vector<uint8_t> MakePng(int width, int height, int colourType, const std::vector<uint8_t>& pixels, bool interlaced,
                             const std::vector<uint8_t>& palette, const std::vector<uint8_t>& alpha) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::abort();
    }
    png_set_write_fn(png, &out, &Append, &Flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colours;
        // Takes whole triples only: 7 bytes give the entries at 0 and 3, and the odd last byte is
        // dropped.
        for (size_t i = 0; i + 2 < palette.size(); i += 3) colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    }
    if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // Grey and palette pixels take one sample. With 8 bits a sample, row 2 of an RGBA picture 5
    // wide starts at byte 2 * 5 * 4 = 40.
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGBA ? 4
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(const_cast<png_bytep>(pixels.data()) + size_t(y) * width * channels);
    // Takes all rows at once because it goes over them again for each Adam7 pass when the picture
    // is interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> MakeFlatPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, int a) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), {r, g, b});
        if (a >= 0) pixels.push_back(uint8_t(a));
    }
    return MakePng(width, height, a >= 0 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, pixels);
}

std::vector<uint8_t> MakeJpegFromRows(int width, int height, int components, int inSpace, int storedSpace,
                                      bool progressive, int quality, const std::function<void(int y, uint8_t* row)>& row,
                                      bool scanPerComponent) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one and enlarges it as needed. Pointer and size are
    // final only after jpeg_finish_compress, and freeing the memory is left to this function.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = J_COLOR_SPACE(inSpace);
    // Reads in_color_space, so that is set first; it also picks a stored space, which the next
    // call overrides.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, J_COLOR_SPACE(storedSpace));
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    std::vector<jpeg_scan_info> scans;
    if (scanPerComponent) {
        // Each scan carries one component whole, coefficients 0 to 63 at full precision. This
        // script replaces a progressive one set above, and the vector must live until compression
        // finishes, since info keeps only a pointer.
        for (int c = 0; c < components; ++c) scans.push_back({1, {c, 0, 0, 0}, 0, 63, 0, 0});
        info.scan_info = scans.data();
        info.num_scans = components;
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> line(size_t(width) * components);
    while (info.next_scanline < info.image_height) {
        row(int(info.next_scanline), line.data());
        JSAMPROW rows[1] = {line.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                              bool progressive, int quality) {
    const bool rgb = components == 3;
    return MakeJpegFromRows(width, height, components, rgb ? JCS_RGB : JCS_GRAYSCALE, rgb ? JCS_YCbCr : JCS_GRAYSCALE,
                            progressive, quality, [&](int y, uint8_t* line) {
                                std::memcpy(line, pixels.data() + size_t(y) * width * components,
                                            size_t(width) * components);
                            });
}

std::vector<uint8_t> MakeFlatJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b});
    // JPEG is lossy, so decoded pixels may differ slightly from r, g, b.
    return MakeJpeg(width, height, 3, pixels);
}

}  // namespace vitrelle::test
