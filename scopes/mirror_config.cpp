#include "scopes/mirror_config.h"

#include <cmath>

namespace vitrelle {
namespace {

// The start corner's fixed angle, a single-precision number just under 3*pi/2.
constexpr double kStartCornerRadians = 4.712385177612305;
constexpr float kCornerRadius = 4.0f;

}  // namespace

MirrorConfig MirrorConfig::ForSectors(int sectorCount) {
    MirrorConfig m;
    m.sectorCount = sectorCount;
    m.wedgeAngle = 360.0f / static_cast<float>(sectorCount);

    // Trigonometry in double, stored in single precision.
    const double k = kDegToRad;
    const double w = m.wedgeAngle;
    m.wedgeCorners[0].Set(0.0f, 0.0f, 0.0f);
    m.wedgeCorners[1].Set(static_cast<float>(kCornerRadius * std::cos(kStartCornerRadians)),
                          static_cast<float>(kCornerRadius * std::sin(kStartCornerRadians)), 0.0f);
    const double endRadians = (w + 270.0) * k;
    m.wedgeCorners[2].Set(static_cast<float>(kCornerRadius * std::cos(endRadians)),
                          static_cast<float>(kCornerRadius * std::sin(endRadians)), 0.0f);
    m.edgeLength = (m.wedgeCorners[1] - m.wedgeCorners[2]).Length();

    // Plane 0 keeps x >= 0 (the start edge runs down the negative y axis);
    // plane 1 keeps the wedge's side of the line through apex and end corner.
    const double planeRadians = (w + 270.0 - 90.0) * k;
    const double planes[2][4] = {{1.0, 0.0, 0.0, 0.0},
                                 {std::cos(planeRadians), std::sin(planeRadians), 0.0, 0.0}};
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 4; ++c) m.clipPlanes[p][c] = planes[p][c];
    return m;
}

}  // namespace vitrelle
