// Dialog units to pixels, as Windows lays out a dialog
// template: x and widths in quarters of the font's average character width,
// y and heights in eighths of its height. Plain arithmetic, no display.
#pragma once

namespace vitrelle::fltk {

// Average character width and height of the dialog font, in pixels.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// From the pixel width of "A".."Z" "a".."z" (52 letters) and the font's
// height: the width rounded as (width / 26 + 1) / 2.
DialogBaseUnits BaseUnitsFromFont(int alphabetWidth, int fontHeight);

// number * numerator / denominator in 64 bits, rounded to nearest with
// halves away from zero; -1 when the denominator is 0 or the result does
// not fit an int.
int MulDiv(int number, int numerator, int denominator);

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// x and width by MulDiv(du, base x, 4), y and height by MulDiv(du, base y, 8).
PixelRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits units);

}  // namespace vitrelle::fltk
