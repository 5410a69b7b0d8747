// Dialog units to pixels: the font's base units, MulDiv's rounding, and the
// rectangles of the dialog's controls. No display needed.
#include <gtest/gtest.h>

#include <cstdint>

#include "backends/fltk/dialog_units.h"

namespace vitrelle::test {
namespace {

using fltk::DialogBaseUnits;
using fltk::PixelRect;

// The alphabet width covers 52 letters, so the x unit is that width over 52 with a half rounded
// up: 286 / 52 is exactly 5.5 and gives 6, while 285 / 52 gives 5. The height passes through
// unchanged as y, and a font of no size gives 0 by 0.
TEST(DialogUnitsTest, BaseUnitsRoundTheAverageWidth) {
    struct Case {
        int alphabetWidth, height, x, y;
    } const cases[] = {
        {286, 13, 6, 13},  // 5.5 per letter rounds up
        {285, 13, 5, 13},  // 5.48
        {337, 14, 6, 14},  // 6.48
        {338, 14, 7, 14},  // 6.5
        {364, 16, 7, 16},  // 7.0
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DialogBaseUnits units = fltk::BaseUnitsFromFont(c.alphabetWidth, c.height);
        EXPECT_EQ(units.x, c.x) << c.alphabetWidth;
        EXPECT_EQ(units.y, c.y) << c.alphabetWidth;
    }
}

// A half moves away from zero whatever the signs: 5 * 3 / 2 is 7.5 and gives 8, -7.5 gives -8. A
// denominator of 0 and a quotient too big for 32 bits both give -1; the product alone may exceed
// 32 bits, as INT32_MAX * 2 / 2 shows.
TEST(DialogUnitsTest, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int number, numerator, denominator, result;
    } const cases[] = {
        {172, 6, 4, 258}, {4, 13, 8, 7},    {14, 13, 8, 23},   {5, 3, 2, 8},          {-5, 3, 2, -8},
        {5, -3, 2, -8},   {5, 3, -2, -8},   {-5, -3, -2, -8},  {7, 1, 3, 2},          {0, 9, 5, 0},
        {1, 1, 0, -1},    {INT32_MAX, 2, 1, -1},               {INT32_MAX, 2, 2, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fltk::MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

// x and width scale by a quarter of the x unit, y and height by an eighth of the y unit. The width
// is rounded by itself, not derived from the edges: the group box has 137 * 6 / 4 = 205.5, so 206,
// although its edges convert to 11 and 216, only 205 apart.
TEST(DialogUnitsTest, ControlRectangles) {
    struct Case {
        DialogBaseUnits units;
        int x, y, w, h;
        PixelRect pixels;
    } const cases[] = {
        {{6, 13}, 172, 4, 50, 14, {258, 7, 75, 23}},    // OK
        {{7, 14}, 172, 4, 50, 14, {301, 7, 88, 25}},
        {{6, 13}, 172, 23, 50, 14, {258, 37, 75, 23}},  // Cancel
        {{8, 16}, 172, 23, 50, 14, {344, 46, 100, 28}},
        {{6, 13}, 0, 0, 228, 142, {0, 0, 342, 231}},    // the dialog
        {{7, 14}, 0, 0, 228, 142, {0, 0, 399, 249}},
        {{6, 13}, 7, 7, 137, 63, {11, 11, 206, 102}},   // the group box
        {{6, 13}, 8, 113, 100, 8, {12, 184, 150, 13}},  // a static text
    };
    for (const Case& c : cases) {
        const PixelRect r = fltk::DialogUnitsToPixels(c.x, c.y, c.w, c.h, c.units);
        EXPECT_EQ(r.x, c.pixels.x) << c.x << "," << c.y << " at " << c.units.x << "x" << c.units.y;
        EXPECT_EQ(r.y, c.pixels.y) << c.x << "," << c.y << " at " << c.units.x << "x" << c.units.y;
        EXPECT_EQ(r.width, c.pixels.width) << c.x << "," << c.y << " at " << c.units.x << "x" << c.units.y;
        EXPECT_EQ(r.height, c.pixels.height) << c.x << "," << c.y << " at " << c.units.x << "x" << c.units.y;
    }
}

}  // namespace
}  // namespace vitrelle::test
