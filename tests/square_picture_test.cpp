// DecodeSquarePicture, the user folder's entry point: formats known by their
// content, the kinds of PNG, the centred square and its shrinking, JPEG's
// colour spaces and EXIF orientation, HEIF's own rotation, TIFF's
// orientation, SVG drawn at the square's side, the limits,
// hostile files refused with the kind of failure each is, and the fuzzers'
// inputs.
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/heif_coded_size.h"
#include "pictures/picture_file.h"
#include "pictures/square_picture.h"
#include "pictures/square_shrink.h"
#include "tests/support/hostile_files.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/square_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tga_fixtures.h"

namespace vitrelle {
namespace {

const uint8_t kRed[3] = {230, 20, 20}, kGreen[3] = {20, 230, 20}, kBlue[3] = {20, 20, 230};

// A fresh folder in this file's scratch folder, which goes at exit.
std::string NewFolder(const std::string& name) {
    static test::TempDir temp("square");
    std::error_code ec;
    std::filesystem::remove_all(temp.path() + "/" + name, ec);
    return temp.Folder(name) + "/";
}

PictureFailure DecodeAs(const std::string& name, const std::vector<uint8_t>& bytes, SquarePicture* out,
                        unsigned maxSide = kPictureShownSide) {
    const std::string path = NewFolder("decode") + name;
    test::WriteBytes(path, bytes);
    return DecodeSquarePicture(path.c_str(), maxSide, out);
}

// A pixel counted from the top left, as the picture is shown.
const uint8_t* Shown(const SquarePicture& p, unsigned x, unsigned y) {
    return &p.pixels[(size_t(p.side - 1 - y) * p.side + x) * p.channels];
}

// Whether every pixel but a margin at the edges is near `colour`.
::testing::AssertionResult AllNear(const SquarePicture& p, const uint8_t colour[3], unsigned margin, int tolerance) {
    for (unsigned y = margin; y + margin < p.side; ++y)
        for (unsigned x = margin; x + margin < p.side; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(Shown(p, x, y)[c]) - int(colour[c])) > tolerance)
                    return ::testing::AssertionFailure()
                           << "at " << x << "," << y << " channel " << c << ": " << int(Shown(p, x, y)[c]);
    return ::testing::AssertionSuccess();
}

// The PNG of an RGB picture.
std::vector<uint8_t> Png(int width, int height, const std::vector<uint8_t>& rgb) {
    return test::MakePng(width, height, PNG_COLOR_TYPE_RGB, rgb);
}

// The GIF of an RGB picture of red, green, blue and black only.
std::vector<uint8_t> Gif(int width, int height, const std::vector<uint8_t>& rgb, bool interlaced = false) {
    const std::vector<uint8_t> palette = {kRed[0], kRed[1], kRed[2], kGreen[0], kGreen[1], kGreen[2],
                                          kBlue[0], kBlue[1], kBlue[2], 0, 0, 0};
    std::vector<uint8_t> indices;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        uint8_t index = 3;
        for (uint8_t c = 0; c < 3; ++c)
            if (std::memcmp(&rgb[i], &palette[c * 3u], 3) == 0) index = c;
        indices.push_back(index);
    }
    return test::MakeGif(width, height, palette, indices, interlaced);
}

// Each format, under another format's name (or none): a picture three times
// as wide as high (or high as wide) shows only its middle third, the aspect
// of its square kept, bottom row first.
TEST(SquarePicture, FormatsAreKnownByTheirContentAndCroppedToTheCentredSquare) {
    const std::vector<uint8_t> wide = test::ThreeBands(96, 32, kRed, kGreen, kBlue);
    const std::vector<uint8_t> tall = test::ThreeBands(32, 96, kRed, kGreen, kBlue);
    std::vector<uint8_t> wideRgba, tallRgba, wideBgr = wide;
    for (size_t i = 0; i < wide.size(); i += 3) {
        wideRgba.insert(wideRgba.end(), {wide[i], wide[i + 1], wide[i + 2], 200});
        tallRgba.insert(tallRgba.end(), {tall[i], tall[i + 1], tall[i + 2], 200});
        std::swap(wideBgr[i], wideBgr[i + 2]);
    }
    struct Case {
        const char* label;
        const char* name;
        std::vector<uint8_t> bytes;
        unsigned channels;
        int tolerance;
    };
    const Case table[] = {
        {"PNG named .jpg", "p.jpg", Png(96, 32, wide), 3, 0},
        {"PNG, tall, named .webp", "p.webp", Png(32, 96, tall), 3, 0},
        {"JPEG named .png", "j.png", test::MakeJpeg(96, 32, 3, wide), 3, 24},
        {"progressive JPEG, tall, no extension", "j", test::MakeJpeg(32, 96, 3, tall, true), 3, 24},
        {"WebP named .heic", "w.heic", test::MakeWebp(96, 32, 3, wide, false), 3, 30},
        {"lossless WebP with alpha named .png", "w.png", test::MakeWebp(96, 32, 4, wideRgba, true), 4, 0},
        {"HEIC named .jpg", "h.jpg", test::MakeHeif(96, 32, wide, false), 3, 30},
        {"HEIC, tall, named .avif", "h.avif", test::MakeHeif(32, 96, tall, false), 3, 30},
        {"AVIF named .webp", "a.webp", test::MakeHeif(96, 32, wide, true), 3, 30},
        {"TGA by its name", "t.TGA", test::MakeTga({0, 0, 2, 0, 0, 96, 32, 24, 0}, wideBgr), 3, 0},
        {"GIF named .png", "g.png", Gif(96, 32, wide), 3, 0},
        {"interlaced GIF, tall, named .tif", "g.tif", Gif(32, 96, tall, true), 3, 0},
        {"TIFF named .jpg", "t.jpg", test::MakeTiff(96, 32, 3, wide), 3, 0},
        {"second page of a TIFF is not shown", "t2.tiff", test::MakeTiff(96, 32, 3, wide, 1, false, false, 2), 3, 0},
        // libtiff hands alpha over premultiplied: a step of rounding each way.
        {"tiled LZW TIFF with alpha, tall, named .gif", "t.gif", test::MakeTiff(32, 96, 4, tallRgba, 1, true, true), 4,
         1},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        SquarePicture picture;
        ASSERT_EQ(DecodeAs(c.name, c.bytes, &picture), PictureFailure::None);
        EXPECT_EQ(picture.side, 32u);
        EXPECT_EQ(picture.channels, c.channels);
        ASSERT_EQ(picture.pixels.size(), size_t(32) * 32 * c.channels);
        // Lossy formats bleed a little colour across the band's edges.
        EXPECT_TRUE(AllNear(picture, kGreen, c.tolerance == 0 ? 0 : 3, c.tolerance + 1));
        if (c.channels == 4) {
            EXPECT_EQ(Shown(picture, 5, 5)[3], 200);
        }
    }
}

