/*
 * Builds the solids that the scope draws by display list number. The constructors here record the
 * geometry straight away, so a GL context must be current when MakePlatonicShape is called. The
 * GLUT solids are recorded directly, while the quadric shapes hand their drawing code to Compile.
 */
#include "scopes/platonic_shapes.h"

#include <GL/freeglut.h>

#include <new>

namespace vitrelle {
namespace {

class Cube : public ShapeList {  // edge 1, centred
public:
    Cube() : ShapeList(0) {
        glNewList(ListNumber(), GL_COMPILE);
        glutSolidCube(1.0);
        glEndList();
    }
};

class Sphere : public QuadricShapeList {  // 4 x 2: an octahedron; 6 x 6: a coarse sphere
public:
    Sphere(int index, int slices, int stacks) : QuadricShapeList(index) {
        Compile(GLU_SMOOTH, [slices, stacks](GLUquadric* q) { gluSphere(q, 1.0, slices, stacks); });
    }
};

// Radius 1 from z = 0 to z = 2, both ends capped. Leaves the matrix translated
// by 2 along z, so callers save it.
class CappedCylinder : public QuadricShapeList {
public:
    CappedCylinder() : QuadricShapeList(4) {
        Compile(GLU_SMOOTH, [](GLUquadric* q) {
            // gluDisk faces +z, so the matrix is turned over to make the bottom cap face outward;
            // otherwise back-face culling would remove it from outside. The second half turn
            // completes 360 degrees and restores the axes for the side.
            glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
            gluDisk(q, 0.0, 1.0, 8, 1);  // bottom cap, facing -z
            glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
            gluCylinder(q, 1.0, 1.0, 2.0, 8, 2);
            glTranslatef(0.0f, 0.0f, 2.0f);
            gluDisk(q, 0.0, 1.0, 8, 1);  // top cap, facing +z
        });
    }
};

class Icosahedron : public ShapeList {
public:
    Icosahedron() : ShapeList(5) {
        glNewList(ListNumber(), GL_COMPILE);
        glutSolidIcosahedron();
        glEndList();
    }
};

class Dodecahedron : public ShapeList {
public:
    Dodecahedron() : ShapeList(6) {
        glNewList(ListNumber(), GL_COMPILE);
        glutSolidDodecahedron();
        glEndList();
    }
};

}  // namespace

// The index passed to a constructor equals its case number, because solids call lists by shape
// index. Returns null for an unknown index or when allocation fails.
std::unique_ptr<ShapeList> MakePlatonicShape(int index) {
    switch (index) {
        case 0: return std::unique_ptr<ShapeList>(new (std::nothrow) Cube());
        case 1: return std::unique_ptr<ShapeList>(new (std::nothrow) ConeShape(1, GLU_FLAT));
        case 2: return std::unique_ptr<ShapeList>(new (std::nothrow) Sphere(2, 4, 2));
        case 3: return std::unique_ptr<ShapeList>(new (std::nothrow) Sphere(3, 6, 6));
        case 4: return std::unique_ptr<ShapeList>(new (std::nothrow) CappedCylinder());
        case 5: return std::unique_ptr<ShapeList>(new (std::nothrow) Icosahedron());
        case 6: return std::unique_ptr<ShapeList>(new (std::nothrow) Dodecahedron());
        default: return nullptr;
    }
}

}  // namespace vitrelle
