/*
 * Copies a GL buffer into memory and checks its shape. The mirror and rotation checks hand a point
 * map to Mismatches, which counts lit pixels without a lit counterpart. A picture with nothing lit
 * also gives zero, so Count has to rule that out.
 */
#include "tests/support/picture.h"

#include <cmath>

namespace vitrelle::test {

Picture Picture::Read(const GlContext& gl, GLenum buffer) {
    Picture p;
    p.width = gl.width();
    p.height = gl.height();
    p.pixels = gl.ReadPixels(buffer);
    return p;
}

void Picture::ScenePixel(double sx, double sy, int* px, int* py) const {
    // A 90 degree view from 5.5 away reaches 5.5 units above the centre, so at height 440 one unit
    // is 40 pixels.
    const double scale = (height / 2.0) / 5.5;
    *px = int(std::floor(width / 2.0 + sx * scale));
    *py = int(std::floor(height / 2.0 + sy * scale));
}

Rgba Picture::AtScene(double sx, double sy) const {
    int x, y;
    ScenePixel(sx, sy, &x, &y);
    return At(x, y);
}

int Picture::Count(const std::function<bool(Rgba)>& lit) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += lit(At(x, y)) ? 1 : 0;
    return n;
}

int Picture::Mismatches(const std::function<bool(Rgba)>& lit,
                        const std::function<void(double&, double&)>& map) const {
    int misses = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!lit(At(x, y))) continue;
            // Pixel centres are mapped, not corners: at width 4, mirroring x = 0 turns -1.5 into
            // 1.5, which lands in pixel 3.
            double cx = x + 0.5 - width / 2.0, cy = y + 0.5 - height / 2.0;
            map(cx, cy);
            const int mx = int(std::floor(cx + width / 2.0)), my = int(std::floor(cy + height / 2.0));
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int qx = mx + dx, qy = my + dy;
                    // The range test comes first because a map can carry a point outside the
                    // picture.
                    found = qx >= 0 && qy >= 0 && qx < width && qy < height && lit(At(qx, qy));
                }
            misses += found ? 0 : 1;
        }
    }
    return misses;
}

int Picture::MirrorMismatches(const std::function<bool(Rgba)>& lit) const {
    return Mismatches(lit, [](double& x, double&) { x = -x; });
}

int Picture::RotationMismatches(const std::function<bool(Rgba)>& lit, double degrees) const {
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return Mismatches(lit, [c, s](double& x, double& y) {
        // Kept aside because the next line still needs the old x.
        const double nx = c * x - s * y;
        y = s * x + c * y;
        x = nx;
    });
}

}  // namespace vitrelle::test