// The top of the picture is the top of the square (its last row) in every
// format: a 32x32 picture, red above blue.
TEST(SquarePicture, TheTopRowIsShownAtTheTop) {
    std::vector<uint8_t> rgb, bgr;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t* colour = y < 16 ? kRed : kBlue;
            rgb.insert(rgb.end(), colour, colour + 3);
            bgr.insert(bgr.end(), {colour[2], colour[1], colour[0]});
        }
    // TGA rows run bottom up in the file.
    std::vector<uint8_t> bottomUp;
    for (int y = 31; y >= 0; --y) bottomUp.insert(bottomUp.end(), bgr.begin() + y * 96, bgr.begin() + (y + 1) * 96);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case table[] = {
        {"a.png", Png(32, 32, rgb)},
        {"a.jpg", test::MakeJpeg(32, 32, 3, rgb)},
        {"a.webp", test::MakeWebp(32, 32, 3, rgb, true)},
        {"a.heic", test::MakeHeif(32, 32, rgb, false)},
        {"a.tga", test::MakeTga({0, 0, 2, 0, 0, 32, 32, 24, 0}, bottomUp)},
        {"a.gif", Gif(32, 32, rgb)},
        {"a.tif", test::MakeTiff(32, 32, 3, rgb)},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        SquarePicture picture;
        ASSERT_EQ(DecodeAs(c.name, c.bytes, &picture), PictureFailure::None);
        ASSERT_EQ(picture.side, 32u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Shown(picture, 16, 4)[i], kRed[i], 30) << i;
            EXPECT_NEAR(Shown(picture, 16, 28)[i], kBlue[i], 30) << i;
        }
    }
}

// Each kind of PNG, and a grey JPEG, comes out as RGB or RGBA, the top of
// the picture at the top of the square.
TEST(SquarePicture, EachPngKindAndGreyJpegBecomeRgbOrRgba) {
    std::vector<uint8_t> grey;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) grey.push_back(y < 8 ? 220 : 20);
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        unsigned side, channels;
        std::vector<int> top, bottom;  // the top right and the bottom left pixel
        int tolerance;
    };
    auto png = [](int colourType, std::vector<uint8_t> pixels, bool interlaced = false,
                  std::vector<uint8_t> palette = {}, std::vector<uint8_t> alpha = {}) {
        return test::MakePng(2, 2, colourType, pixels, interlaced, palette, alpha);
    };
    const Case table[] = {
        {"RGB", png(PNG_COLOR_TYPE_RGB, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}), 2, 3, {255, 0, 0}, {0, 0, 255}, 0},
        {"RGB interlaced", png(PNG_COLOR_TYPE_RGB, {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}, true), 2, 3,
         {255, 0, 0}, {0, 0, 255}, 0},
        {"RGBA", png(PNG_COLOR_TYPE_RGBA, {255, 0, 0, 10, 255, 0, 0, 10, 0, 0, 255, 250, 0, 0, 255, 250}), 2, 4,
         {255, 0, 0, 10}, {0, 0, 255, 250}, 0},
        {"grey", png(PNG_COLOR_TYPE_GRAY, {200, 200, 30, 30}), 2, 3, {200, 200, 200}, {30, 30, 30}, 0},
        {"grey with alpha", png(PNG_COLOR_TYPE_GRAY_ALPHA, {200, 0, 200, 0, 30, 255, 30, 255}), 2, 4,
         {200, 200, 200, 0}, {30, 30, 30, 255}, 0},
        {"palette", png(PNG_COLOR_TYPE_PALETTE, {0, 0, 1, 1}, false, {255, 0, 0, 0, 0, 255}), 2, 3, {255, 0, 0},
         {0, 0, 255}, 0},
        {"palette with transparency", png(PNG_COLOR_TYPE_PALETTE, {0, 0, 1, 1}, false, {255, 0, 0, 0, 0, 255}, {0, 255}),
         2, 4, {255, 0, 0, 0}, {0, 0, 255, 255}, 0},
        {"grey JPEG", test::MakeJpeg(16, 16, 1, grey), 16, 3, {220, 220, 220}, {20, 20, 20}, 12},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        SquarePicture picture;
        ASSERT_EQ(DecodeAs("a.png", c.bytes, &picture), PictureFailure::None);
        ASSERT_EQ(picture.side, c.side);
        ASSERT_EQ(picture.channels, c.channels);
        for (unsigned i = 0; i < c.channels; ++i) {
            EXPECT_NEAR(Shown(picture, c.side - 1, 0)[i], c.top[i], c.tolerance) << i;
            EXPECT_NEAR(Shown(picture, 0, c.side - 1)[i], c.bottom[i], c.tolerance) << i;
        }
    }
}

// Large pictures of every kind shrink to maxSide with their colour kept: a
// black and white checkerboard, its square more than twice maxSide, averages
// to grey.
TEST(SquarePicture, LargePicturesOfEachKindAverageWhileTheyShrink) {
    const int w = 2600, h = 2100;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) rgb[(size_t(y) * w + x) * 3 + size_t(c)] = ((x + y) & 1) ? 255 : 0;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case table[] = {
        {"big.png", Png(w, h, rgb)},
        {"big.jpg", test::MakeJpeg(w, h, 3, rgb, false, 100)},
        {"big.tga", test::MakeTga({0, 0, 2, 0, 0, uint16_t(w), uint16_t(h), 24, 0}, rgb)},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        SquarePicture picture;
        ASSERT_EQ(DecodeAs(c.name, c.bytes, &picture), PictureFailure::None);
        ASSERT_EQ(picture.side, 1024u);
        for (unsigned y : {0u, 511u, 1023u})
            for (unsigned x : {0u, 500u, 1023u}) EXPECT_NEAR(Shown(picture, x, y)[1], 128, 24) << x << "," << y;
    }
}

