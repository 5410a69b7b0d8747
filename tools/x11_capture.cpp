/*
 * Copies a window's pixels from the X server into tightly packed RGBA bytes. The window's
 * attributes give the size, XGetImage fetches the picture, and the image's own colour masks tell
 * where each channel sits in a pixel value. On failure *pixels stays as it was.
 */
#include "tools/x11_capture.h"

#include <X11/Xutil.h>

namespace vitrelle::tools {
namespace {

// The position of the mask's lowest set bit: 0xff0000 gives 16. __builtin_ctzl is undefined for 0,
// hence the test.
int ChannelShift(unsigned long mask) { return mask == 0 ? 0 : __builtin_ctzl(mask); }

}  // namespace

bool ReadWindowPixels(Display* display, Window window, bool bottomRowFirst, WindowPixels* pixels) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const int width = attributes.width, height = attributes.height;
    const int red = ChannelShift(image->red_mask), green = ChannelShift(image->green_mask),
              blue = ChannelShift(image->blue_mask);
    pixels->width = width;
    pixels->height = height;
    pixels->rgba.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // X counts rows from the top: with a height of 480 and bottomRowFirst, y 0 lands in
            // row 479.
            const int row = bottomRowFirst ? height - 1 - y : y;
            uint8_t* p = &pixels->rgba[(size_t(row) * width + x) * 4];
            p[0] = uint8_t((pixel & image->red_mask) >> red);
            p[1] = uint8_t((pixel & image->green_mask) >> green);
            p[2] = uint8_t((pixel & image->blue_mask) >> blue);
            p[3] = 255;
        }
    XDestroyImage(image);
    return true;
}

}  // namespace vitrelle::tools
