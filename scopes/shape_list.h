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
};

}  // namespace vitrelle