// Shrinking keeps the square's colours and lands on maxSide exactly; the
// buffer is reused and never grows past the largest square.
TEST(SquarePicture, ShrinksToMaxSideAndReusesItsBuffer) {
    SquarePicture picture;
    ASSERT_EQ(DecodeAs("big.png", Png(3000, 1000, test::ThreeBands(3000, 1000, kRed, kGreen, kBlue)), &picture, 256),
              PictureFailure::None);
    EXPECT_EQ(picture.side, 256u);
    EXPECT_TRUE(AllNear(picture, kGreen, 0, 0));
    const size_t capacity = picture.pixels.capacity();
    const uint8_t* storage = picture.pixels.data();
    ASSERT_EQ(DecodeAs("small.jpg", test::MakeFlatJpeg(64, 40, 20, 20, 230), &picture, 256), PictureFailure::None);
    EXPECT_EQ(picture.side, 40u);
    EXPECT_TRUE(AllNear(picture, kBlue, 0, 8));
    EXPECT_EQ(picture.pixels.capacity(), capacity);
    EXPECT_EQ(picture.pixels.data(), storage);
    // A failure leaves no square, and the storage.
    EXPECT_EQ(DecodeAs("x.jpg", {'n', 'o'}, &picture, 256), PictureFailure::NotAPicture);
    EXPECT_EQ(picture.side, 0u);
    EXPECT_EQ(picture.pixels.capacity(), capacity);
}

// Adobe's CMYK and YCCK files, inverted as Adobe stores them: top half red
// (no cyan, full magenta and yellow), bottom half cyan.
TEST(SquarePicture, CmykAndYcckJpegsBecomeRgb) {
    std::vector<uint8_t> cmyk;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t ink[4] = {uint8_t(y < 16 ? 0 : 255), uint8_t(y < 16 ? 255 : 0), uint8_t(y < 16 ? 255 : 0), 0};
            for (uint8_t v : ink) cmyk.push_back(uint8_t(255 - v));
        }
    for (bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        SquarePicture picture;
        ASSERT_EQ(DecodeAs("c.jpg", test::MakeCmykJpeg(32, 32, cmyk, ycck), &picture), PictureFailure::None);
        ASSERT_EQ(picture.side, 32u);
        ASSERT_EQ(picture.channels, 3u);
        const int top[3] = {255, 0, 0}, bottom[3] = {0, 255, 255};
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(Shown(picture, 10, 4)[c], top[c], 12) << c;
            EXPECT_NEAR(Shown(picture, 10, 28)[c], bottom[c], 12) << c;
        }
    }
}

// tests/data/orientation (make-fixtures.sh): a 48x32 JPEG of four coloured
// quarters with each EXIF orientation, and ImageMagick's -auto-orient of it
// as PNG. Both decoded give the same square; all eight squares differ.
TEST(SquarePicture, JpegExifOrientationsMatchAutoOrient) {
    const std::string folder = std::string(VITRELLE_TEST_DATA) + "/orientation/";
    std::vector<SquarePicture> shown;
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("orientation " + std::to_string(n));
        SquarePicture jpeg, reference;
        ASSERT_EQ(DecodeSquarePicture((folder + "o" + std::to_string(n) + ".jpg").c_str(), 1024, &jpeg),
                  PictureFailure::None);
        ASSERT_EQ(DecodeSquarePicture((folder + "o" + std::to_string(n) + ".png").c_str(), 1024, &reference),
                  PictureFailure::None);
        ASSERT_EQ(jpeg.side, 32u);
        ASSERT_EQ(reference.side, 32u);
        ASSERT_EQ(jpeg.pixels.size(), reference.pixels.size());
        int worst = 0;
        for (size_t i = 0; i < jpeg.pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(jpeg.pixels[i]) - int(reference.pixels[i])));
        EXPECT_LE(worst, 16);
        for (const SquarePicture& other : shown) EXPECT_NE(other.pixels, jpeg.pixels);
        shown.push_back(jpeg);
    }
}

// A HEIC turned a quarter clockwise by its own transform, with an EXIF block
// that says a quarter anticlockwise: libheif's turn alone applies. The
// picture is 96x64, red above blue; shown, blue is left and red right.
TEST(SquarePicture, HeifOwnRotationAppliesAndItsExifDoesNot) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const uint8_t* colour = y < 32 ? kRed : kBlue;
            rgb.insert(rgb.end(), colour, colour + 3);
        }
    SquarePicture picture;
    ASSERT_EQ(DecodeAs("turned.heic", test::MakeHeif(96, 64, rgb, false, 6, 8), &picture), PictureFailure::None);
    ASSERT_EQ(picture.side, 64u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(Shown(picture, 8, 32)[c], kBlue[c], 30) << c;
        EXPECT_NEAR(Shown(picture, 56, 32)[c], kRed[c], 30) << c;
    }
}

// The square as libheif's own full-size RGB conversion gives it, shrunk the
// same way: what HEIF pictures were decoded through before.
SquarePicture ThroughLibheifRgb(const std::vector<uint8_t>& bytes, unsigned maxSide) {
    SquarePicture out;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    if (heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code ==
            heif_error_Ok) {
        const int width = heif_image_get_width(image, heif_channel_interleaved);
        const int height = heif_image_get_height(image, heif_channel_interleaved);
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        SquareShrinker square;
        if (square.Begin(unsigned(width), unsigned(height), 3, CentredSquare(unsigned(width), unsigned(height)),
                         maxSide, &out)) {
            for (int y = 0; y < height; ++y) square.AddRow(plane + size_t(y) * size_t(stride));
            OrientSquare(&out, 1, true);
        }
    }
    if (image != nullptr) heif_image_release(image);
    if (handle != nullptr) heif_image_handle_release(handle);
    heif_context_free(context);
    return out;
}

double Psnr(const SquarePicture& a, const SquarePicture& b) {
    double squares = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        squares += d * d;
    }
    const double mean = squares / double(a.pixels.size());
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// HEIF is decoded as YCbCr 4:2:0 and made RGB row by row as it shrinks:
// the square is the one libheif's full-size RGB copy gave, turned and
// cropped alike, its colours within rounding (PSNR 71 to 75 dB; printed).
TEST(SquarePicture, HeifDecodedAsYcbcrMatchesLibheifsRgb) {
    struct Case {
        const char* label;
        int width, height;
        bool avif;
        int orientation;
    };
    const Case table[] = {
        {"HEIC 4:2:0, odd sizes", 333, 251, false, 1},
        {"HEIC turned a quarter", 320, 200, false, 6},
        {"HEIC mirrored, tall", 180, 300, false, 4},
        {"AVIF", 300, 200, true, 1},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        // Camera-like: gradients, edges and grain in every channel.
        std::vector<uint8_t> rgb(size_t(c.width) * c.height * 3);
        uint32_t grain = 12345;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                grain = grain * 1103515245u + 12345u;
                uint8_t* p = &rgb[(size_t(y) * c.width + x) * 3];
                const int noise = int(grain >> 28) - 8;
                p[0] = uint8_t(std::clamp(x * 255 / c.width + noise, 0, 255));
                p[1] = uint8_t(std::clamp((x / 16 + y / 16) % 2 ? 200 + noise : 40 + noise, 0, 255));
                p[2] = uint8_t(std::clamp(y * 255 / c.height + noise, 0, 255));
            }
        const std::vector<uint8_t> file = test::MakeHeif(c.width, c.height, rgb, c.avif, c.orientation);
        for (unsigned maxSide : {64u, 1024u}) {
            SquarePicture ours;
            ASSERT_EQ(DecodeSquarePictureFromMemory(file.data(), file.size(), maxSide, &ours), PictureFailure::None);
            const SquarePicture before = ThroughLibheifRgb(file, maxSide);
            ASSERT_EQ(ours.side, before.side);
            ASSERT_EQ(ours.channels, before.channels);
            const double psnr = Psnr(ours, before);
            std::printf("%s, %u a side: PSNR %.1f dB against libheif's RGB\n", c.label, ours.side, psnr);
            EXPECT_GE(psnr, 40.0) << maxSide;
        }
    }
}

