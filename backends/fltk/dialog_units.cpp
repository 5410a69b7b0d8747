/*
 * Scales dialog template coordinates to pixels by the font's measured size, with all rounding done
 * in MulDiv.
 */
#include "backends/fltk/dialog_units.h"

#include <climits>

namespace vitrelle::fltk {

DialogBaseUnits BaseUnitsFromFont(int alphabetWidth, int fontHeight) {
    // Both divisions drop the remainder: 338 pixels give 13, then 14 / 2 = 7, so an average of 6.5
    // rounds up.
    return DialogBaseUnits{(alphabetWidth / 26 + 1) / 2, fontHeight};
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const long long product = (long long)number * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude = product < 0 ? -product : product;
    const long long divisor = denominator < 0 ? -(long long)denominator : denominator;
    // Rounding works on magnitudes and the sign returns afterwards: -7 * 1 / 2 becomes (7 + 1) / 2
    // = 4, then -4.
    const long long quotient = (magnitude + divisor / 2) / divisor;
    const long long result = negative ? -quotient : quotient;
    if (result > INT_MAX || result < INT_MIN) return -1;
    return int(result);
}

PixelRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits units) {
    return PixelRect{MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(width, units.x, 4),
                     MulDiv(height, units.y, 8)};
}

}  // namespace vitrelle::fltk
