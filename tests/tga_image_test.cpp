/*
 * Puts TGA files, built in memory or read from the test data, through the loaders and checks what
 * they leave in the record and in the GL. Accepted and refused files go through both the file and
 * the memory entry point, which must agree. For accepted ones the texels read back by TexelsOf are
 * compared with ExpectedTexels, which works them out from the file bytes alone. Refused ones must
 * leave the record, the texture names and the GL error state as they were. The fuzz inputs stop at
 * decoding, without a GL context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/tga_image.h"
#include "tests/support/gl_harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tga_fixtures.h"

namespace vitrelle {
namespace {

using test::CountingPixels;
using test::MakeTga;
using test::TgaHeader;

std::string DataPath(const char* name) { return std::string(VITRELLE_TEST_DATA) + "/" + name; }

int MaxTextureSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

// Names 1 to 64 that are textures: a created texture shows up here.
std::vector<bool> Textures() {
    std::vector<bool> names;
    // glIsTexture is false for a name that was generated but never bound, so only bound names
    // count.
    for (GLuint n = 1; n <= 64; ++n) names.push_back(glIsTexture(n) == GL_TRUE);
    return names;
}

// The bound texture's level 0 as RGBA bytes.
std::vector<uint8_t> TexelsOf(GLuint texture, int width, int height) {
    std::vector<uint8_t> texels(size_t(width) * height * 4);
    // Leaves this texture bound and the pack alignment at 1, so check the binding a load left
    // before calling this.
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// What the texture must hold for a file: its pixels in file order, red and
// blue swapped, alpha 255 for 24 bits.
std::vector<uint8_t> ExpectedTexels(const std::vector<uint8_t>& file, int depth) {
    std::vector<uint8_t> texels;
    const size_t step = size_t(depth / 8);
    // Sizes are little-endian: bytes 44 and 1 would mean 44 + 256 = 300.
    const unsigned width = file[12] + 256u * file[13], height = file[14] + 256u * file[15];
    // Ends with the pixel block, not with the file: 3 x 2 at 24 bits covers bytes 18 to 35, and
    // anything after them is ignored.
    for (size_t i = 18; i < 18 + size_t(width) * height * step; i += step) {
        texels.insert(texels.end(), {file[i + 2], file[i + 1], file[i], step == 4 ? file[i + 3] : uint8_t(255)});
    }
    return texels;
}

TEST(TgaImage, FilesMadeByImageMagickHaveTheAcceptedHeader) {
    const uint8_t fixed[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        int width, height, depth;
    };
    for (const Case& c : {Case{"im_rgb24.tga", 5, 3, 24}, Case{"im_rgba32.tga", 4, 2, 32}}) {
        const std::vector<uint8_t> file = test::ReadBytes(DataPath(c.name));
        // Ends the test on a short file, since the checks below read up to byte 16.
        ASSERT_GE(file.size(), 18u) << c.name;
        EXPECT_EQ(std::memcmp(file.data(), fixed, 12), 0) << c.name;
        EXPECT_EQ(file[12] + 256 * file[13], c.width);
        EXPECT_EQ(file[14] + 256 * file[15], c.height);
        EXPECT_EQ(file[16], c.depth);
    }
}

TEST(TgaImage, AcceptedFilesUploadTheirTexelsTightlyPacked) {
    VITRELLE_GL_CONTEXT(gl, 16, 16);
    const int maxSide = MaxTextureSide();
    struct Case {
        std::string label;
        std::vector<uint8_t> file;
        int width, height, depth;
    };
    // The header fields run: identification length, colour-map type, image type, x origin, y
    // origin, width, height, bits per pixel, descriptor.
    std::vector<uint8_t> trailing = MakeTga({0, 0, 2, 0, 0, 3, 2, 24, 0}, CountingPixels(3, 2, 24));
    trailing.insert(trailing.end(), {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0});
    // Rows of 3, 6, 9 and 15 bytes are no multiple of 4, and the 12 bytes of width 3 at 32 bits
    // are no multiple of 8. An upload that assumed padded rows would read every row after the
    // first from the wrong place.
    const Case cases[] = {
        {"imagemagick 24", test::ReadBytes(DataPath("im_rgb24.tga")), 5, 3, 24},
        {"imagemagick 32", test::ReadBytes(DataPath("im_rgba32.tga")), 4, 2, 32},
        {"width 1", MakeTga({0, 0, 2, 0, 0, 1, 3, 24, 0}, CountingPixels(1, 3, 24)), 1, 3, 24},
        {"width 2", MakeTga({0, 0, 2, 0, 0, 2, 3, 24, 0}, CountingPixels(2, 3, 24)), 2, 3, 24},
        {"width 3 at 32", MakeTga({0, 0, 2, 0, 0, 3, 2, 32, 0x28}, CountingPixels(3, 2, 32)), 3, 2, 32},
        // The descriptor's top-left origin bit changes nothing: file order.
        {"24 bits, top-left origin", MakeTga({0, 0, 2, 0, 0, 3, 2, 24, 0x20}, CountingPixels(3, 2, 24)), 3, 2, 24},
        {"trailing bytes", trailing, 3, 2, 24},
        {"as wide as the GL takes",
         MakeTga({0, 0, 2, 0, 0, uint16_t(maxSide), 1, 24, 0}, CountingPixels(maxSide, 1, 24)), maxSide, 1, 24},
    };
    const test::TempDir temp("tga");
    const std::string path = temp.path() + "/accepted.tga";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::WriteBytes(path, c.file);
        for (bool fromFile : {true, false}) {
            // 8 is the largest alignment and not the GL's default of 4, so the check below tells
            // putting the old value back from resetting it to the default.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
            TgaImage record;
            const bool loaded = fromFile ? LoadTga(record, path.c_str())
                                         : LoadTgaFromMemory(record, c.file.data(), c.file.size());
            ASSERT_TRUE(loaded) << (fromFile ? "file" : "memory");
            EXPECT_NE(record.textureName, 0u);
            EXPECT_EQ(record.pixels, nullptr);
            EXPECT_EQ(record.width, unsigned(c.width));
            EXPECT_EQ(record.height, unsigned(c.height));
            EXPECT_EQ(record.bitsPerPixel, unsigned(c.depth));
            GLint bound = 0, alignment = 0, filter = 0;
            // Queried before TexelsOf, which binds the texture itself and would hide a load that
            // left another one bound.
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
            EXPECT_EQ(GLuint(bound), record.textureName);
            EXPECT_EQ(alignment, 8);  // put back after the upload
            EXPECT_EQ(filter, GL_LINEAR);
            EXPECT_EQ(TexelsOf(record.textureName, c.width, c.height), ExpectedTexels(c.file, c.depth));
        }
    }

    // The ImageMagick pictures by colour: red with one blue pixel; half-clear
    // green with one opaque yellow pixel.
    TgaImage rgb, rgba;
    const std::vector<uint8_t> f24 = test::ReadBytes(DataPath("im_rgb24.tga"));
    const std::vector<uint8_t> f32 = test::ReadBytes(DataPath("im_rgba32.tga"));
    ASSERT_TRUE(LoadTgaFromMemory(rgb, f24.data(), f24.size()));
    ASSERT_TRUE(LoadTgaFromMemory(rgba, f32.data(), f32.size()));
    // A check that does not lean on ExpectedTexels: the counts add up to every pixel, 14 + 1 = 5 x
    // 3 and 7 + 1 = 4 x 2, so one stray colour fails it.
    int red = 0, blue = 0, clearGreen = 0, yellow = 0;
    const std::vector<uint8_t> t24 = TexelsOf(rgb.textureName, 5, 3), t32 = TexelsOf(rgba.textureName, 4, 2);
    for (size_t i = 0; i < t24.size(); i += 4) {
        red += t24[i] == 255 && t24[i + 1] == 0 && t24[i + 2] == 0 && t24[i + 3] == 255;
        blue += t24[i] == 0 && t24[i + 1] == 0 && t24[i + 2] == 255;
    }
    for (size_t i = 0; i < t32.size(); i += 4) {
        // Half of 255 is 127.5, so either rounding of the alpha is accepted.
        clearGreen += t32[i] == 0 && t32[i + 1] == 255 && t32[i + 2] == 0 && t32[i + 3] >= 127 && t32[i + 3] <= 128;
        yellow += t32[i] == 255 && t32[i + 1] == 255 && t32[i + 2] == 0 && t32[i + 3] == 255;
    }
    EXPECT_EQ(red, 14);
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(clearGreen, 7);
    EXPECT_EQ(yellow, 1);
}

TEST(TgaImage, RefusedFilesCreateNoTexture) {
    VITRELLE_GL_CONTEXT(gl, 16, 16);
    const int maxSide = MaxTextureSide();
    ASSERT_GE(maxSide, 64);
    // maxSide + 1 has to fit the 16-bit width field: from 65535 it would wrap to 0 and test the
    // wrong refusal. It also keeps 65535 above the limit for the tall case.
    ASSERT_LT(maxSide, 65535);
    const std::vector<uint8_t> pixels = CountingPixels(4, 4, 24);
    std::vector<uint8_t> cut = MakeTga({0, 0, 2, 0, 0, 4, 4, 24, 0}, pixels);
    // One byte short: 4 x 4 at 24 bits needs 48 pixel bytes and 47 remain.
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> colourMapped = MakeTga({0, 1, 1, 0, 0, 4, 4, 24, 0}, pixels);
    colourMapped[5] = 2;  // a colour-map length
    struct Case {
        std::string label;
        std::vector<uint8_t> file;
    };
    // The greyscale and 16-bit files carry all the pixel bytes their sizes call for, 16 and 32, so
    // a length check alone would not refuse them.
    const Case cases[] = {
        {"run-length encoded", MakeTga({0, 0, 10, 0, 0, 4, 4, 24, 0}, pixels)},
        {"run-length colour-mapped", MakeTga({0, 0, 9, 0, 0, 4, 4, 24, 0}, pixels)},
        {"run-length greyscale", MakeTga({0, 0, 11, 0, 0, 4, 4, 8, 0}, std::vector<uint8_t>(16, 7))},
        {"colour-mapped", colourMapped},
        {"greyscale", MakeTga({0, 0, 3, 0, 0, 4, 4, 8, 0}, std::vector<uint8_t>(16, 7))},
        {"identification field", MakeTga({5, 0, 2, 0, 0, 4, 4, 24, 0}, pixels)},
        {"x origin", MakeTga({0, 0, 2, 1, 0, 4, 4, 24, 0}, pixels)},
        {"y origin", MakeTga({0, 0, 2, 0, 4, 4, 4, 24, 0}, pixels)},
        {"16 bits", MakeTga({0, 0, 2, 0, 0, 4, 4, 16, 0}, std::vector<uint8_t>(32, 7))},
        {"width 0", MakeTga({0, 0, 2, 0, 0, 0, 4, 24, 0}, pixels)},
        {"height 0", MakeTga({0, 0, 2, 0, 0, 4, 0, 24, 0}, pixels)},
        {"cut short in the pixels", cut},
        {"cut short in the header", std::vector<uint8_t>(cut.begin(), cut.begin() + 15)},
        {"empty", {}},
        // 65535 x 65535 at 32 bits claims 17 GB: refused without allocating.
        {"forged size", MakeTga({0, 0, 2, 0, 0, 65535, 65535, 32, 0}, pixels)},
        // Whole files, but a side the GL cannot take: refused before the upload.
        {"wider than the GL takes",
         MakeTga({0, 0, 2, 0, 0, uint16_t(maxSide + 1), 1, 24, 0}, CountingPixels(maxSide + 1, 1, 24))},
        {"65535 tall", MakeTga({0, 0, 2, 0, 0, 1, 65535, 24, 0}, CountingPixels(1, 65535, 24))},
    };
    // Clears an error left from earlier, so that the check in the loop sees only what a load
    // raised.
    glGetError();
    const test::TempDir temp("tga");
    const std::string path = temp.path() + "/refused.tga";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::WriteBytes(path, c.file);
        for (bool fromFile : {true, false}) {
            // Taken afresh before each load, so a texture left behind is pinned on the case that
            // made it.
            const std::vector<bool> before = Textures();
            TgaImage record;
            // A marker that is neither 0 nor a name Textures looks at: a refused load must not
            // write to the field at all, not even to reset it.
            record.textureName = 777;
            const bool loaded = fromFile ? LoadTga(record, path.c_str())
                                         : LoadTgaFromMemory(record, c.file.data(), c.file.size());
            EXPECT_FALSE(loaded) << (fromFile ? "file" : "memory");
            EXPECT_EQ(record.textureName, 777u);
            EXPECT_EQ(record.pixels, nullptr);
            EXPECT_EQ(Textures(), before);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
    TgaImage missing;
    EXPECT_FALSE(LoadTga(missing, (temp.path() + "/does-not-exist.tga").c_str()));
    EXPECT_EQ(missing.textureName, 0u);
}

TEST(TgaImage, FuzzCorpusAndRegressionsDecodeSafely) {
    int inputs = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        const std::filesystem::path dir = std::filesystem::path(VITRELLE_TEST_DATA) / ".." / "fuzz" / folder;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            // Notes for people, not an input.
            if (entry.path().filename() == "README.md") continue;
            SCOPED_TRACE(entry.path().string());
            const std::vector<uint8_t> bytes = test::ReadBytes(entry.path().string());
            TgaImage record, fromFile;
            const bool decoded = DecodeTgaFromMemory(record, bytes.data(), bytes.size());
            // The file path decides the same and yields the same pixels.
            ASSERT_EQ(DecodeTgaFile(fromFile, entry.path().string().c_str()), decoded);
            // Either verdict is fine for a fuzz input; only an accepted one has pixels to compare
            // and free.
            if (decoded) {
                // Widened to 64 bits first, since 65535 x 65535 x 4 does not fit in 32.
                const uint64_t block = uint64_t(record.width) * record.height * (record.bitsPerPixel / 8);
                // An accepted file must really hold every pixel its header claims: 4 x 4 at 24
                // bits needs 18 + 48 = 66 bytes.
                EXPECT_LE(18 + block, bytes.size());
                EXPECT_EQ(std::memcmp(record.pixels, fromFile.pixels, size_t(block)), 0);
                // The caller frees decoded pixels. The null checks below then cover both outcomes:
                // freeing resets the pointer, and a refused input never sets it.
                FreeTgaPixels(record);
                FreeTgaPixels(fromFile);
            }
            EXPECT_EQ(record.pixels, nullptr);
            EXPECT_EQ(fromFile.pixels, nullptr);
            ++inputs;
        }
    }
    // Keeps the test from passing on empty folders, where the loop would check nothing.
    EXPECT_GE(inputs, 5);
}

}  // namespace
}  // namespace vitrelle