// The orientation tag of TIFF holds the values of EXIF's: the stored
// pixels of tests/data/orientation (o1.png, 48x32, as the JPEGs hold them)
// with each tag give ImageMagick's -auto-orient of the JPEG with that
// orientation.
TEST(SquarePicture, TiffOrientationsMatchAutoOrient) {
    const std::string folder = std::string(VITRELLE_TEST_DATA) + "/orientation/";
    png_image stored{};
    stored.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&stored, (folder + "o1.png").c_str()));
    stored.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(stored));
    ASSERT_TRUE(png_image_finish_read(&stored, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(stored.width, 48u);
    ASSERT_EQ(stored.height, 32u);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("orientation " + std::to_string(n));
        SquarePicture tiff, reference;
        ASSERT_EQ(DecodeAs("o.tif", test::MakeTiff(48, 32, 3, rgb, n), &tiff), PictureFailure::None);
        ASSERT_EQ(DecodeSquarePicture((folder + "o" + std::to_string(n) + ".png").c_str(), 1024, &reference),
                  PictureFailure::None);
        ASSERT_EQ(tiff.side, 32u);
        ASSERT_EQ(tiff.pixels.size(), reference.pixels.size());
        int worst = 0;
        for (size_t i = 0; i < tiff.pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(tiff.pixels[i]) - int(reference.pixels[i])));
        EXPECT_LE(worst, 16);
    }
}

// An SVG document of three bands along its longer side, the middle one
// green above yellow: `size` is what its root element declares beside the
// viewBox of the shape, `inside` more of it.
std::string BandsSvg(int width, int height, const std::string& size, const std::string& inside = "") {
    const bool wide = width >= height;
    const int third = (wide ? width : height) / 3, across = wide ? height : width;
    auto rect = [&](int along, int from, int length, const char* colour) {
        const int x = wide ? along : from, y = wide ? from : along;
        const int w = wide ? third : length, h = wide ? length : third;
        return "<rect x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' width='" + std::to_string(w) +
               "' height='" + std::to_string(h) + "' fill='" + colour + "'/>";
    };
    std::string middle;
    if (wide)
        middle = rect(third, 0, across / 2, "#14e614") + rect(third, across / 2, across - across / 2, "#e6e614");
    else
        middle = "<rect x='0' y='" + std::to_string(third) + "' width='" + std::to_string(width) + "' height='" +
                 std::to_string(third / 2) + "' fill='#14e614'/><rect x='0' y='" + std::to_string(third + third / 2) +
                 "' width='" + std::to_string(width) + "' height='" + std::to_string(third - third / 2) +
                 "' fill='#e6e614'/>";
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + size +
           " viewBox='0 0 " + std::to_string(width) + " " + std::to_string(height) + "'>" + rect(0, 0, across, "#e61414") +
           middle + rect(2 * third, 0, across, "#1414e6") + inside + "</svg>";
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The text as a gzip stream, as .svgz files hold it.
std::vector<uint8_t> Gzipped(const std::string& text) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, uLong(text.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// SVG is known by its text, past a byte-order mark, an XML declaration,
// comments and a document type; it is drawn at the square's side whatever
// size it declares, its middle filling the square, and no file it refers
// to is loaded (here a red PNG beside it and by its full path).
TEST(SquarePicture, SvgIsDrawnAtTheSquaresSideWhateverSizeItDeclares) {
    const std::string folder = NewFolder("svg");
    test::WriteBytes(folder + "red.png", test::MakeFlatPng(8, 8, 230, 20, 20));
    const std::string images = "<image x='0' y='0' width='300' height='300' xlink:href='red.png'/>"
                               "<image x='0' y='0' width='300' height='300' href='file://" + folder + "red.png'/>";
    const std::string prolog = "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n<!-- drawn by hand -->\n"
                               "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
                               "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd' [ <!ENTITY w 'width'> ]>\n";
    struct Case {
        const char* label;
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case table[] = {
        {"wide, its size in pixels", "w.svg", Bytes(BandsSvg(300, 100, "width='300' height='100'"))},
        {"tall, its size in millimetres", "t.svg", Bytes(BandsSvg(100, 300, "width='10mm' height='30mm'"))},
        {"a viewBox alone, after a prolog, named .txt", "p.txt", Bytes(prolog + BandsSvg(300, 100, ""))},
        {"declaring 3 x 1 million pixels", "h.svg", Bytes(BandsSvg(300, 100, "width='3000000' height='1000000'"))},
        {"referring to files", "r.svg", Bytes(BandsSvg(300, 100, "width='300' height='100'", images))},
        {"compressed, after a prolog", "c.svgz", Gzipped(prolog + BandsSvg(300, 100, "width='300' height='100'"))},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        SquarePicture picture;
        ASSERT_EQ(DecodeAs(c.name, c.bytes, &picture, 64), PictureFailure::None);
        ASSERT_EQ(picture.side, 64u);
        ASSERT_EQ(picture.channels, 4u);
        const uint8_t yellow[3] = {230, 230, 20};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(Shown(picture, 2, 2)[i], i < 3 ? kGreen[i] : 255, 2) << i;
            EXPECT_NEAR(Shown(picture, 61, 61)[i], i < 3 ? yellow[i] : 255, 2) << i;
        }
    }
}

// The largest progressive JPEG the limits allow (108 megapixels, 12000 x
// 9000) and a 30000 x 2000 panorama, made a row at a time. Each shows only
// its middle, green.
TEST(SquarePicture, LargestJpegsDecodeToTheirMiddle) {
    struct Case {
        const char* label;
        int width, height;
        bool progressive;
    };
    for (const Case& c : {Case{"108 megapixels, progressive", 12000, 9000, true},
                          Case{"30000 x 2000 panorama", 30000, 2000, false}}) {
        SCOPED_TRACE(c.label);
        const int side = c.height, left = (c.width - side) / 2;
        const std::vector<uint8_t> jpeg = test::MakeJpegByRows(c.width, c.height, c.progressive, 75, [&](int, uint8_t* rgb) {
            for (int x = 0; x < c.width; ++x)
                std::memcpy(rgb + size_t(x) * 3, x < left ? kRed : x < left + side ? kGreen : kBlue, 3);
        });
        SquarePicture picture;
        ASSERT_EQ(DecodeAs("large.jpg", jpeg, &picture), PictureFailure::None);
        EXPECT_EQ(picture.side, 1024u);
        EXPECT_TRUE(AllNear(picture, kGreen, 2, 12));
    }
}

// The limits of JPEG come from the header: small files that declare large
// sizes. A sequential file of one scan is taken up to 250 megapixels, one
// that comes in several scans (progressive, or a scan per component) up to
// 108; a size taken passes on to the data, which here runs out (damaged).
TEST(SquarePicture, JpegSizeLimitsDependOnTheScans) {
    const std::vector<uint8_t> rgb = test::ThreeBands(16, 16, kRed, kGreen, kBlue);
    enum Kind { Sequential, Progressive, ScanPerComponent };
    const std::vector<uint8_t> made[3] = {test::MakeJpeg(16, 16, 3, rgb), test::MakeJpeg(16, 16, 3, rgb, true),
                                          test::MakeJpegOneScanPerComponent(16, 16, rgb)};
    // The start of frame: its marker, length and precision, then height and width.
    auto declaring = [&](Kind kind, uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes = made[kind];
        for (size_t at = 2; at + 9 < bytes.size(); ++at)
            if (bytes[at] == 0xFF && (bytes[at + 1] == 0xC0 || bytes[at + 1] == 0xC1 || bytes[at + 1] == 0xC2)) {
                const uint8_t sides[4] = {uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width)};
                std::memcpy(&bytes[at + 5], sides, 4);
                return bytes;
            }
        ADD_FAILURE() << "no start of frame";
        return bytes;
    };
    struct Case {
        const char* label;
        Kind kind;
        uint32_t width, height;
        PictureFailure failure;
    };
    const Case table[] = {
        {"250 MP sequential", Sequential, 20000, 12500, PictureFailure::Damaged},
        {"a row over 250 MP sequential", Sequential, 20000, 12501, PictureFailure::TooLarge},
        {"65500 x 3816 sequential panorama", Sequential, 65500, 3816, PictureFailure::Damaged},
        {"108 MP progressive", Progressive, 12000, 9000, PictureFailure::Damaged},
        {"a row over 108 MP progressive", Progressive, 12000, 9001, PictureFailure::TooLarge},
        {"200 MP progressive", Progressive, 16330, 12247, PictureFailure::TooLarge},
        {"108 MP with a scan per component", ScanPerComponent, 12000, 9000, PictureFailure::Damaged},
        {"200 MP with a scan per component", ScanPerComponent, 16330, 12247, PictureFailure::TooLarge},
    };
    for (int kind = Sequential; kind <= ScanPerComponent; ++kind) {
        SquarePicture picture;
        EXPECT_EQ(DecodeAs("small.jpg", made[kind], &picture), PictureFailure::None) << kind;
    }
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        const std::vector<uint8_t> bytes = declaring(c.kind, c.width, c.height);
        SquarePicture picture;
        EXPECT_EQ(DecodeAs("declared.jpg", bytes, &picture), c.failure);
        EXPECT_EQ(DecodeSquarePictureFromMemory(bytes.data(), bytes.size(), 1024, &picture), c.failure);
    }
}

