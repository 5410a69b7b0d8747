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

// Shapes from a GLU quadric with the given normals; an empty list without one.
class QuadricShape : public QuadricShapeList {
protected:
    QuadricShape(int index, GLenum normals) : QuadricShapeList(index), normals_(normals) {}
    template <typename Geometry>
    void Compile(Geometry geometry) {
        if (quadric != nullptr) gluQuadricNormals(quadric, normals_);
        glNewList(ListNumber(), GL_COMPILE);
        if (quadric != nullptr) geometry(quadric);
        glEndList();
    }

private:
    GLenum normals_;
};

class Cone : public QuadricShape {  // triangular pyramid, open base at z = 0, apex at z = 1
public:
    Cone() : QuadricShape(1, GLU_FLAT) {
        Compile([](GLUquadric* q) { gluCylinder(q, 1.0, 0.0, 1.0, 3, 1); });
    }
};

class Sphere : public QuadricShape {  // 4 x 2: an octahedron; 6 x 6: a coarse sphere
public:
    Sphere(int index, int slices, int stacks) : QuadricShape(index, GLU_SMOOTH) {
        Compile([slices, stacks](GLUquadric* q) { gluSphere(q, 1.0, slices, stacks); });
    }
};

// Radius 1 from z = 0 to z = 2, both ends capped. Leaves the matrix translated
// by 2 along z, so callers save it.
class CappedCylinder : public QuadricShape {
public:
    CappedCylinder() : QuadricShape(4, GLU_SMOOTH) {
        Compile([](GLUquadric* q) {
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

std::unique_ptr<ShapeList> MakePlatonicShape(int index) {
    switch (index) {
        case 0: return std::unique_ptr<ShapeList>(new (std::nothrow) Cube());
        case 1: return std::unique_ptr<ShapeList>(new (std::nothrow) Cone());
        case 2: return std::unique_ptr<ShapeList>(new (std::nothrow) Sphere(2, 4, 2));
        case 3: return std::unique_ptr<ShapeList>(new (std::nothrow) Sphere(3, 6, 6));
        case 4: return std::unique_ptr<ShapeList>(new (std::nothrow) CappedCylinder());
        case 5: return std::unique_ptr<ShapeList>(new (std::nothrow) Icosahedron());
        case 6: return std::unique_ptr<ShapeList>(new (std::nothrow) Dodecahedron());
        default: return nullptr;
    }
}

}  // namespace vitrelle
