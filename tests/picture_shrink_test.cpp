// PictureShrinker, which the TGA decoder shrinks large files with while it
// reads them: box averages, the shrunk sides, and no block left when rows
// are missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pictures/picture_shrink.h"

namespace vitrelle {
namespace {

TEST(PictureShrinker, AveragesBoxesAndKeepsTheAspect) {
    // 4 x 2 RGB, shrunk to 2 x 1: each output pixel is the mean of a 2 x 2 box.
    const uint8_t rows[2][12] = {{0, 10, 20, 100, 110, 120, 200, 0, 0, 255, 0, 0},
                                 {4, 14, 24, 104, 114, 124, 0, 200, 0, 0, 255, 0}};
    TgaImage record;
    PictureShrinker shrinker;
    ASSERT_TRUE(shrinker.Begin(record, 4, 2, 3, 2, false));
    EXPECT_EQ(record.width, 2u);
    EXPECT_EQ(record.height, 1u);
    shrinker.AddRow(rows[0]);
    shrinker.AddRow(rows[1]);
    ASSERT_TRUE(shrinker.Finish());
    const std::vector<uint8_t> got(record.pixels, record.pixels + 6);
    EXPECT_EQ(got, (std::vector<uint8_t>{52, 62, 72, 114, 114, 0}));
    FreeTgaPixels(record);

    struct Size {
        unsigned w, h, outW, outH;
    };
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

}  // namespace
}  // namespace vitrelle