// A 16x16 PNG whose compressed data runs on past its last row with
// 256 MB of zeros (256 KB deflated) and never ends: no end chunk follows.
// Inflating to the end would run into the missing end and refuse it; the
// decoder stops once the rows are in and accepts the picture.
TEST(SquarePicture, PngDataPastTheLastRowIsNotInflated) {
    const std::vector<uint8_t> small = test::MakeFlatPng(16, 16, 20, 230, 20);
    std::vector<uint8_t> raw;
    for (int y = 0; y < 16; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < 16; ++x) raw.insert(raw.end(), kGreen, kGreen + 3);
    }
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<uint8_t> idat(1 << 20), zeros(1 << 20, 0);
    size_t used = 0;
    auto put = [&](const uint8_t* data, size_t size) {
        z.next_in = const_cast<uint8_t*>(data);
        z.avail_in = uInt(size);
        do {
            if (idat.size() - used < 65536) idat.resize(idat.size() * 2);
            z.next_out = idat.data() + used;
            z.avail_out = uInt(idat.size() - used);
            ASSERT_NE(deflate(&z, Z_NO_FLUSH), Z_STREAM_ERROR);
            used = idat.size() - z.avail_out;
        } while (z.avail_in > 0);
    };
    put(raw.data(), raw.size());
    for (int i = 0; i < 256; ++i) put(zeros.data(), zeros.size());
    z.next_out = idat.data() + used;
    z.avail_out = uInt(idat.size() - used);
    ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
    used = idat.size() - z.avail_out;
    deflateEnd(&z);
    idat.resize(used);
    ASSERT_LT(idat.size(), size_t(4) << 20);

    // The signature and header chunk, then one IDAT chunk, then nothing.
    std::vector<uint8_t> png(small.begin(), small.begin() + 33);
    const uint32_t length = uint32_t(idat.size());
    for (int i = 0; i < 4; ++i) png.push_back(uint8_t(length >> (24 - 8 * i)));
    const size_t type = png.size();
    png.insert(png.end(), {'I', 'D', 'A', 'T'});
    png.insert(png.end(), idat.begin(), idat.end());
    const uLong crc = crc32(0, png.data() + type, uInt(png.size() - type));
    for (int i = 0; i < 4; ++i) png.push_back(uint8_t(crc >> (24 - 8 * i)));

    SquarePicture picture;
    ASSERT_EQ(DecodeAs("long.png", png, &picture), PictureFailure::None);
    EXPECT_EQ(picture.side, 16u);
    EXPECT_TRUE(AllNear(picture, kGreen, 0, 0));
}

// The bytes with a big-endian 32-bit value written at `at`.
std::vector<uint8_t> WithBigEndian(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    return bytes;
}

size_t Find(const std::vector<uint8_t>& bytes, const char* what) {
    const size_t n = std::strlen(what);
    for (size_t i = 0; i + n <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, what, n) == 0) return i;
    ADD_FAILURE() << what << " not found";
    return 0;
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(std::min(size, bytes.size())));
}

