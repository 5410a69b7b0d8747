// Vec3: three single-precision floats, the scene's point and vector type.
#pragma once

#include <cmath>

namespace vitrelle {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Set(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
    }

    // Euclidean length, computed in single precision.
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

// Degrees to radians. Deliberately a little short of pi/180: every angle in the
// system is converted with this factor so that pictures stay the same.
constexpr float kDegToRad = 0.01745328f;

}  // namespace vitrelle
