// MirrorConfig: the wedge geometry for one sector count. Angles in degrees
// unless a name says radians; lengths in scene units (z = 0 plane).
#pragma once

#include "common/vec3.h"

namespace vitrelle {

struct MirrorConfig {
    float wedgeAngle = 0.0f;  // 360 / sectorCount, degrees
    int sectorCount = 0;
    Vec3 wedgeCorners[3];     // apex, start corner (straight down), end corner
    float edgeLength = 0.0f;  // start corner to end corner
    double clipPlanes[2][4] = {};  // keep a*x + b*y + c*z + d >= 0

    static MirrorConfig ForSectors(int sectorCount);
};

}  // namespace vitrelle
