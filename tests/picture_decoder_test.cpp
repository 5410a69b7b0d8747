// The PNG and JPEG decoders and the shrinking TGA decode behind the Photos
// scope's user folders: what each kind of file becomes, how large pictures
// shrink, and hostile files refused without a pixel block.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/jpeg_image.h"
#include "pictures/picture_file.h"
#include "pictures/picture_shrink.h"
#include "pictures/png_image.h"
#include "tests/support/hostile_files.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tga_fixtures.h"

namespace vitrelle {
namespace {

// Exercises the picture decoders and the row-by-row shrinker on generated images and checks the
// TgaImage they fill. Well-formed pictures go through DecodeAs, which writes the bytes to a
// temporary file, decodes it, copies the pixels out and frees the record's block, so the result
// outlives its file. The hostile cases call DecodePicture themselves and check what a refusal
// leaves in the record. The corpus case runs the PNG and JPEG decoders from memory and from a file
// and compares the two. Records store the bottom row first, so row 0 is compared with the source's
// last row.
constexpr unsigned kSourceSide = 16384;

// Decodes `bytes` written to a file named `name` in a fresh folder; the
// record and the folder are released at the end.
struct Decoded {
    bool ok = false;
    // By the time a caller sees this, its pixel block has been freed. Only the sizes and the
    // texture name are still meaningful; the colours are in the copy below.
    TgaImage record;
    std::vector<uint8_t> pixels;
    // Row 0 is the picture's bottom row. In a 2 x 2 RGB record, At(1, 1) starts at byte (1 * 2 +
    // 1) * 3 = 9. There is no bounds check, and the copy is empty after a failed decode, so test
    // ok first.
    const uint8_t* At(unsigned x, unsigned y) const { return &pixels[(size_t(y) * record.width + x) * (record.bitsPerPixel / 8)]; }
};

// The extension in the name matters as much as the bytes, because a file whose contents do not
// match its extension is refused.
Decoded DecodeAs(const std::string& name, const std::vector<uint8_t>& bytes, unsigned sourceSide = kSourceSide) {
    const test::TempDir folder("pictures");
    const std::string path = folder.path() + "/" + name;
    test::WriteBytes(path, bytes);
    Decoded d;
    d.ok = DecodePicture(d.record, path.c_str(), sourceSide);
    if (d.ok) {
        // The copy must be made before the block is freed. The size_t cast comes first so that the
        // whole product is computed in that type; 2 x 2 at 24 bits gives 96 / 8 = 12 bytes.
        d.pixels.assign(d.record.pixels, d.record.pixels + size_t(d.record.width) * d.record.height * d.record.bitsPerPixel / 8);
        FreeTgaPixels(d.record);
    }
    return d;
}

// Whether the decode gave a 24-bit picture of width x height.
::testing::AssertionResult IsRgbPicture(const Decoded& d, unsigned width, unsigned height) {
    // After a failed decode the sizes say nothing useful, so this case is reported before they are
    // compared.
    if (!d.ok) return ::testing::AssertionFailure() << "not decoded";
    if (d.record.width != width || d.record.height != height || d.record.bitsPerPixel != 24)
        return ::testing::AssertionFailure() << d.record.width << "x" << d.record.height << ", "
                                             << d.record.bitsPerPixel << " bits per pixel";
    return ::testing::AssertionSuccess();
}

// A PNG chunk's CRC put right after its data was changed.
void FixChunkCrc(std::vector<uint8_t>& png, size_t chunkStart) {
    // A PNG chunk is a four-byte big-endian length, a four-byte type, the data and a four-byte
    // CRC. The top byte is widened before its shift because a value of 128 or more shifted by 24
    // does not fit an int.
    const uint32_t length = uint32_t(png[chunkStart]) << 24 | png[chunkStart + 1] << 16 | png[chunkStart + 2] << 8 | png[chunkStart + 3];
    // The CRC covers the type and the data but not the length field, hence the start at 4 and the
    // 4 extra bytes.
    const uLong crc = crc32(0, png.data() + chunkStart + 4, uInt(length + 4));
    // For the 13-byte IHDR at offset 8 this gives 8 + 8 + 13 = 29, so its CRC fills bytes 29 to
    // 32.
    const size_t at = chunkStart + 8 + length;
    for (int i = 0; i < 4; ++i) png[at + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
}

// The PNG with its header's sides replaced (CRC kept valid).
std::vector<uint8_t> WithPngSides(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    // The width starts at byte 16, after the 8-byte signature and the chunk's length and type, and
    // the height follows at 20. Both are big-endian: 100000 is written as 0, 1, 0x86, 0xA0.
    for (int i = 0; i < 4; ++i) {
        png[16 + size_t(i)] = uint8_t(width >> (24 - 8 * i));
        png[20 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
    }
    // Without a matching CRC the file would be refused for its checksum, and the cases about false
    // sizes would no longer test the sizes.
    FixChunkCrc(png, 8);
    return png;
}

// Top row red, bottom row blue: the record must hold blue first.
TEST(PictureDecoder, EachPngKindBecomesRgbOrRgbaWithTheTopRowLast) {
    struct Case {
        const char* label;
        int colourType;
        std::vector<uint8_t> pixels;  // 2 x 2, top row first
        bool interlaced;
        std::vector<uint8_t> palette, alpha;
        unsigned bits;
        std::vector<uint8_t> bottom, top;  // the record's first and last row, first pixel
    };
    // Source rows are of a single colour, so a flipped or unflipped result is told apart by one
    // pixel per row. The two palette cases differ only in the alpha list: with {0, 255}, index 0
    // becomes red with alpha 0, index 1 becomes opaque blue, and the record grows from 24 to 32
    // bits.
    const Case table[] = {
        {"RGB", PNG_COLOR_TYPE_RGB, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}, false, {}, {}, 24, {0, 0, 255}, {255, 0, 0}},
        {"RGB interlaced", PNG_COLOR_TYPE_RGB, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}, true, {}, {}, 24, {0, 0, 255}, {255, 0, 0}},
        {"RGBA", PNG_COLOR_TYPE_RGBA, {255, 0, 0, 10, 255, 0, 0, 10, 0, 0, 255, 250, 0, 0, 255, 250}, false, {}, {}, 32,
         {0, 0, 255, 250}, {255, 0, 0, 10}},
        {"grey", PNG_COLOR_TYPE_GRAY, {200, 200, 30, 30}, false, {}, {}, 24, {30, 30, 30}, {200, 200, 200}},
        {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, {200, 0, 200, 0, 30, 255, 30, 255}, false, {}, {}, 32,
         {30, 30, 30, 255}, {200, 200, 200, 0}},
        {"palette", PNG_COLOR_TYPE_PALETTE, {0, 0, 1, 1}, false, {255, 0, 0, 0, 0, 255}, {}, 24, {0, 0, 255}, {255, 0, 0}},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, {0, 0, 1, 1}, false, {255, 0, 0, 0, 0, 255}, {0, 255}, 32,
         {0, 0, 255, 255}, {255, 0, 0, 0}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        // The upper-case extension also checks that letter case does not matter.
        const Decoded d = DecodeAs("a.PNG", test::MakePng(2, 2, c.colourType, c.pixels, c.interlaced, c.palette, c.alpha));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.record.width, 2u);
        EXPECT_EQ(d.record.height, 2u);
        EXPECT_EQ(d.record.bitsPerPixel, c.bits);
        EXPECT_EQ(d.record.textureName, 0u);
        EXPECT_EQ(std::vector<uint8_t>(d.At(0, 0), d.At(0, 0) + c.bits / 8), c.bottom);
        // This is the second pixel of the last row; it equals the first because the row has one
        // colour.
        EXPECT_EQ(std::vector<uint8_t>(d.At(1, 1), d.At(1, 1) + c.bits / 8), c.top);
    }
}

TEST(PictureDecoder, JpegBecomesRgbWithTheTopRowLast) {
    std::vector<uint8_t> rgb, grey;
    // The colour changes between source rows 7 and 8, on the edge of JPEG's 8 x 8 blocks.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            rgb.insert(rgb.end(), {uint8_t(y < 8 ? 250 : 0), 0, uint8_t(y < 8 ? 0 : 250)});
            grey.push_back(y < 8 ? 220 : 20);
        }
    struct Case {
        const char* label;
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<int> bottom, top;
    };
    const Case table[] = {
        {"baseline", "a.jpg", test::MakeJpeg(16, 16, 3, rgb), {0, 0, 250}, {250, 0, 0}},
        {"progressive", "a.JPEG", test::MakeJpeg(16, 16, 3, rgb, true), {0, 0, 250}, {250, 0, 0}},
        {"grey", "a.Jpg", test::MakeJpeg(16, 16, 1, grey), {20, 20, 20}, {220, 220, 220}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        const Decoded d = DecodeAs(c.name, c.bytes);
        ASSERT_TRUE(IsRgbPicture(d, 16, 16));
        for (int i = 0; i < 3; ++i) {
            // JPEG is lossy, so the colours are compared with a tolerance of 12. Record rows 1 and
            // 14 are source rows 14 and 1, well away from the colour change, where the halves
            // could bleed into each other.
            EXPECT_NEAR(d.At(4, 1)[i], c.bottom[size_t(i)], 12) << i;
            EXPECT_NEAR(d.At(4, 14)[i], c.top[size_t(i)], 12) << i;
        }
    }
}

TEST(PictureShrinker, AveragesBoxesAndKeepsTheAspect) {
    // 4 x 2 RGB, shrunk to 2 x 1: each output pixel is the mean of a 2 x 2 box.
    const uint8_t rows[2][12] = {{0, 10, 20, 100, 110, 120, 200, 0, 0, 255, 0, 0},
                                 {4, 14, 24, 104, 114, 124, 0, 200, 0, 0, 255, 0}};
    TgaImage record;
    PictureShrinker shrinker;
    // The source is 4 x 2 with 3 channels and the longest output side is 2. The record has its
    // shrunk sizes as soon as this returns, before a row is added.
    ASSERT_TRUE(shrinker.Begin(record, 4, 2, 3, 2, false));
    EXPECT_EQ(record.width, 2u);
    EXPECT_EQ(record.height, 1u);
    shrinker.AddRow(rows[0]);
    shrinker.AddRow(rows[1]);
    ASSERT_TRUE(shrinker.Finish());
    const std::vector<uint8_t> got(record.pixels, record.pixels + 6);
    // The first red value is (0 + 100 + 4 + 104) / 4 = 52. The second box gives (200 + 255 + 0 +
    // 0) / 4 = 113.75, which must come out as 114, so means are rounded rather than cut off.
    EXPECT_EQ(got, (std::vector<uint8_t>{52, 62, 72, 114, 114, 0}));
    FreeTgaPixels(record);

    struct Size {
        unsigned w, h, outW, outH;
    };
    // The longer side comes down to 1024 and the other follows: 3000 * 1024 / 4000 = 768. Pictures
    // that already fit are not enlarged, and a thin side stays at 1 or more, as 16384 x 1 would
    // otherwise scale to a sixteenth of a pixel.
    for (const Size& s : {Size{4000, 3000, 1024, 768}, Size{1024, 1024, 1024, 1024}, Size{1000, 10, 1000, 10},
                          Size{16384, 1, 1024, 1}, Size{3, 16384, 1, 1024}}) {
        unsigned w = 0, h = 0;
        ShrunkSize(s.w, s.h, 1024, &w, &h);
        EXPECT_EQ(w, s.outW) << s.w << "x" << s.h;
        EXPECT_EQ(h, s.outH) << s.w << "x" << s.h;
    }

    // Fewer rows than announced: no block is left.
    TgaImage cut;
    PictureShrinker partial;
    ASSERT_TRUE(partial.Begin(cut, 4, 2, 3, 2, false));
    partial.AddRow(rows[0]);
    EXPECT_FALSE(partial.Finish());
    EXPECT_EQ(cut.pixels, nullptr);
}

// Large pictures of every kind come out at most 1024 a side with the
// colour kept: a black and white checkerboard averages to grey.
TEST(PictureDecoder, LargePicturesShrinkToAtMost1024ASide) {
    // The longer side shrinks by about 2.54, not a whole number, so the boxes cannot all cover the
    // same count of source pixels. The height becomes 1300 * 1024 / 2600 = 512.
    const int w = 2600, h = 1300;
    std::vector<uint8_t> rgb(size_t(w) * h * 3), bgr(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) rgb[(size_t(y) * w + x) * 3 + size_t(c)] = ((x + y) & 1) ? 255 : 0;
    // TGA stores blue first, but the three channels are equal here, so a plain copy serves.
    bgr = rgb;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case table[] = {
        {"big.png", test::MakePng(w, h, PNG_COLOR_TYPE_RGB, rgb)},
        {"big.jpg", test::MakeJpeg(w, h, 3, rgb, false, 100)},
        {"big.tga", test::MakeTga({0, 0, 2, 0, 0, uint16_t(w), uint16_t(h), 24, 0}, bgr)},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeAs(c.name, c.bytes);
        ASSERT_TRUE(IsRgbPicture(d, 1024, 512));
        // The samples include corners and the last row and column, where box limits are easiest to
        // get wrong. A 3 x 3 patch of the board averages about 142 or 113 rather than 128, hence
        // the wide tolerance; one channel is enough because all three are equal.
        for (unsigned y : {0u, 255u, 511u})
            for (unsigned x : {0u, 500u, 1023u}) EXPECT_NEAR(d.At(x, y)[1], 128, 24) << x << "," << y;
    }
}

TEST(PictureDecoder, HostileFilesAreRefusedWithoutAPixelBlock) {
    const std::vector<uint8_t> png = test::MakeFlatPng(8, 8, 10, 20, 30);
    const std::vector<uint8_t> jpeg = test::MakeFlatJpeg(64, 64, 10, 20, 30);
    // Up to the end of the JPEG's scan header, then noise.
    size_t sos = 0;
    // Looks for the start-of-scan marker, FF DA. Inside compressed scan data an FF byte is
    // followed by 00 or a restart marker, so those bytes cannot pass for it.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
    // Zero means that no marker was found, since a JPEG begins with its start-of-image marker.
    ASSERT_GT(sos, 0u);
    // The scan header's big-endian length counts its own two bytes but not the marker, hence the
    // extra 2. With three components the length is 12, so the copy ends 14 bytes after the
    // marker's start.
    std::vector<uint8_t> garbage(jpeg.begin(), jpeg.begin() + long(sos + 2 + (jpeg[sos + 2] << 8 | jpeg[sos + 3])));
    // A fixed seed keeps the noise the same from run to run with the same C library.
    srand(7);
    for (int i = 0; i < 4000; ++i) garbage.push_back(uint8_t(rand()));
    std::vector<uint8_t> badCrc = png;
    badCrc[30] ^= 0x40;  // inside IHDR's CRC

    struct Case {
        const char* label;
        const char* name;
        std::vector<uint8_t> bytes;
        unsigned sourceSide;
        // When false, the width is left unchecked, because the decoder may have accepted the
        // header and sized the record before the data failed.
        bool headerRefused;  // refused before the record took a size
    };
    // The two 40-pixel-wide cases pass a limit of 32: sourceSide bounds the source picture, which
    // is refused rather than shrunk to fit. The PNG that claims 64 x 64 carries data for only 8 x
    // 8, so its header is plausible and the failure comes while reading pixels.
    const Case table[] = {
        {"zero-byte PNG", "z.png", {}, kSourceSide, true},
        {"zero-byte JPEG", "z.jpg", {}, kSourceSide, true},
        {"truncated PNG", "t.png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)), kSourceSide, false},
        {"truncated JPEG", "t.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)), kSourceSide, false},
        {"PNG declaring 100000 x 100000", "huge.png", WithPngSides(png, 100000, 100000), kSourceSide, true},
        {"PNG above the largest texture", "wide.png", test::MakeFlatPng(40, 2, 1, 2, 3), 32, true},
        {"JPEG above the largest texture", "wide.jpg", test::MakeFlatJpeg(40, 8, 1, 2, 3), 32, true},
        {"PNG lying about its size", "lies.png", WithPngSides(png, 64, 64), kSourceSide, false},
        {"PNG with a bad header CRC", "crc.png", badCrc, kSourceSide, true},
        {"JPEG with garbage after the header", "noise.jpg", garbage, kSourceSide, false},
        {"JPEG named .png", "j.png", jpeg, kSourceSide, true},
        {"PNG named .jpg", "p.jpg", png, kSourceSide, true},
        {"text named .tga", "x.tga", {'h', 'i', '\n'}, kSourceSide, true},
        {"no picture extension", "a.gif", png, kSourceSide, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        const test::TempDir folder("pictures");
        const std::string path = folder.path() + "/" + c.name;
        test::WriteBytes(path, c.bytes);
        TgaImage record;
        EXPECT_FALSE(DecodePicture(record, path.c_str(), c.sourceSide));
        EXPECT_EQ(record.pixels, nullptr);
        if (c.headerRefused) {
            // A fresh record has width 0, so a remaining 0 shows that the refusal came before the
            // size was stored.
            EXPECT_EQ(record.width, 0u);
        }
    }
    // Entries that are not plain readable files, under every picture name.
    for (const test::HostileEntry& entry : test::HostileEntries()) {
        for (const char* name : {"h.png", "h.jpg", "h.tga"}) {
            SCOPED_TRACE(std::string(entry.label) + " " + name);
            const test::TempDir folder("pictures");
            const std::string path = folder.path() + "/" + name;
            // An entry that could not be set up is skipped, not counted as a failure.
            if (!test::MakeHostile(entry, path)) continue;
            TgaImage record;
            EXPECT_FALSE(DecodePicture(record, path.c_str(), kSourceSide));
            EXPECT_EQ(record.pixels, nullptr);
        }
    }
}

// The fuzzers' seeds and every input they ever failed on: each decodes the
// same from memory and from a file, within the limits, or is refused.
TEST(PictureDecoder, FuzzCorporaAndRegressionsDecodeSafely) {
    using Decoder = bool (*)(TgaImage&, const uint8_t*, size_t, unsigned, unsigned);
    using FileDecoder = bool (*)(TgaImage&, const char*, unsigned, unsigned);
    // Pairs the two ways into one decoder. Both take the same last two limits, the largest source
    // side and the largest output side, so their results can be compared directly.
    struct Kind {
        const char* folder;
        Decoder memory;
        FileDecoder file;
    };
    int decoded = 0;
    for (const Kind& kind : {Kind{"png", &DecodePngFromMemory, &DecodePngFile},
                             Kind{"jpeg", &DecodeJpegFromMemory, &DecodeJpegFile}}) {
        for (const char* folder : {"corpus", "regressions"}) {
            // A missing folder makes the directory iterator throw, which fails the test instead of
            // passing over it.
            const std::filesystem::path dir = std::filesystem::path(VITRELLE_TEST_DATA) / ".." / "fuzz" / kind.folder / folder;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                if (entry.path().filename() == "README.md") continue;
                SCOPED_TRACE(entry.path().string());
                const std::vector<uint8_t> bytes = test::ReadBytes(entry.path().string());
                TgaImage record, fromFile;
                const bool ok = kind.memory(record, bytes.data(), bytes.size(), kSourceSide, kPictureShownSide);
                // Both routes must agree on refusal as well as on success.
                ASSERT_EQ(kind.file(fromFile, entry.path().string().c_str(), kSourceSide, kPictureShownSide), ok);
                if (ok) {
                    EXPECT_LE(record.width, kPictureShownSide);
                    EXPECT_LE(record.height, kPictureShownSide);
                    const size_t block = size_t(record.width) * record.height * record.bitsPerPixel / 8;
                    // Both blocks are still held here; the comparison has to come before they are
                    // freed.
                    EXPECT_EQ(std::memcmp(record.pixels, fromFile.pixels, block), 0);
                    FreeTgaPixels(record);
                    FreeTgaPixels(fromFile);
                    ++decoded;
                }
                // Holds on both paths: a refusal leaves no block, and freeing one resets the
                // pointer.
                EXPECT_EQ(record.pixels, nullptr);
                EXPECT_EQ(fromFile.pixels, nullptr);
            }
        }
    }
    // Refused inputs satisfy the checks above, so without this floor the test would also pass if
    // every file were refused or the folders were empty.
    EXPECT_GE(decoded, 9);
}

}  // namespace
}  // namespace vitrelle
