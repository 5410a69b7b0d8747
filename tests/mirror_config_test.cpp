#include <gtest/gtest.h>

#include "scopes/mirror_config.h"

namespace vitrelle {
namespace {

// Single-precision figures of the wedge geometry, rounded for display; a
// tolerance of half a unit in the last shown digit.
struct Figures {
    int sectors;
    float wedgeAngle;
    float endX, endY;
    float edgeLength;
    double plane1A, plane1B;
};

TEST(MirrorConfig, DerivedValuesMatchTheTable) {
    const Figures table[] = {
        {10, 36.0f, 2.3511279f, -3.2360775f, 2.4721351f, -0.80901867, -0.58778295},
        {22, 16.363636f, NAN, NAN, 1.1385188f, NAN, NAN},
    };
    for (const Figures& f : table) {
        SCOPED_TRACE(f.sectors);
        const MirrorConfig m = MirrorConfig::ForSectors(f.sectors);
        EXPECT_EQ(m.sectorCount, f.sectors);
        EXPECT_NEAR(m.wedgeAngle, f.wedgeAngle, 5e-6);
        EXPECT_NEAR(m.edgeLength, f.edgeLength, 5e-8);
        if (!std::isnan(f.endX)) {
            EXPECT_NEAR(m.wedgeCorners[2].x, f.endX, 5e-8);
            EXPECT_NEAR(m.wedgeCorners[2].y, f.endY, 5e-8);
            EXPECT_NEAR(m.clipPlanes[1][0], f.plane1A, 5e-9);
            EXPECT_NEAR(m.clipPlanes[1][1], f.plane1B, 5e-9);
        }
    }
}

TEST(MirrorConfig, SharedCornersAndPlanesForAllSevenCounts) {
    const MirrorConfig first = MirrorConfig::ForSectors(10);
    for (int n = 10; n <= 22; n += 2) {
        SCOPED_TRACE(n);
        const MirrorConfig m = MirrorConfig::ForSectors(n);
        EXPECT_FLOAT_EQ(m.wedgeAngle * n, 360.0f);
        EXPECT_EQ(m.wedgeCorners[0].x, 0.0f);
        EXPECT_EQ(m.wedgeCorners[0].y, 0.0f);
        // The start corner is identical in every record: about (-0.0000152, -4, 0).
        EXPECT_EQ(m.wedgeCorners[1].x, first.wedgeCorners[1].x);
        EXPECT_EQ(m.wedgeCorners[1].y, first.wedgeCorners[1].y);
        EXPECT_NEAR(m.wedgeCorners[1].x, -0.0000152, 1e-7);
        EXPECT_EQ(m.wedgeCorners[1].y, -4.0f);
        // All corners lie in z = 0, the end corner 4 units out.
        for (const Vec3& c : m.wedgeCorners) EXPECT_EQ(c.z, 0.0f);
        EXPECT_NEAR(m.wedgeCorners[2].Length(), 4.0f, 1e-6);
        EXPECT_NEAR(m.edgeLength, 8.0 * std::sin(m.wedgeAngle / 2.0 * M_PI / 180.0), 2e-5);

        const double plane0[4] = {1, 0, 0, 0};
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.clipPlanes[0][c], plane0[c]);
        EXPECT_EQ(m.clipPlanes[1][2], 0.0);
        EXPECT_EQ(m.clipPlanes[1][3], 0.0);
        // Both planes keep a point just inside the wedge and drop its mirror image.
        const double mid = (270.0 + m.wedgeAngle / 2.0) * M_PI / 180.0;
        const double inside[2] = {std::cos(mid), std::sin(mid)};
        for (const auto& p : m.clipPlanes) {
            EXPECT_GT(p[0] * inside[0] + p[1] * inside[1], 0.0);
        }
        EXPECT_LT(m.clipPlanes[0][0] * -inside[0], 0.0);
    }
}

}  // namespace
}  // namespace vitrelle