TEST(SquarePicture, HostileFilesSayWhatIsWrong) {
    const std::vector<uint8_t> rgb = test::ThreeBands(64, 48, kRed, kGreen, kBlue);
    const std::vector<uint8_t> heic = test::MakeHeif(64, 48, rgb, false);
    const std::vector<uint8_t> avif = test::MakeHeif(64, 48, rgb, true);
    const std::vector<uint8_t> webp = test::MakeWebp(64, 48, 3, rgb, false);
    const std::vector<uint8_t> lossless = test::MakeWebp(64, 48, 3, rgb, true);
    const std::vector<uint8_t> jpeg = test::MakeJpeg(64, 48, 3, rgb);
    const std::vector<uint8_t> png = Png(64, 48, rgb);
    const std::vector<uint8_t> gif = Gif(64, 48, rgb);
    const std::vector<uint8_t> tiff = test::MakeTiff(64, 48, 3, rgb);
    // libtiff mends the strip of an uncompressed file; a compressed one it cannot.
    const std::vector<uint8_t> lzwTiff = test::MakeTiff(64, 48, 3, rgb, 1, false, true);
    const std::string svg = BandsSvg(300, 100, "width='300' height='100'");
    // The GIF's screen (its sides at 6) and its frame's descriptor after the
    // colour table, its sides at 5 past the descriptor's start.
    auto gifWithSides = [&](size_t at, uint16_t width, uint16_t height) {
        std::vector<uint8_t> bytes = gif;
        const uint8_t sides[4] = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
        std::memcpy(&bytes[at], sides, 4);
        return bytes;
    };
    const size_t frame = 13 + (size_t(3) << ((gif[10] & 7) + 1));
    EXPECT_EQ(gif[frame], 0x2C);
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY lol0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j) laughs += "&lol" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><text>&lol9;</text></svg>";
    const std::string external = "<!DOCTYPE svg [<!ENTITY secret SYSTEM 'file:///etc/hostname'>]>"
                                 "<svg xmlns='http://www.w3.org/2000/svg'><text>&secret;</text></svg>";
    const std::string bigSvg = test::OverTheCap("<svg xmlns='http://www.w3.org/2000/svg'><!-- ", kSvgMaxBytes, ' ');
    const std::vector<uint8_t> svgz = Gzipped(svg);
    // Every ispe box (the coded tile's and the picture's): size, type,
    // version and flags, then width and height.
    auto withIspe = [&](uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes = heic;
        for (size_t at = Find(heic, "ispe"); at + 16 <= bytes.size(); ++at)
            if (std::memcmp(&bytes[at], "ispe", 4) == 0) bytes = WithBigEndian(WithBigEndian(bytes, at + 8, width), at + 12, height);
        return bytes;
    };
    // VP8L: the signature byte, then 14 bits of width - 1 and of height - 1.
    // little-endian, then the alpha bit and the version.
    std::vector<uint8_t> hugeWebp = lossless;
    const size_t bits = Find(hugeWebp, "VP8L") + 9;
    uint32_t header = 0;
    for (int i = 0; i < 4; ++i) header |= uint32_t(hugeWebp[bits + size_t(i)]) << (8 * i);
    header = (header & 0xF0000000u) | 16383u | 16383u << 14;
    for (int i = 0; i < 4; ++i) hugeWebp[bits + size_t(i)] = uint8_t(header >> (8 * i));
    // The PNG's header with other sides, its CRC put right; or a CRC that is wrong.
    auto pngWithSides = [&](uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes = WithBigEndian(WithBigEndian(png, 16, width), 20, height);
        return WithBigEndian(bytes, 29, uint32_t(crc32(0, bytes.data() + 12, 17)));
    };
    std::vector<uint8_t> badCrc = png;
    badCrc[30] ^= 0x40;
    // Up to the end of the JPEG's scan header, then noise.
    const size_t sos = Find(jpeg, "\xFF\xDA");
    std::vector<uint8_t> jpegNoise = Cut(jpeg, sos + 2 + size_t(jpeg[sos + 2] << 8 | jpeg[sos + 3]));
    srand(7);
    for (int i = 0; i < 4000; ++i) jpegNoise.push_back(uint8_t(rand()));
    // AppleDouble: the macOS side file that travels beside a photo.
    std::vector<uint8_t> appleDouble = {0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00};
    appleDouble.resize(4096, 0);
    // The same boxes with an MP4's brands (the major one and every compatible one).
    std::vector<uint8_t> isoVideo = heic;
    const size_t ftypSize = size_t(heic[0]) << 24 | heic[1] << 16 | heic[2] << 8 | heic[3];
    ASSERT_LE(ftypSize, heic.size());
    for (size_t at = 8; at + 4 <= ftypSize; at += at == 8 ? 8 : 4) std::memcpy(&isoVideo[at], "isom", 4);

    struct Case {
        const char* label;
        const char* name;
        std::vector<uint8_t> bytes;
        PictureFailure failure;
    };
    const Case table[] = {
        {"zero bytes named .heic", "z.heic", {}, PictureFailure::NotAPicture},
        {"AppleDouble file named .JPG", "._IMG_0001.JPG", appleDouble, PictureFailure::NotAPicture},
        {"text named .tga", "t.tga", {'h', 'i', '\n'}, PictureFailure::NotAPicture},
        {"PNG named .txt is still a PNG", "p.txt", png, PictureFailure::None},
        {"an MP4's brands", "v.heic", isoVideo, PictureFailure::NotAPicture},
        {"truncated HEIC", "t.heic", Cut(heic, heic.size() / 2), PictureFailure::Damaged},
        {"HEIC cut in its header", "h.heic", Cut(heic, 40), PictureFailure::Damaged},
        {"truncated AVIF", "t.avif", Cut(avif, avif.size() * 2 / 3), PictureFailure::Damaged},
        {"truncated WebP", "t.webp", Cut(webp, webp.size() / 2), PictureFailure::Damaged},
        {"truncated lossless WebP", "l.webp", Cut(lossless, lossless.size() / 2), PictureFailure::Damaged},
        {"truncated JPEG", "t.jpg", Cut(jpeg, jpeg.size() / 2), PictureFailure::Damaged},
        {"truncated PNG", "t.png", Cut(png, png.size() / 2), PictureFailure::Damaged},
        {"HEIC whose ispe claims 20000 x 20000", "i.heic", withIspe(20000, 20000), PictureFailure::TooLarge},
        // The picture is decoded as coded, within the limits.
        {"HEIC whose ispe understates it", "s.heic", withIspe(32, 32), PictureFailure::None},
        {"WebP claiming 16383 x 16383", "w.webp", hugeWebp, PictureFailure::TooLarge},
        {"PNG claiming 20000 x 20000", "p.png", pngWithSides(20000, 20000), PictureFailure::TooLarge},
        {"PNG claiming more rows than its data holds", "r.png", pngWithSides(64, 480), PictureFailure::Damaged},
        {"PNG with a bad header CRC", "c.png", badCrc, PictureFailure::Damaged},
        {"JPEG with noise after its scan header", "n.jpg", jpegNoise, PictureFailure::Damaged},
        {"truncated GIF", "t.gif", Cut(gif, gif.size() / 2), PictureFailure::Damaged},
        {"GIF cut in its screen", "s.gif", Cut(gif, 10), PictureFailure::Damaged},
        {"GIF with no frame", "n.gif", test::MakeGif(4, 4, {0, 0, 0, 255, 255, 255}, {}, false, -1, 0),
         PictureFailure::Damaged},
        {"GIF whose frame claims 65535 x 65535", "f.gif", gifWithSides(frame + 5, 65535, 65535), PictureFailure::TooLarge},
        {"GIF whose frame is 0 pixels wide", "z.gif", gifWithSides(frame + 5, 0, 48), PictureFailure::Damaged},
        // The frame is shown, whatever the screen around it claims.
        {"GIF whose screen claims 65535 x 65535", "w.gif", gifWithSides(6, 65535, 65535), PictureFailure::None},
        {"truncated TIFF", "t.tif", Cut(tiff, tiff.size() / 2), PictureFailure::Damaged},
        {"TIFF cut in its header", "h.tif", Cut(tiff, 6), PictureFailure::Damaged},
        {"TIFF claiming 20000 x 20000", "l.tif", test::WithTiffTag(test::WithTiffTag(tiff, 256, 20000), 257, 20000),
         PictureFailure::TooLarge},
        {"TIFF 0 pixels wide", "z.tif", test::WithTiffTag(tiff, 256, 0), PictureFailure::Damaged},
        {"TIFF whose strip lies past its end", "o.tif", test::WithTiffTag(lzwTiff, 273, 0x7FFFFF00u), PictureFailure::Damaged},
        {"TIFF whose strip is cut to 100 bytes", "c.tif", test::WithTiffTag(lzwTiff, 279, 100), PictureFailure::Damaged},
        {"TIFF claiming more rows than its strip holds", "r.tif", test::WithTiffTag(tiff, 257, 4800),
         PictureFailure::Damaged},
        {"XML that is not SVG named .svg", "x.svg", Bytes("<?xml version='1.0'?><html><svg/></html>"),
         PictureFailure::NotAPicture},
        {"SVG cut short", "c.svg", Bytes(svg.substr(0, svg.size() / 2)), PictureFailure::Damaged},
        {"SVG declaring 0 x 0 pixels", "z.svg", Bytes(BandsSvg(300, 100, "width='0' height='0'")),
         PictureFailure::Damaged},
        {"SVG of a billion laughs", "l.svg", Bytes(laughs), PictureFailure::Damaged},
        {"SVG with an external entity", "e.svg", Bytes(external), PictureFailure::Damaged},
        {"SVG over 16 MB", "b.svg", Bytes(bigSvg), PictureFailure::TooLarge},
        // 16 MB of spaces deflate to a few kilobytes.
        {"compressed SVG inflating past 16 MB", "b.svgz", Gzipped(bigSvg), PictureFailure::TooLarge},
        {"compressed SVG cut short", "c.svgz", Cut(svgz, svgz.size() / 2), PictureFailure::Damaged},
        {"compressed text that is not SVG", "t.svgz", Gzipped("just words"), PictureFailure::NotAPicture},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        SquarePicture picture;
        int error = -1;
        const std::string path = NewFolder("hostile") + c.name;
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(DecodeSquarePicture(path.c_str(), 1024, &picture, &error), c.failure);
        EXPECT_EQ(error, 0);
        if (c.failure != PictureFailure::None) {
            EXPECT_EQ(picture.side, 0u);
            EXPECT_TRUE(picture.pixels.empty());
        }
        // From memory the same, but for TGA, which only a name tells.
        if (std::string(c.name) != "t.tga") {
            EXPECT_EQ(DecodeSquarePictureFromMemory(c.bytes.data(), c.bytes.size(), 1024, &picture), c.failure);
        }
    }

    // Entries that are not plain readable files, under every picture name:
    // none blocks (a FIFO named .jpg included).
    std::vector<test::HostileEntry> entries = test::HostileEntries();
    entries.push_back(test::DanglingLinkEntry());
    for (const test::HostileEntry& entry : entries) {
        for (const char* name : {"h.jpg", "h.PNG", "h.heic", "h.webp", "h.tga", "h.gif", "h.tif", "h.svg", "h.svgz"}) {
            SCOPED_TRACE(std::string(entry.label) + " " + name);
            const std::string path = NewFolder("entries") + name;
            if (!test::MakeHostile(entry, path)) continue;
            const bool unreadable = std::string(entry.label) == "unreadable";
            SquarePicture picture;
            int error = -1;
            EXPECT_EQ(DecodeSquarePicture(path.c_str(), 1024, &picture, &error),
                      unreadable ? PictureFailure::Unreadable : PictureFailure::NotAFile);
            EXPECT_EQ(error, unreadable ? EACCES : 0);
            EXPECT_EQ(picture.side, 0u);
            chmod(path.c_str(), 0600);
        }
    }
    // A file that went away: a failed open, with its errno.
    SquarePicture picture;
    int error = 0;
    EXPECT_EQ(DecodeSquarePicture((NewFolder("gone") + "gone.jpg").c_str(), 1024, &picture, &error),
              PictureFailure::Unreadable);
    EXPECT_EQ(error, ENOENT);
}

