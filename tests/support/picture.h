// Read-back pictures and the geometry checks GL tests make on them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/gl_harness.h"

namespace vitrelle::test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA, bottom row first

    static Picture Read(const GlContext& gl, GLenum buffer);
    Rgba At(int x, int y) const { return PixelAt(pixels, width, x, y); }

    // Pixel of a point in the z = 0 plane, for the engine's camera (eye at
    // z = 5.5, 90 degrees vertical field of view) and the square pixels.
    void ScenePixel(double sx, double sy, int* px, int* py) const;
    Rgba AtScene(double sx, double sy) const;

    // Pixels for which `lit` holds.
    int Count(const std::function<bool(Rgba)>& lit) const;

    // Lit pixels whose image under `map` (about the window centre) has no lit
    // pixel within one pixel; a handful come from rasterisation at edges.
    int Mismatches(const std::function<bool(Rgba)>& lit, const std::function<void(double&, double&)>& map) const;
    int MirrorMismatches(const std::function<bool(Rgba)>& lit) const;
    int RotationMismatches(const std::function<bool(Rgba)>& lit, double degrees) const;
};

inline bool NotBlack(Rgba c) { return c.r > 8 || c.g > 8 || c.b > 8; }

}  // namespace vitrelle::test
