// Shapes: fixed pieces of geometry, each compiled once into display list
// shapeIndex + 2. Objects draw a shape only through glCallList, from code that
// has saved the current matrix.
#pragma once

#include "common/gl_headers.h"
#include "scopes/display_lists.h"

namespace vitrelle {

class ShapeList {
public:
    explicit ShapeList(int index) : shapeIndex(index) {}
    virtual ~ShapeList() = default;
    ShapeList(const ShapeList&) = delete;
    ShapeList& operator=(const ShapeList&) = delete;

    GLuint ListNumber() const { return GLuint(shapeIndex) + kShapeListBase; }

    int shapeIndex;
};

// A shape drawn with a GLU quadric, kept for the shape's life. When GLU cannot
// create one, `quadric` is null and the shape's list stays empty.
class QuadricShapeList : public ShapeList {
public:
    explicit QuadricShapeList(int index) : ShapeList(index), quadric(gluNewQuadric()) {}
    ~QuadricShapeList() override {
        if (quadric != nullptr) gluDeleteQuadric(quadric);
    }

    GLUquadric* quadric;

protected:
    // Sets the quadric's normals, then compiles geometry(quadric) into the list.
    template <typename Geometry>
    void Compile(GLenum normals, Geometry geometry) {
        if (quadric != nullptr) gluQuadricNormals(quadric, normals);
        glNewList(ListNumber(), GL_COMPILE);
        if (quadric != nullptr) geometry(quadric);
        glEndList();
    }
};

// A three-sided cone: a triangular pyramid with its base triangle
// (circumradius 1) in z = 0, the apex at z = 1 and no base face.
class ConeShape : public QuadricShapeList {
public:
    ConeShape(int index, GLenum normals) : QuadricShapeList(index) {
        Compile(normals, [](GLUquadric* q) { gluCylinder(q, 1.0, 0.0, 1.0, 3, 1); });
    }
};

}  // namespace vitrelle