// An ISO box: its size, type and payload.
std::vector<uint8_t> IsoBox(const char* type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> box = WithBigEndian(std::vector<uint8_t>(8), 0, uint32_t(payload.size() + 8));
    std::memcpy(&box[4], type, 4);
    box.insert(box.end(), payload.begin(), payload.end());
    return box;
}

// A HEIF file of one hvc1 item whose data is the whole file, extents times
// over: a decoder gathers every extent into memory before it decodes.
std::vector<uint8_t> HeifItemOfRepeatedExtents(unsigned extents) {
    const std::vector<uint8_t> infe = IsoBox("infe", {2, 0, 0, 0, 0, 1, 0, 0, 'h', 'v', 'c', '1', 0});
    std::vector<uint8_t> iinf = {0, 0, 0, 0, 0, 1};
    iinf.insert(iinf.end(), infe.begin(), infe.end());
    // Version 0, offsets and lengths of 4 bytes, one item of `extents` extents.
    std::vector<uint8_t> iloc = {0, 0, 0, 0, 0x44, 0x00, 0, 1, 0, 1, 0, 0, uint8_t(extents >> 8), uint8_t(extents)};
    const std::vector<uint8_t> ftyp = IsoBox("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1'});
    const size_t ilocSize = 8 + iloc.size() + 8 * size_t(extents);
    const size_t fileSize = ftyp.size() + 8 + 4 + IsoBox("iinf", iinf).size() + ilocSize;
    for (unsigned e = 0; e < extents; ++e) {
        iloc.resize(iloc.size() + 8);
        const std::vector<uint8_t> length = WithBigEndian(std::vector<uint8_t>(4), 0, uint32_t(fileSize));
        std::copy(length.begin(), length.end(), iloc.end() - 4);
    }
    std::vector<uint8_t> meta = {0, 0, 0, 0};
    for (const std::vector<uint8_t>& box : {IsoBox("iinf", iinf), IsoBox("iloc", iloc)})
        meta.insert(meta.end(), box.begin(), box.end());
    std::vector<uint8_t> file = ftyp;
    const std::vector<uint8_t> metaBox = IsoBox("meta", meta);
    file.insert(file.end(), metaBox.begin(), metaBox.end());
    return file;
}

// The coded size is read from the streams' own parameter sets, whatever the
// ispe boxes claim; a stream coded past the limit is refused before libheif
// decodes it (the fuzzer's input codes hundreds of megabytes of planes behind
// an ispe of 24 x 16).
TEST(SquarePicture, HeifDecodedSizeComesFromTheStreamsAndCanvasesNotTheirIspe) {
    const std::vector<uint8_t> rgb = test::ThreeBands(64, 48, kRed, kGreen, kBlue);
    const std::vector<uint8_t> heic = test::MakeHeif(64, 48, rgb, false);
    std::vector<uint8_t> smallIspe = heic;
    for (size_t at = Find(heic, "ispe"); at + 16 <= smallIspe.size(); ++at)
        if (std::memcmp(&smallIspe[at], "ispe", 4) == 0)
            smallIspe = WithBigEndian(WithBigEndian(smallIspe, at + 8, 16), at + 12, 16);
    const std::string regressions = std::string(VITRELLE_TEST_DATA) + "/../fuzz/heif/regressions/";
    const std::vector<uint8_t> oversized = test::ReadBytes(regressions + "oom-cf5798b87deebb5d07eb87024ef3ee80eb1d3e27");
    // Its grid canvas is in the first of two idat boxes, the one libheif reads.
    const std::vector<uint8_t> twoIdats = test::ReadBytes(regressions + "oom-0d14c4348569456bfb9a28202171e2d9ec12996f");
    // Its grid's size is read from the 7 bytes after its idat box, which
    // libheif reads as the item's.
    const std::vector<uint8_t> pastIdat = test::ReadBytes(regressions + "oom-4d5c598a1402bca6a7eb600435897a91ee5fd356");
    // x265 codes whole blocks: a 64 x 48 picture may be coded at 64 x 64.
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        uint64_t least, most;
    };
    const Case table[] = {
        {"HEIC", heic, 64 * 48, 64 * 64},
        {"HEIC whose ispe says 16 x 16", smallIspe, 64 * 48, 64 * 64},
        {"AVIF", test::MakeHeif(64, 48, rgb, true), 64 * 48, 64 * 48},
        {"a HEIC cut before its properties", Cut(heic, 40), 0, 0},
        {"no boxes", {'h', 'i'}, 0, 0},
        {"the fuzzer's grid of 21065 x 17990", oversized, kHeifMaxPixels + 1, UINT64_MAX},
        {"the fuzzer's grid behind a second idat", twoIdats, kHeifMaxPixels + 1, UINT64_MAX},
        {"the fuzzer's grid read past its idat", pastIdat, kHeifMaxPixels + 1, UINT64_MAX},
        {"one extent of the whole file", HeifItemOfRepeatedExtents(1), 0, 0},
        {"the whole file 3000 times over", HeifItemOfRepeatedExtents(3000), kHeifMaxPixels + 1, UINT64_MAX},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        const uint64_t pixels = LargestDecodedPixels(c.bytes.data(), c.bytes.size());
        EXPECT_GE(pixels, c.least);
        EXPECT_LE(pixels, c.most);
        SquarePicture picture;
        if (c.least > kHeifMaxPixels) {
            EXPECT_EQ(DecodeSquarePictureFromMemory(c.bytes.data(), c.bytes.size(), 1024, &picture),
                      PictureFailure::TooLarge);
        }
    }
    EXPECT_EQ(LargestDecodedPixels(heic.data(), heic.size()), LargestDecodedPixels(smallIspe.data(), smallIspe.size()));
}

// The fuzzers' seeds and every input they ever failed on: each gives the
// same answer from memory and from a file, and the seeds made as pictures
// (the named ones; the others are the fuzzers' finds) decode at their side.
TEST(SquarePicture, FuzzCorporaAndRegressionsDecodeSafely) {
    struct Kind {
        const char* folder;
        unsigned side;
        // libde265 leaves what it cannot decode of a damaged HEVC picture as
        // its buffers held it.
        bool samePixels;
    };
    int decoded = 0;
    for (const Kind& kind : {Kind{"png", 8, true}, Kind{"jpeg", 24, true}, Kind{"webp", 16, true},
                             Kind{"heif", 16, false}, Kind{"gif", 16, true}, Kind{"tiff", 16, true},
                             Kind{"svg", 1024, true}})
        for (const char* folder : {"corpus", "regressions"}) {
            const std::filesystem::path dir = std::filesystem::path(VITRELLE_TEST_DATA) / ".." / "fuzz" / kind.folder / folder;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                if (entry.path().filename() == "README.md") continue;
                SCOPED_TRACE(entry.path().string());
                const std::vector<uint8_t> bytes = test::ReadBytes(entry.path().string());
                SquarePicture fromMemory, fromFile;
                const PictureFailure failure = DecodeSquarePictureFromMemory(bytes.data(), bytes.size(), 1024, &fromMemory);
                ASSERT_EQ(DecodeSquarePicture(entry.path().string().c_str(), 1024, &fromFile), failure);
                EXPECT_EQ(fromMemory.side, fromFile.side);
                if (kind.samePixels) {
                    EXPECT_EQ(fromMemory.pixels, fromFile.pixels);
                }
                if (std::string(folder) == "corpus" && entry.path().has_extension()) {
                    EXPECT_EQ(failure, PictureFailure::None);
                    EXPECT_EQ(fromMemory.side, kind.side);
                }
                decoded += failure == PictureFailure::None;
            }
        }
    EXPECT_GE(decoded, 15);
}

}  // namespace
}  // namespace vitrelle
